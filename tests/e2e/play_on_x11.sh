#!/usr/bin/env bash
# Plays the built game as a person would: the executable itself, started from
# its run directory on a real X server (Xvfb), driven by real key and mouse
# events (xdotool). It skips the intro, picks the ship with the "ok" button,
# flies, fires and turns, opens the menu, moves its selection to Exit with the
# keys and clicks Exit; the game must then end by itself with the normal-quit
# status. Screenshots of the ship-select screen and of play are checked (not
# black, the 800x600 picture scaled to the 16:9 screen with its aspect kept)
# and left in the output folder, with the cursor's stops on the way.
#
# The mouse steers the game's cursor by its own counts, wherever the desktop's
# pointer is: the pointer starts in the screen's bottom-right corner, where it
# cannot move further right or down, and the cursor must still reach "ok" from
# the middle; then the cursor is swept far past two opposite corners and must
# come back from there to "ok" and to the menu's Exit, count for count.
#
# The sound decides what the game may write on stderr:
#   device  SDL's dummy output: a device to play on, so nothing at all;
#   none    ALSA with no configuration, so no device to play on. On a machine
#           without a sound card: the one line that says there is no sound
#           device and the game plays silent, and nothing else. On a machine
#           with one (this user may use it or not), that is a card whose output
#           cannot open: ALSA's own lines (none for a card this user may not
#           use), the platform's line naming what failed, and the game's line
#           that the device could not be opened.
#
# Every step waits for what the game shows (or for the process to end), never
# for a fixed time: on a loaded machine a frame can take far longer than its
# 30 ms. The game reads the keys and the mouse once a frame, so each press is
# held until the screen shows that the game has seen it.
#   play_on_x11.sh <game executable> <run directory> <output folder> <device|none>
set -euo pipefail
game="$(realpath "$1")"; run_dir="$(realpath "$2")"; out="$(realpath -m "$3")"; sound="$4"
mkdir -p "$out"
convert=/usr/bin/convert
# Generous: a frame on a machine busy with other work may take a second.
limit=180

for tool in Xvfb xdotool import "$convert"; do
  command -v "$tool" >/dev/null || { echo "play_on_x11: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done
# A sound card as the game counts them: a control device that can be opened,
# or one that is there but refused to this user (ALSA alone would not count
# it), for want of permission (EACCES) or by a container's device rules (EPERM).
has_sound_card() {
  local control refusal
  for control in /dev/snd/controlC*; do
    [ -e "$control" ] || continue
    refusal=$(LC_ALL=C bash -c ': <"$1"' - "$control" 2>&1) && return 0
    case "$refusal" in *"Permission denied"* | *"Operation not permitted"*) return 0 ;; esac
  done
  return 1
}
# The game's stderr when the card's output cannot open: ALSA's lines (if any),
# then the platform's one, then the game's.
cannot_open_said() {
  awk -v last="rockshooter: the sound device could not be opened; the game plays silent" '
    { lines[NR] = $0 }
    END {
      if (NR < 2 || lines[NR] != last) exit 1
      if (index(lines[NR - 1], "platform: the sound output could not be opened: ") != 1) exit 1
      for (i = 1; i < NR - 1; i++) if (index(lines[i], "ALSA lib ") != 1) exit 1
    }' "$out/game.err"
}
# The game's stderr is exactly $expected_stderr, or, with a sound card and no
# device, what cannot_open_said accepts; $expected_said says which for a failure.
case "$sound" in
  device) sound_env=(SDL_AUDIODRIVER=dummy); expected_stderr="" ;;
  none) sound_env=(SDL_AUDIODRIVER=alsa ALSA_CONFIG_PATH=/dev/null)
        expected_stderr="rockshooter: no sound device; the game plays silent" ;;
  *) echo "play_on_x11: the sound is 'device' or 'none', not '$sound'" >&2; exit 1 ;;
esac
expected_said="only '$expected_stderr'"
if [ "$sound" = none ] && has_sound_card; then
  expected_said="ALSA's lines, 'platform: the sound output could not be opened: ...' and"
  expected_said+=" 'rockshooter: the sound device could not be opened; the game plays silent'"
fi
said_as_expected() {
  if [ "$sound" = none ] && has_sound_card; then
    cannot_open_said
  else
    [ "$(cat "$out/game.err")" = "$expected_stderr" ]
  fi
}

