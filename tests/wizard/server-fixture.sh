#!/usr/bin/env bash
# CTest fixture: the private Firebird server of the wizard's run tests, one database per test case
# (the cases run in parallel).
#   server-fixture.sh setup <root>     cleanup <root>
set -euo pipefail
server="$(dirname "$0")/../../tools/firebird-server.sh"
root=$2
case "$1" in
  setup)
    "$server" remove "$root"  # left behind by an aborted run
    "$server" start "$root"
    for alias in wizard_success wizard_picked wizard_foreign; do
      "$server" createdb "$root" "$alias" 3
    done
    ;;
  cleanup) "$server" remove "$root" ;;
  *)
    echo "usage: $0 setup|cleanup <root>" >&2
    exit 2
    ;;
esac
