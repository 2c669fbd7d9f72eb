#!/usr/bin/env bash
# Starts the built game, from its run directory, where it cannot show itself:
# with no display named at all; with an X display no server answers, named
# by DISPLAY alone or with SDL_VIDEODRIVER set empty, in upper case or to a
# list of drivers; with a Wayland display and no runtime directory to find it
# in; on an X server without OpenGL (GLX); and on SDL's headless dummy driver,
# which has no OpenGL either. Each time it must stop at once with status 1 and
# exactly two lines on stderr: the platform's, naming the display it could not
# open or use and why, and the game's that the start-up stopped. It must never
# play on unseen (on a driver nobody chose): a game that does is killed at
# the limit and the test fails.
#   start_without_display.sh <game executable> <run directory> <output folder>
set -euo pipefail
game="$(realpath "$1")"; run_dir="$(realpath "$2")"; out="$(realpath -m "$3")"
mkdir -p "$out"
source "$(dirname "$0")/servers.sh"
trap stop_servers EXIT
# Generous, for a loaded machine: the game should be gone in well under a second.
limit=120
# A number no X server is likely to take: they are handed out from 0 up.
# Should one be there after all, the rows below would not show what they
# claim, so the test stops.
unreachable=":65000"
if [ -e "/tmp/.X11-unix/X${unreachable#:}" ] || grep -q "@/tmp/.X11-unix/X${unreachable#:}\$" /proc/net/unix; then
  echo "start_without_display: an X server is at $unreachable; pick another number" >&2
  exit 1
fi
# A runtime directory with no compositor's socket in it.
no_compositor="$out/runtime"
mkdir -p "$no_compositor"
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
x_unanswered="platform: the X display $unreachable could not be opened: no X server answers there (x11 not available)"
check unreachable-display "$x_unanswered
$stopped" DISPLAY="$unreachable"
# Set but empty, SDL would take it over our choice and go on through every
# driver it has, down to its offscreen one.
check empty-video-driver "$x_unanswered
$stopped" SDL_VIDEODRIVER= DISPLAY="$unreachable"
check upper-case-video-driver "$x_unanswered
$stopped" SDL_VIDEODRIVER=X11 DISPLAY="$unreachable"
check video-driver-list \
  "$x_unanswered; the Wayland display wayland-65000 could not be opened: no Wayland compositor answers there (wayland not available)
$stopped" SDL_VIDEODRIVER=x11,wayland DISPLAY="$unreachable" WAYLAND_DISPLAY=wayland-65000 \
  XDG_RUNTIME_DIR="$no_compositor"
# A Wayland socket name with no runtime directory to find it in: the Wayland
# library would say so in its own words; the game says it in one line.
check wayland-without-runtime-directory \
  "platform: the Wayland display wayland-65000 could not be opened: XDG_RUNTIME_DIR is not set
$stopped" WAYLAND_DISPLAY=wayland-65000 XDG_RUNTIME_DIR=
# The driver the tests run on without OpenGL: still honoured when asked for by name.
check headless-driver-without-opengl \
  "platform: no OpenGL window can be made with the video driver dummy (No dynamic OpenGL support in current SDL video driver (dummy))
$stopped" SDL_VIDEODRIVER=dummy

if ! command -v Xvfb >/dev/null; then
  echo "start_without_display: x-server-without-opengl: skipped, Xvfb is missing (scripts/setup installs it)"
  exit 0
fi
# Without -noreset the server would start over when SDL lets go of the
# display it looked at, and drop the game's next connection.
start_server Xvfb -displayfd 1 -noreset -extension GLX -nolisten tcp
[ -n "$server_line" ] || { echo "start_without_display: Xvfb did not start" >&2; exit 1; }
check x-server-without-opengl \
  "platform: no OpenGL window can be made on the X display :$server_line (GLX is not supported)
$stopped" DISPLAY=":$server_line"