# A screen of its own, on a display number nobody uses. Without -noreset the
# server starts over each time its last client leaves, and drops whoever
# connects meanwhile: the game's start-up (SDL looks at the display, lets go
# of it and connects again) or one of our own xdotool calls, the more often
# the busier the machine.
exec 3< <(Xvfb -displayfd 1 -noreset -screen 0 1280x720x24 -nolisten tcp 2>/dev/null)
xvfb_pid=$!
read -r -t "$limit" display <&3 || { echo "play_on_x11: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display"
echo "play_on_x11: X server on $DISPLAY"
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill -9 "$game_pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

fail() {
  echo "play_on_x11: $1" >&2
  echo "play_on_x11: the X server's screen: $(xdotool getdisplaygeometry 2>&1 | tr '\n' ' ')" >&2
  echo "play_on_x11: the game's stderr:" >&2
  cat "$out/game.err" >&2
  exit 1
}

# The screen as it is now, in now.png; `keep` copies it under a name.
shot() { import -window root "$out/now.png"; }
keep() { cp "$out/now.png" "$out/$1.png"; }
# Of a region WxH+X+Y of a screenshot: mean brightness (0..1), brightest
# pixel, and the share of its pixels an fx expression holds for.
brightness() { "$convert" "$out/$1.png" -crop "$2" +repage -colorspace Gray -format "%[fx:mean]" info:; }
peak() { "$convert" "$out/$1.png" -crop "$2" +repage -colorspace Gray -format "%[fx:maxima]" info:; }
share() { "$convert" "$out/$1.png" -crop "$2" +repage -fx "$3" -colorspace Gray -format "%[fx:mean]" info:; }
is() { awk "BEGIN { exit !($1) }"; }

# Runs the check named in its arguments on a fresh screenshot until it holds;
# fails when the game has ended or the limit has passed first.
wait_for() {
  local what="$1" deadline=$((SECONDS + limit))
  shift
  until "$@"; do
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended while waiting for $what"
    [ "$SECONDS" -lt "$deadline" ] || fail "$what did not show within $limit seconds"
    sleep 0.2
  done
}
# Holds the keys down until the check holds, then lets them go.
hold_until() {
  local what="$1" keys="$2"
  shift 2
  # shellcheck disable=SC2086
  xdotool keydown $keys
  wait_for "$what" "$@"
  # shellcheck disable=SC2086
  xdotool keyup $keys
}

window_open() { xdotool search --name "Host Application" >/dev/null 2>&1; }
# The loading screen's bright title (the intro is over), or already the
# ship-select screen.
intro_over() { shot; is "$(brightness now 600x60+340+60) > 0.2" || ship_select; }
# The loading screen's title gone and the white "DEMO" mark in the lower
# right corner.
ship_select() {
  shot
  is "$(brightness now 600x60+340+60) < 0.08 && $(share now 150x38+962+682 'intensity > 0.9') > 0.05"
}
# The "ok" button (40x20 at 498,395 of the 800x600 picture) in its darker
# pressed frame: the game has seen the cursor on it and the button held.
ok_button=48x24+734+462
ok_pressed() { shot; is "$(brightness now $ok_button) < $ok_at_rest - 0.07"; }
# The cursor, a 70% white arrow, points at game pixel x-8,y-8 (where the
# screens test it) and fills no more than x-8..x+1, y-8..y+7. It shows at x,y
# when that region, as far as it falls on the picture, has more bright pixels
# than the same place of reference.png, taken while the cursor was elsewhere;
# it has left x,y when the region has fewer than in with-cursor.png.
arrow_region() {
  awk -v x="$1" -v y="$2" 'BEGIN {
    x0 = x - 8; if (x0 < 0) x0 = 0; x1 = x + 1; if (x1 > 800) x1 = 800
    y0 = y - 8; if (y0 < 0) y0 = 0; y1 = y + 7; if (y1 > 600) y1 = 600
    printf "%dx%d+%d+%d", (x1 - x0) * 1.2, (y1 - y0) * 1.2, 160 + x0 * 1.2, y0 * 1.2 }'
}
bright_share() { share "$1" "$(arrow_region "$2" "$3")" 'intensity > 0.6'; }
cursor_at() {
  shot
  is "$(bright_share now "$1" "$2") > $(bright_share reference "$1" "$2") + 0.08" &&
    cp "$out/now.png" "$out/with-cursor.png"
}
cursor_left() { shot; is "$(bright_share now "$1" "$2") < $(bright_share with-cursor "$1" "$2") - 0.08"; }
# Far past the bottom-right corner, where the cursor stops at 800,600, then
# far past the top-left one: the arrow, up and left of its point, cannot show
# at 0,0, so there the cursor is seen leaving 800,600. The moves of 5000
# counts go far beyond the 1280 by 720 screen; the cursor must then come back
# from the corner count for count.
sweep_past_the_corners() {
  xdotool mousemove_relative -- 5000 5000
  wait_for "the cursor at the bottom-right corner" cursor_at 800 600
  keep "$1-cursor-bottom-right"
  xdotool mousemove_relative -- -5000 -5000
  wait_for "the cursor leaving for the top-left corner" cursor_left 800 600
  keep "$1-cursor-top-left"
}
# The heads-up display's top line: shown in play, not on the ship-select screen.
playing() { shot; is "$(brightness now 200x30+160+0) > 0.02"; }
# The magenta "Missles: 10" in the lower left changes when a pair has left.
missiles=130x30+160+685
magenta='r > 0.5 && b > 0.5 && g < 0.35'
missiles_fired() { shot; is "$(share now $missiles "$magenta") != $missiles_before"; }
# The menu's yellow title.
menu_shown() { shot; is "$(share now 100x30+590+293 'r > 0.7 && g > 0.55 && b < 0.35') > 0.03"; }
# The chosen item pulses from black to white, the others stay 70% grey.
exit_chosen() {
  shot
  local first second last
  first=$(peak now 86x19+598+342); second=$(peak now 96x19+588+364); last=$(peak now 58x19+618+385)
  is "($first - $second)^2 < 0.003 && ($last - $first)^2 > 0.02"
}
game_ended() { ! kill -0 "$game_pid" 2>/dev/null; }

