# Servers a test starts for itself. Sourced.
#
# start_server runs a command in the background and reads the first line it
# writes on stdout, which a server here writes once it is ready (Xvfb's
# -displayfd, hold_socket.pl): nothing waits a fixed time. The line goes to
# server_line (empty when the server ended first); stop_servers, for the
# caller's exit trap, kills every server started.
server_pids=()
server_line=""

start_server() {
  local fd
  exec {fd}< <(exec "$@" 2>/dev/null)
  server_pids+=("$!")
  server_line=""
  # The limit only ends a wait for a server that hangs before it is ready.
  read -r -t 120 server_line <&"$fd" || true
}

stop_servers() {
  local pid
  for pid in "${server_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
}
