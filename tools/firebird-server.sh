#!/usr/bin/env bash
# A private Firebird 3 server for the tests and the demo: Debian's /usr/sbin/firebird run in the
# background with a root folder of its own (FIREBIRD=<root>), its own configuration, security
# database, aliases, lock and temporary folders, listening on the loopback address only. The machine's
# own Firebird (its /etc/firebird, its service) is never touched.
#
#   firebird-server.sh start  <root> [port]   lay out <root> on first use, start, print the port
#   firebird-server.sh stop   <root>          stop the server, keep its folder
#   firebird-server.sh remove <root>          stop the server and delete its folder
#   firebird-server.sh status <root>          exit 0 when running, 3 when not (as an init script)
#   firebird-server.sh port   <root>          print the port
#   firebird-server.sh alias  <root> <alias> <database-file>
#   firebird-server.sh createdb <root> <alias> [rows] [database-file]
#                                             add the alias and create the database with a table
#                                             ITEMS holding <rows> rows (default 3; file default
#                                             <root>/data/<alias>.fdb)
#   firebird-server.sh adduser <root> <user> <password>
#   firebird-server.sh sql    <root> <database> [user password]   run SQL from standard input
#   firebird-server.sh isql   <root> [isql-fb arguments]          isql-fb with the server's environment
#   firebird-server.sh tool   <root> <program> [arguments]        a client program (gfix, gbak, isql-fb)
#                                             that reaches this server also for a bare database file
#                                             path: its client configuration (<root>/client) knows no
#                                             embedded engine, so such a path goes over TCP to the port
#
# The administrator is SYSDBA with the password "plumbcart". While the server runs, the verbs reach it
# over TCP (127.0.0.1/<port>:<alias>); while it is stopped they open the files embedded.
# Environment: FIREBIRD_SERVER_BIN (default /usr/sbin/firebird), FIREBIRD_ISQL (default isql-fb),
# FIREBIRD_DIST (Debian's firebird folder), FIREBIRD_START_TIMEOUT (seconds to wait for the server,
# default 30).
set -euo pipefail

. "$(dirname "$0")/lib.sh"

readonly SYSDBA_PASSWORD=plumbcart
readonly SERVER_BIN=${FIREBIRD_SERVER_BIN:-/usr/sbin/firebird}
readonly DIST=${FIREBIRD_DIST:-/usr/lib/x86_64-linux-gnu/firebird/3.0}
readonly ISQL=${FIREBIRD_ISQL:-isql-fb}
readonly START_TIMEOUT=${FIREBIRD_START_TIMEOUT:-30}

# Run a command with the private server's environment, so that isql-fb (embedded or as a client)
# reads this root's configuration and lock folder.
with_env() {
  local root=$1
  shift
  FIREBIRD=$root FIREBIRD_LOCK=$root/lock FIREBIRD_TMP=$root/tmp ISC_USER='' ISC_PASSWORD='' "$@"
}