check_picture() {
  local name="$1" centre left right
  centre=$(brightness "$name" 960x720+160+0)
  left=$(brightness "$name" 150x720+0+0)
  right=$(brightness "$name" 150x720+1130+0)
  echo "play_on_x11: $name: picture $centre, side bars $left / $right"
  is "$centre > 0.02 && $left < 0.005 && $right < 0.005" || fail "$name does not show the game scaled to the screen"
}

cd "$run_dir"
# Under the leak checker (scripts/test's sanitizer pass) its tally of the
# suppressions it used is not the game's to say; a leak is still reported.
lsan_options="${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0"
# The desktop's pointer in the bottom-right corner: it can go no further
# right or down, but the mouse can.
xdotool mousemove 1279 719
env -u SDL_VIDEODRIVER "${sound_env[@]}" LSAN_OPTIONS="$lsan_options" "$game" \
  >"$out/game.out" 2>"$out/game.err" &
game_pid=$!

wait_for "the game's window" window_open
hold_until "the end of the intro" Escape intro_over
wait_for "the ship-select screen" ship_select
keep ship_select
check_picture ship_select

# The cursor starts at the picture's centre; "ok" is 98, 95 game pixels away,
# right and down, where the desktop's pointer cannot go. The button is held
# all the way: "ok" shows pressed when the cursor is on it.
ok_at_rest=$(brightness now $ok_button)
cp "$out/now.png" "$out/reference.png"
xdotool mousedown 1
xdotool mousemove_relative -- 98 95
wait_for "the pressed ok button, reached from the middle" ok_pressed
keep ship_select-cursor-from-the-middle-on-ok
# Let go in the top-left corner, away from every button: no click.
sweep_past_the_corners ship_select
xdotool mouseup 1
# From the top-left corner to "ok", held, then clicked.
xdotool mousedown 1
xdotool mousemove_relative -- 498 395
wait_for "the pressed ok button, reached from the corner" ok_pressed
keep ship_select-cursor-on-ok
xdotool mouseup 1
wait_for "play" playing

# Thrust, fire and turn, all held until the missiles have gone too.
missiles_before=$(share now $missiles "$magenta")
xdotool keydown Up keydown Control_L keydown Left
hold_until "the missiles leaving" space missiles_fired
xdotool keyup Left keyup Control_L keyup Up
keep play
check_picture play

# The menu: "Exit" is two steps down with the keys (the selection stops at
# the last item); then the mouse, swept past the corners, clicks it.
hold_until "the menu" Escape menu_shown
hold_until "Exit chosen in the menu" Down exit_chosen
# The cursor is still where it clicked "ok", off the menu's picture.
cp "$out/now.png" "$out/reference.png"
sweep_past_the_corners menu
# A click counts for Exit when the cursor's point less 8,8 lies strictly
# within 382..430, 321..337: the cursor at 436,343, its arrow right of the word.
cp "$out/menu-cursor-top-left.png" "$out/reference.png"
xdotool mousedown 1
xdotool mousemove_relative -- 436 343
wait_for "the cursor on Exit" cursor_at 436 343
keep menu-cursor-on-exit
xdotool mouseup 1
wait_for "the game's end after Exit is clicked" game_ended

wait "$game_pid" && status=0 || status=$?
game_pid=""
[ "$status" = 0 ] || fail "the game ended with status $status"
said_as_expected ||
  fail "with sound '$sound' the game should have written $expected_said on stderr"
echo "play_on_x11: played, quit with status 0; screenshots in $out"
