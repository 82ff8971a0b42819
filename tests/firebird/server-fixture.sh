#!/usr/bin/env bash
# CTest fixture: the private Firebird server of the connection tests, with a second user and one
# database per test case (cases run in parallel and each counts the attachments of its own database).
#   server-fixture.sh setup <root>     cleanup <root>
set -euo pipefail
server="$(dirname "$0")/../../tools/firebird-server.sh"
root=$2
case "$1" in
  setup)
    # A root left behind by an aborted run is removed first.
    "$server" remove "$root"
    "$server" start "$root"
    "$server" adduser "$root" OTHERUSER other
    for alias in client_values client_exec client_close client_fetch client_process \
      own_only own_renamed foreign_sysdba other_user other_plus_sysdba system_rows same_process \
      connect_failures; do
      "$server" createdb "$root" "$alias" 3
    done
    ;;
  cleanup) "$server" remove "$root" ;;
  *)
    echo "usage: $0 setup|cleanup <root>" >&2
    exit 2
    ;;
esac
