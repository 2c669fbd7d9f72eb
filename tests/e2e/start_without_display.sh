#!/usr/bin/env bash
# Starts the built game, from its run directory, where it cannot show itself:
# with no display named at all, with an X display no server answers, and with
# a Wayland display and no runtime directory to find it in. Each
# time it must stop at once with status 1 and exactly two lines on stderr:
# the platform's, naming the display it could not open with SDL's reason,
# and the game's that the start-up stopped. It must never play on unseen (on
# a headless driver nobody asked for): a game that does is killed at the
# limit and the test fails.
#   start_without_display.sh <game executable> <run directory> <output folder>
set -euo pipefail
game="$(realpath "$1")"; run_dir="$(realpath "$2")"; out="$(realpath -m "$3")"
mkdir -p "$out"
# Generous, for a loaded machine: the game should be gone in well under a second.
limit=120
# No X server ever takes this number: displays are numbered from 0 up.
unreachable=":65000"
if [ -e "/tmp/.X11-unix/X${unreachable#:}" ]; then
  echo "start_without_display: an X server is at $unreachable; pick another number" >&2
  exit 1
fi
stopped="rockshooter: start-up stopped: the game's window could not be opened"
lsan_options="${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0"

# Runs the game with the environment given, then checks its status and stderr.
check() {
  local name="$1" expected="$2" status=0
  shift 2
  (cd "$run_dir" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u SDL_AUDIODRIVER \
     LSAN_OPTIONS="$lsan_options" "$@" timeout -s KILL "$limit" "$game") \
    >"$out/$name.out" 2>"$out/$name.err" || status=$?
  if [ "$status" -ne 1 ] || [ "$(cat "$out/$name.err")" != "$expected" ]; then
    echo "start_without_display: $name: the game ended with status $status (want 1), saying:" >&2
    cat "$out/$name.err" >&2
    echo "start_without_display: want exactly:" >&2
    echo "$expected" >&2
    exit 1
  fi
  echo "start_without_display: $name: status 1, the two lines"
}

check no-display \
  "platform: no display to show the game on: neither DISPLAY nor WAYLAND_DISPLAY is set
$stopped"
check unreachable-display \
  "platform: the X display $unreachable could not be opened: x11 not available
$stopped" DISPLAY="$unreachable"
# A Wayland socket name with no runtime directory to find it in: the Wayland
# library would say so in its own words; the game says it in one line.
check wayland-without-runtime-directory \
  "platform: the Wayland display wayland-65000 could not be opened: XDG_RUNTIME_DIR is not set
$stopped" WAYLAND_DISPLAY=wayland-65000 XDG_RUNTIME_DIR=
