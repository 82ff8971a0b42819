#!/usr/bin/env bash
# One service of the demo installation, as an LSB init script (the init scripts of the demo's
# init-script folder call this with their own name):
#   service.sh <demo folder> <kind> <service name> start|stop|status
# Kinds:
#   firebird        the private Firebird server of the installation
#   firebird-stuck  the same server, but its stop fails and leaves it running
#   idle            a stand-in daemon that only runs
#   attached        a stand-in daemon holding one attachment to every database of the installation,
#                   as the product's server does
# status: 0 running, 3 stopped. The daemons' pid files lie in <demo folder>/run.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/daemons.sh"
server=$here/../firebird-server.sh

[ $# -eq 4 ] || {
  echo "usage: $0 <demo folder> <kind> <service name> start|stop|status" >&2
  exit 2
}
folder=$1 kind=$2 name=$3 verb=$4
root=$folder/firebird
pidfile=$folder/run/$name.pid

# The aliases of the installation, from its alias file (the lines the engine reads as aliases).
aliases() {
  local file
  file=$(cat "$folder/installation-path")/Firebird/aliases.conf
  sed -n -e '/^[#[]/d' -e 's/^\([^=]\{1,\}\)=.*/\1/p' "$file"
}

case "$kind:$verb" in
  firebird:start | firebird-stuck:start) "$server" start "$root" >/dev/null ;;
  firebird:stop) "$server" stop "$root" ;;
  # Like a Windows service that lingers in stop pending and then reports running again: the stop
  # takes a moment and fails, the server runs on.
  firebird-stuck:stop)
    sleep 0.5
    exit 1
    ;;
  firebird:status | firebird-stuck:status) "$server" status "$root" ;;

  idle:start)
    daemon_pid "$pidfile" >/dev/null && exit 0
    daemon_launch "$pidfile" sleep infinity
    ;;
  attached:start)
    daemon_pid "$pidfile" >/dev/null && exit 0
    ready=$folder/run/$name.ready
    rm -f "$ready"
    mapfile -t names < <(aliases)
    daemon_launch "$pidfile" "$here/holder.sh" "$root" "$ready" "${names[@]}"
    for ((i = 0; i < 300; i++)); do
      [ -f "$ready" ] && exit 0
      daemon_pid "$pidfile" >/dev/null || exit 1
      sleep 0.05
    done
    exit 1
    ;;
  idle:stop | attached:stop) daemon_stop "$pidfile" ;;
  idle:status | attached:status) daemon_pid "$pidfile" >/dev/null || exit 3 ;;
  *)
    echo "$0: unknown kind or verb: $kind $verb" >&2
    exit 2
    ;;
esac
