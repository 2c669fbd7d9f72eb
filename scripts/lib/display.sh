# Whether a display server answers where DISPLAY or WAYLAND_DISPLAY points,
# told with what every machine has before anything is installed (bash,
# coreutils' timeout, awk, /proc), so that scripts/play can stop before it
# installs or builds. Sourced by scripts/play.
#
# display_answers returns 1, with the reason in one line on stdout, only when
# it is sure that nothing answers; where it cannot tell (no /proc, a socket
# file it cannot look behind, a host that neither accepts nor refuses), it
# returns 0 and the game says what it finds.

# The kernel's list of this machine's unix sockets, the abstract ones included.
unix_socket_table=/proc/net/unix

# A local X server listens at /tmp/.X11-unix/X<number>, as a file, in the
# abstract namespace, or both; a remote one at TCP port 6000 + number.
x_server_answers() {
  local display="$1"
  [[ "$display" =~ ^([^/]*):([0-9]+)(\.[0-9]+)?$ ]] || return 0
  local host="${BASH_REMATCH[1]}" number="${BASH_REMATCH[2]}"
  if [ -z "$host" ] || [ "$host" = unix ]; then
    local socket="/tmp/.X11-unix/X$number"
    # A file socket may belong to a server this machine's other network
    # namespace runs (a container's): only the game can tell.
    [ -S "$socket" ] && return 0
    [ -r "$unix_socket_table" ] || return 0
    awk -v name="@$socket" '$NF == name { found = 1 } END { exit !found }' "$unix_socket_table"
    return
  fi
  [[ "$host" == *: ]] && return 0  # DECnet: not ours to judge
  local status=0
  timeout 3 bash -c 'exec 3<>"/dev/tcp/$0/$1"' "$host" "$((6000 + number))" 2>/dev/null || status=$?
  [ "$status" -ne 1 ]  # 124: no answer in time, which says nothing for sure
}

# A Wayland compositor listens at WAYLAND_DISPLAY when it is a path, else at
# that name in XDG_RUNTIME_DIR.
wayland_compositor_answers() {
  local name="$1"
  if [[ "$name" != /* ]]; then
    [ -n "${XDG_RUNTIME_DIR:-}" ] || return 1
    name="$XDG_RUNTIME_DIR/$name"
  fi
  [ -S "$name" ]
}

display_answers() {
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)"
    return 1
  fi
  local silent=()
  if [ -n "${DISPLAY:-}" ]; then
    x_server_answers "$DISPLAY" && return 0
    silent+=("no X server answers at DISPLAY=$DISPLAY")
  fi
  if [ -n "${WAYLAND_DISPLAY:-}" ]; then
    wayland_compositor_answers "$WAYLAND_DISPLAY" && return 0
    local where="WAYLAND_DISPLAY=$WAYLAND_DISPLAY"
    [[ "$WAYLAND_DISPLAY" != /* ]] && [ -z "${XDG_RUNTIME_DIR:-}" ] && where+=" (XDG_RUNTIME_DIR is not set)"
    silent+=("no Wayland compositor answers at $where")
  fi
  if [ ${#silent[@]} -eq 2 ]; then echo "${silent[0]}, and ${silent[1]}"; else echo "${silent[0]}"; fi
  return 1
}