server_pid() {
  local root=$1 pid
  [ -f "$root/server.pid" ] || return 1
  pid=$(<"$root/server.pid")
  [ -n "$pid" ] && [ -d "/proc/$pid" ] || return 1
  # The pid must still be our server, not a reused number.
  [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$(readlink -f "$SERVER_BIN")" ] || return 1
  printf '%s\n' "$pid"
}

stored_port() {
  local root=$1
  [ -f "$root/port" ] || die "$root is not a private Firebird root (no port file)"
  cat "$root/port"
}

# Ports that something on this machine listens on, from /proc (no ss/netstat needed).
listening_ports() {
  local f hex
  for f in /proc/net/tcp /proc/net/tcp6; do
    [ -r "$f" ] || continue
    for hex in $(awk 'NR > 1 && $4 == "0A" { n = split($2, a, ":"); print a[n] }' "$f"); do
      echo $((16#$hex))
    done
  done
}

free_port() {
  local used candidate tries=0
  used=" $(listening_ports | tr '\n' ' ') "
  while [ $tries -lt 200 ]; do
    candidate=$((20000 + RANDOM % 40000))
    case "$used" in
      *" $candidate "*) ;;
      *)
        printf '%s\n' "$candidate"
        return 0
        ;;
    esac
    tries=$((tries + 1))
  done
  die "no free port found"
}

write_config() {
  local root=$1 port=$2
  cat >"$root/firebird.conf" <<EOF
# Private server: loopback only, its own port and security database.
RemoteServicePort = $port
RemoteBindAddress = 127.0.0.1
ServerMode = Super
AuthServer = Srp
AuthClient = Srp
UserManager = Srp
WireCrypt = Enabled
SecurityDatabase = $root/security3.fdb
DatabaseAccess = Full
UdfAccess = Restrict UDF
GuardianOption = 0
EOF
  # Client side for the tools: no embedded access beside the running server, and a bare file path
  # goes to this server's port (Firebird's loopback provider).
  mkdir -p "$root/client"
  ln -sfn "$DIST/firebird.msg" "$root/client/firebird.msg"
  cat >"$root/client/firebird.conf" <<EOF
Providers = Remote, Loopback
RemoteServicePort = $port
AuthClient = Srp
WireCrypt = Enabled
EOF
  printf '%s\n' "$port" >"$root/port"
}

layout() {
  local root=$1 port=$2 f
  [ -x "$SERVER_BIN" ] || die "$SERVER_BIN not found (Debian package firebird3.0-server)"
  [ -d "$DIST/plugins" ] || die "$DIST/plugins not found (Debian package firebird3.0-server)"
  command -v "$ISQL" >/dev/null || die "$ISQL not found (Debian package firebird3.0-utils)"
  mkdir -p "$root/lock" "$root/tmp" "$root/data" "$root/intl"
  ln -sfn "$DIST/plugins" "$root/plugins"
  ln -sfn "$DIST/UDF" "$root/UDF"
  ln -sfn "$DIST/firebird.msg" "$root/firebird.msg"
  ln -sfn "$DIST/intl/libfbintl.so" "$root/intl/libfbintl.so"
  # The distribution's files under /etc are only read; the private copies may be changed freely.
  for f in plugins.conf intl/fbintl.conf; do
    if [ -r "$DIST/$f" ]; then
      cp "$DIST/$f" "$root/$f"
    else
      : >"$root/$f"
    fi
  done
  : >"$root/fbtrace.conf"
  write_config "$root" "$port"
  printf 'security.db = %s\n' "$root/security3.fdb" >"$root/databases.conf"
  # Security database with the administrator's password, set through embedded isql-fb.
  rm -f "$root/security3.fdb"
  echo "CREATE DATABASE '$root/security3.fdb'; QUIT;" | with_env "$root" "$ISQL" -q >"$root/layout.log" 2>&1 ||
    die "creating the security database failed: $(cat "$root/layout.log")"
  echo "CREATE USER SYSDBA PASSWORD '$SYSDBA_PASSWORD'; COMMIT; QUIT;" |
    with_env "$root" "$ISQL" -q -user SYSDBA "$root/security3.fdb" >>"$root/layout.log" 2>&1 ||
    die "setting the SYSDBA password failed: $(cat "$root/layout.log")"
}

# The server answers when a remote attach as SYSDBA works and reports our own server process.
probe() {
  local root=$1 port=$2 pid=$3 out
  out=$(printf 'SET HEADING OFF;\nSELECT MON$SERVER_PID FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION;\nQUIT;\n' |
    with_env "$root" timeout 10 "$ISQL" -q -user SYSDBA -password "$SYSDBA_PASSWORD" \
      "127.0.0.1/$port:security.db" 2>/dev/null) || return 1
  [ "$(echo "$out" | tr -d ' \n')" = "$pid" ]
}

launch() {
  local root=$1 port=$2 pid deadline
  # setsid: the server must not die with the shell or terminal that started it. A plain command put
  # in the background, so that $! is the server itself.
  FIREBIRD=$root FIREBIRD_LOCK=$root/lock FIREBIRD_TMP=$root/tmp ISC_USER='' ISC_PASSWORD='' \
    setsid "$SERVER_BIN" -p "$port" </dev/null >>"$root/server.out" 2>&1 &
  pid=$!
  echo "$pid" >"$root/server.pid"
  deadline=$((SECONDS + START_TIMEOUT))
  while [ $SECONDS -lt $deadline ]; do
    [ -d "/proc/$pid" ] || return 1
    probe "$root" "$port" "$pid" && return 0
    sleep 0.2
  done
  kill -KILL "$pid" 2>/dev/null || true
  return 1
}

cmd_start() {
  [ $# -ge 1 ] || usage
  local root port requested=${2:-} movable=0
  root=$(absolute "$1")
  if server_pid "$root" >/dev/null; then
    stored_port "$root"
    return 0
  fi
  if [ ! -f "$root/firebird.conf" ] || [ ! -f "$root/security3.fdb" ]; then
    port=${requested:-$(free_port)}
    [ -n "$requested" ] || movable=1
    layout "$root" "$port"
  else
    port=${requested:-$(stored_port "$root")}
    [ "$port" = "$(stored_port "$root")" ] || write_config "$root" "$port"
  fi
  for _ in 1 2 3; do
    if launch "$root" "$port"; then
      printf '%s\n' "$port"
      return 0
    fi
    # Someone took the port meanwhile: a port chosen right now may move; once others know it
    # (a requested port, a restart), it may not.
    [ "$movable" = 1 ] || break
    port=$(free_port)
    write_config "$root" "$port"
  done
  die "the server did not start; see $root/server.out and Firebird's log"
}

cmd_stop() {
  [ $# -eq 1 ] || usage
  local root pid i
  root=$(absolute "$1")
  pid=$(server_pid "$root") || {
    rm -f "$root/server.pid"
    return 0
  }
  kill -TERM "$pid" 2>/dev/null || true
  for i in $(seq 1 100); do
    [ -d "/proc/$pid" ] || break
    sleep 0.1
  done
  if [ -d "/proc/$pid" ]; then
    kill -KILL "$pid" 2>/dev/null || true
    sleep 0.2
  fi
  rm -f "$root/server.pid"
}

cmd_remove() {
  [ $# -eq 1 ] || usage
  local root
  root=$(absolute "$1")
  cmd_stop "$root"
  # Only a folder this script laid out is deleted.
  if [ -f "$root/firebird.conf" ] && [ -f "$root/port" ]; then
    rm -rf "$root"
  elif [ -e "$root" ]; then
    die "$root does not look like a private Firebird root; left in place"
  fi
}

cmd_status() {
  [ $# -eq 1 ] || usage
  server_pid "$(absolute "$1")" >/dev/null && return 0
  return 3
}

# Connection string for a database of this root: over TCP while the server runs, else the file itself.
target() {
  local root=$1 database=$2 file
  if server_pid "$root" >/dev/null; then
    printf '127.0.0.1/%s:%s\n' "$(stored_port "$root")" "$database"
  else
    file=$(awk -F= -v a="$database" '{ k = $1; gsub(/^[ \t]+|[ \t]+$/, "", k) }
      tolower(k) == tolower(a) { v = $2; gsub(/^[ \t]+|[ \t]+$/, "", v); print v; exit }' "$root/databases.conf")
    printf '%s\n' "${file:-$database}"
  fi
}

cmd_sql() {
  [ $# -eq 2 ] || [ $# -eq 4 ] || usage
  local root user=${3:-SYSDBA} password=${4:-$SYSDBA_PASSWORD}
  root=$(absolute "$1")
  with_env "$root" "$ISQL" -q -bail -user "$user" -password "$password" "$(target "$root" "$2")"
}

cmd_alias() {
  [ $# -eq 3 ] || usage
  local root file
  root=$(absolute "$1")
  file=$(absolute "$3")
  [ -f "$root/databases.conf" ] || die "$root is not a private Firebird root"
  grep -v -i -E "^[[:space:]]*$2[[:space:]]*=" "$root/databases.conf" >"$root/databases.conf.new" || true
  printf '%s = %s\n' "$2" "$file" >>"$root/databases.conf.new"
  # A running server rereads the alias file when its time stamp differs from the one it read, which
  # counts in whole seconds: move the stamp on by one, so two edits in one second are both seen.
  touch -d "@$(($(stat -c %Y "$root/databases.conf") + 1))" "$root/databases.conf.new"
  mv "$root/databases.conf.new" "$root/databases.conf"
}

cmd_createdb() {
  [ $# -ge 2 ] && [ $# -le 4 ] || usage
  local root alias=$2 rows=${3:-3} file i sql
  root=$(absolute "$1")
  file=${4:-$root/data/$alias.fdb}
  cmd_alias "$root" "$alias" "$file"
  rm -f "$file"
  local where=$file
  server_pid "$root" >/dev/null && where="127.0.0.1/$(stored_port "$root"):$file"
  sql="CREATE DATABASE '$where' USER 'SYSDBA' PASSWORD '$SYSDBA_PASSWORD' DEFAULT CHARACTER SET UTF8;
CREATE TABLE ITEMS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40));
COMMIT;"
  for ((i = 1; i <= rows; i++)); do
    sql+=$'\n'"INSERT INTO ITEMS VALUES ($i, 'Eintrag $i');"
  done
  sql+=$'\nCOMMIT;\nQUIT;\n'
  printf '%s' "$sql" | with_env "$root" "$ISQL" -q -bail >/dev/null
}

cmd_adduser() {
  [ $# -eq 3 ] || usage
  local root
  root=$(absolute "$1")
  printf "CREATE OR ALTER USER %s PASSWORD '%s';\nCOMMIT;\nQUIT;\n" "$2" "$3" | cmd_sql "$root" security.db >/dev/null
}

cmd_isql() {
  [ $# -ge 1 ] || usage
  local root
  root=$(absolute "$1")
  shift
  with_env "$root" "$ISQL" "$@"
}

cmd_tool() {
  [ $# -ge 2 ] || usage
  local root
  root=$(absolute "$1")
  shift
  [ -f "$root/client/firebird.conf" ] || die "$root is not a private Firebird root"
  FIREBIRD=$root/client FIREBIRD_LOCK=$root/lock FIREBIRD_TMP=$root/tmp ISC_USER='' ISC_PASSWORD='' exec "$@"
}

verb=${1:-}
[ -n "$verb" ] || usage
shift
case "$verb" in
  start) cmd_start "$@" ;;
  stop) cmd_stop "$@" ;;
  remove) cmd_remove "$@" ;;
  status) cmd_status "$@" ;;
  port) [ $# -eq 1 ] || usage; stored_port "$(absolute "$1")" ;;
  alias) cmd_alias "$@" ;;
  createdb) cmd_createdb "$@" ;;
  adduser) cmd_adduser "$@" ;;
  sql) cmd_sql "$@" ;;
  isql) cmd_isql "$@" ;;
  tool) cmd_tool "$@" ;;
  -h | --help | help) usage ;;
  *) usage ;;
esac
