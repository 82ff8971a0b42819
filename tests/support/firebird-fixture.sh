#!/usr/bin/env bash
# CTest fixture: a private Firebird server with one database per test case (cases run in parallel and
# each counts the attachments of its own database), and optionally further users.
#   firebird-fixture.sh setup <root> [--user NAME PASSWORD]... <alias>...
#   firebird-fixture.sh cleanup <root>
set -euo pipefail
server="$(dirname "$0")/../../tools/firebird-server.sh"
[ $# -ge 2 ] || { echo "usage: $0 setup|cleanup <root> ..." >&2; exit 2; }
verb=$1
root=$2
shift 2
case "$verb" in
  setup)
    "$server" remove "$root"  # left behind by an aborted run
    "$server" start "$root"
    while [ "${1:-}" = --user ]; do
      "$server" adduser "$root" "$2" "$3"
      shift 3
    done
    for alias in "$@"; do
      "$server" createdb "$root" "$alias" 3
    done
    ;;
  cleanup) "$server" remove "$root" ;;
  *)
    echo "usage: $0 setup|cleanup <root> ..." >&2
    exit 2
    ;;
esac
