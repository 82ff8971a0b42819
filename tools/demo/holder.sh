#!/usr/bin/env bash
# A program that keeps one attachment open to each database it is given, as the product's server does:
# one isql-fb per database, connected over TCP and kept waiting on a fifo that this script holds open.
# On TERM the fifos are closed, so every isql-fb detaches properly and ends; then the script ends.
#   holder.sh <server root> <ready file> <alias>...
# The ready file is written once the server lists every attachment (at most 20 s).
set -u
here=$(cd "$(dirname "$0")" && pwd)
server=$here/../firebird-server.sh
. "$here/daemons.sh"
root=$1 ready=$2
shift 2
port=$("$server" port "$root")
fifos=$(mktemp -d "${TMPDIR:-/tmp}/brantmoor-holder.XXXXXX")
pids=()
fds=()

release() {
  local fd pid i
  [ -z "${sleeper:-}" ] || kill "$sleeper" 2>/dev/null
  for fd in "${fds[@]}"; do exec {fd}>&-; done
  for pid in "${pids[@]}"; do
    for ((i = 0; i < 100; i++)); do
      process_alive "$pid" || break
      sleep 0.05
    done
    kill -KILL "$pid" 2>/dev/null || true
  done
  rm -rf "$fifos"
  exit 0
}
trap release TERM INT HUP

n=0
for alias in "$@"; do
  fifo=$fifos/$n.fifo
  mkfifo "$fifo"
  # Each isql-fb holds no write end of a fifo, or its neighbours would never see their end of input.
  (
    for fd in "${fds[@]}"; do exec {fd}>&-; done
    exec "$server" tool "$root" isql-fb -q -bail -user SYSDBA -password plumbcart "127.0.0.1/$port:$alias"
  ) <"$fifo" >/dev/null 2>&1 &
  pids+=("$!")
  exec {fd}>"$fifo"
  # Without a database isql-fb would wait for input; with -bail this statement ends it at once then.
  echo 'SELECT 1 FROM RDB$DATABASE;' >&"$fd"
  fds+=("$fd")
  n=$((n + 1))
done

# Ready when each database lists its isql-fb.
for ((i = 0; i < ${#pids[@]}; i++)); do
  alias=${*:i+1:1}
  for ((t = 0; t < 200; t++)); do
    count=$(printf 'SET HEADING OFF;\nSELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$REMOTE_PID = %s;\n' "${pids[i]}" |
      "$server" sql "$root" "$alias" 2>/dev/null | tr -d ' \n')
    [ "$count" = 1 ] && break
    # An isql-fb that could not attach has ended: nothing to wait for.
    process_alive "${pids[i]}" || break
    sleep 0.1
  done
done
: >"$ready"

# The sleeper, too, must not hold the fifos open.
(
  for fd in "${fds[@]}"; do exec {fd}>&-; done
  exec sleep infinity
) &
sleeper=$!
wait "$sleeper"
