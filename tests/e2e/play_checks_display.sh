#!/usr/bin/env bash
# The display check scripts/play makes before it installs or builds anything
# (scripts/lib/display.sh): it must stop, with its one line, exactly when no
# server answers where DISPLAY and WAYLAND_DISPLAY point, and go on wherever
# one does or it cannot tell. The servers are real sockets: Xvfb, and
# hold_socket.pl for an abstract-only X socket, TCP ports and a Wayland one.
# Last, scripts/play itself, with setup and build standing by to say so if
# they are reached.
#   play_checks_display.sh <output folder>
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"; root="$(cd "$here/../.." && pwd)"
out="$(realpath -m "$1")"
rm -rf "$out"; mkdir -p "$out"
source "$here/servers.sh"
trap stop_servers EXIT

# A local X display number with no socket at all, file or abstract.
free_x_number() {
  local number
  for number in $(seq "$1" 65535); do
    [ -e "/tmp/.X11-unix/X$number" ] && continue
    awk -v name="@/tmp/.X11-unix/X$number" '$NF == name { found = 1 } END { exit !found }' \
      /proc/net/unix && continue
    echo "$number"; return
  done
}

# check <name> <status> <line> [VAR=value...]: runs the check with only the
# variables given; `table=PATH` stands in for the kernel's socket list.
check() {
  local name="$1" want_status="$2" want_line="$3" status=0 line table=/proc/net/unix
  shift 3
  local vars=() var
  for var in "$@"; do
    case "$var" in table=*) table="${var#table=}" ;; *) vars+=("$var") ;; esac
  done
  line="$(env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR "${vars[@]}" bash -c \
    'source "$0"; unix_socket_table="$1"; display_answers' "$root/scripts/lib/display.sh" "$table")" \
    || status=$?
  if [ "$status" -ne "$want_status" ] || [ "$line" != "$want_line" ]; then
    echo "play_checks_display: $name: status $status, saying '$line'" >&2
    echo "play_checks_display: want status $want_status, saying '$want_line'" >&2
    exit 1
  fi
  echo "play_checks_display: $name: status $status"
}

command -v Xvfb >/dev/null || { echo "play_checks_display: Xvfb is missing (scripts/setup installs it)" >&2; exit 1; }
start_server Xvfb -displayfd 1 -noreset -nolisten tcp
x_server=":$server_line"
[ "$x_server" != ":" ] || { echo "play_checks_display: Xvfb did not start" >&2; exit 1; }
abstract_number="$(free_x_number 64000)"
start_server "$here/hold_socket.pl" unix "@/tmp/.X11-unix/X$abstract_number"
[ "$server_line" = ready ] || { echo "play_checks_display: no abstract X socket" >&2; exit 1; }
silent=":$(free_x_number $((abstract_number + 1)))"
start_server "$here/hold_socket.pl" tcp
tcp_server="127.0.0.1:$((server_line - 6000))"
start_server "$here/hold_socket.pl" tcp-deaf
tcp_silent="127.0.0.1:$((server_line - 6000))"
runtime="$out/runtime"; mkdir -p "$runtime"
start_server "$here/hold_socket.pl" unix "$runtime/wayland-7"
[ "$server_line" = ready ] || { echo "play_checks_display: no Wayland socket" >&2; exit 1; }

check nothing-named 1 "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)"
check x-server 0 "" DISPLAY="$x_server"
check x-server-screen 0 "" DISPLAY="$x_server.0"
check x-server-abstract-socket-only 0 "" DISPLAY=":$abstract_number"
# A socket file not in the list: a server in another network namespace (a
# container's), or one gone; only the game can tell.
check x-server-file-socket-unlisted 0 "" DISPLAY="$x_server" table=/dev/null
check x-silent 1 "no X server answers at DISPLAY=$silent" DISPLAY="$silent"
check x-silent-unix-host 1 "no X server answers at DISPLAY=unix$silent" DISPLAY="unix$silent"
check x-tcp-server 0 "" DISPLAY="$tcp_server"
check x-tcp-silent 1 "no X server answers at DISPLAY=$tcp_silent" DISPLAY="$tcp_silent"
check x-no-socket-list 0 "" DISPLAY="$silent" table=/nonexistent
check x-not-understood 0 "" DISPLAY="nothing-like-a-display"
check wayland-compositor 0 "" WAYLAND_DISPLAY=wayland-7 XDG_RUNTIME_DIR="$runtime"
check wayland-compositor-by-path 0 "" WAYLAND_DISPLAY="$runtime/wayland-7"
check wayland-silent 1 "no Wayland compositor answers at WAYLAND_DISPLAY=wayland-8" \
  WAYLAND_DISPLAY=wayland-8 XDG_RUNTIME_DIR="$runtime"
check wayland-without-runtime-directory 1 \
  "no Wayland compositor answers at WAYLAND_DISPLAY=wayland-7 (XDG_RUNTIME_DIR is not set)" \
  WAYLAND_DISPLAY=wayland-7
check x-silent-wayland-answers 0 "" DISPLAY="$silent" WAYLAND_DISPLAY=wayland-7 XDG_RUNTIME_DIR="$runtime"
check x-answers-wayland-silent 0 "" DISPLAY="$x_server" WAYLAND_DISPLAY=wayland-8 XDG_RUNTIME_DIR="$runtime"
check both-silent 1 \
  "no X server answers at DISPLAY=$silent, and no Wayland compositor answers at WAYLAND_DISPLAY=wayland-8" \
  DISPLAY="$silent" WAYLAND_DISPLAY=wayland-8 XDG_RUNTIME_DIR="$runtime"

# scripts/play stops before setup or build: any of the commands they would
# run says it was reached instead.
stubs="$out/stubs"; mkdir -p "$stubs"
for command in dpkg-query apt-get sudo cmake; do
  printf '#!/bin/sh\necho "%s was reached" >&2\nexit 1\n' "$command" >"$stubs/$command"
  chmod +x "$stubs/$command"
done
status=0
env -u WAYLAND_DISPLAY DISPLAY="$silent" PATH="$stubs:$PATH" BUILD_DIR="$out/build" \
  "$root/scripts/play" >"$out/play.out" 2>"$out/play.err" || status=$?
want="play: no X server answers at DISPLAY=$silent; the game needs a graphical session"
if [ "$status" -ne 1 ] || [ "$(cat "$out/play.err")" != "$want" ]; then
  echo "play_checks_display: scripts/play ended with status $status, saying:" >&2
  cat "$out/play.err" >&2
  echo "play_checks_display: want status 1, saying exactly: $want" >&2
  exit 1
fi
echo "play_checks_display: scripts/play: status 1, stopped before setup"
