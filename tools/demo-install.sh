#!/usr/bin/env bash
# A demo installation of FenKestrel Zeiterfassung V4 on Linux, everything under one folder, laid out
# from clean each time:
#
#   <folder>/FenKestrel Zeiterfassung/         installation folder (registry value "Path")
#       libfbclient.so                         link to Debian's client library
#       Firebird/aliases.conf                  the product's databases
#       Firebird/Bin/gfix, gbak                the tools, reaching the private server for a bare file path
#   <folder>/Daten/                            data folder (registry value "DataFolder")
#       Datenbanken/<alias>.fdb                the databases, holding real rows
#   <folder>/firebird/                         the private Firebird server (tools/firebird-server.sh)
#   <folder>/registry/machine.reg, user.reg    the two registry hive files
#   <folder>/init.d/                           the five services as init scripts
#   <folder>/run/                              pid files of the daemons
#   <folder>/env.sh                            the export lines printed at the end
#
# Usage:
#   demo-install.sh [options] <folder>     lay out, start the server and the services, print exports
#       --databases N          number of databases (default 3)
#       --rows N               rows of the table ITEMS in each database (default 25)
#       --size-mb N            grow each database to about N MB (table FILLER)
#       --tables N             N further empty tables EXTRA1..EXTRAN in each database, for long tool output
#       --foreign ALIAS        an attachment to ALIAS held by a program outside every service
#                              (repeatable; an alias is "Zeiterfassung", "Mobil", "Archiv", "Mandant04"...)
#       --firebird-stop-fails  the Firebird server service refuses to stop
#       --shutdown-fails       the installation's gfix refuses every shut-down (exit 1, the database
#                              stays online); every other call reaches the real gfix
#       --port N               the server's port (default: a free one)
#   demo-install.sh hold <folder> <alias>  one more foreign attachment; prints its pid file
#   demo-install.sh release <pid file>     ends that attachment's program
#   demo-install.sh teardown <folder>      stop everything started for the folder, keep its files
#   demo-install.sh remove <folder>        teardown, then delete the folder
#
# The printed lines (`eval "$(tools/demo-install.sh /tmp/demo)"`):
#   BRANTMOOR_MACHINE_HIVE, BRANTMOOR_USER_HIVE, BRANTMOOR_INIT_DIR    read by the program
#   BRANTMOOR_DEMO_FOLDER, BRANTMOOR_DEMO_INSTALLATION, BRANTMOOR_DEMO_DATA,
#   BRANTMOOR_DEMO_BACKUP, BRANTMOOR_DEMO_ALIASES (blank-separated), BRANTMOOR_FIREBIRD_ROOT,
#   BRANTMOOR_FIREBIRD_PORT                                            for tests and the curious
# Services are stopped and started through their init scripts with an argument vector (names hold
# blanks): "<folder>/init.d/<name>" start|stop|status.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
server=$here/firebird-server.sh
service=$here/demo/service.sh
. "$here/lib.sh"
. "$here/demo/daemons.sh"

readonly COMPANY_KEY='SOFTWARE\Tarnwick software GmbH\FenKestrel Zeiterfassung'
readonly MARKER=.brantmoor-demo
readonly FIREBIRD_SERVICES=("FirebirdServerFenKestrel Zeiterfassung V4" "FirebirdGuardianFenKestrel Zeiterfassung V4")
readonly PRODUCT_SERVICES=("FKMobileServiceV4" "FKZEFServerV4" "FKZEFGuardianV4")
readonly CLIENT_LIBRARY=${BRANTMOOR_FBCLIENT:-/usr/lib/x86_64-linux-gnu/libfbclient.so.2}

alias_name() {
  case "$1" in
    1) echo Zeiterfassung ;;
    2) echo Mobil ;;
    3) echo Archiv ;;
    *) printf 'Mandant%02d\n' "$1" ;;
  esac
}

# A text as a quoted value of a regedit export.
reg_string() {
  local text=${1//\\/\\\\}
  printf '"%s"' "${text//\"/\\\"}"
}

# Stops every daemon and the server that belong to the folder; files stay.
teardown() {
  local folder=$1 f
  [ -f "$folder/$MARKER" ] || return 0
  for f in "$folder"/run/holders/*.pid "$folder"/run/*.pid; do
    [ -e "$f" ] && daemon_stop "$f" 10
  done
  [ -d "$folder/firebird" ] && "$server" stop "$folder/firebird"
  return 0
}

cmd_remove() {
  local folder=$1
  # Only a demo installation, or an empty folder, is cleared.
  if [ -e "$folder" ] && [ ! -f "$folder/$MARKER" ] && [ -n "$(ls -A "$folder" 2>/dev/null)" ]; then
    die "$folder is not a demo installation; left in place"
  fi
  teardown "$folder"
  rm -rf "$folder"
}

# hold <folder> <alias>: a foreign program attached to the alias; prints its pid file once attached.
cmd_hold() {
  local folder=$1 alias=$2 dir pidfile ready i
  [ -f "$folder/$MARKER" ] || die "$folder is not a demo installation"
  dir=$folder/run/holders
  mkdir -p "$dir"
  pidfile=$(mktemp "$dir/holder.XXXXXX")
  mv "$pidfile" "$pidfile.pid"
  pidfile=$pidfile.pid
  ready=${pidfile%.pid}.ready
  daemon_launch "$pidfile" "$here/demo/holder.sh" "$folder/firebird" "$ready" "$alias"
  for ((i = 0; i < 400; i++)); do
    if [ -f "$ready" ]; then
      printf '%s\n' "$pidfile"
      return 0
    fi
    daemon_pid "$pidfile" >/dev/null || break
    sleep 0.05
  done
  daemon_stop "$pidfile"
  die "the attachment to $alias could not be made"
}

init_script() {
  local folder=$1 kind=$2 name=$3
  {
    echo '#!/bin/sh'
    echo "# Service \"$name\" of the demo installation."
    printf 'exec %q %q %q %q "$@"\n' "$service" "$folder" "$kind" "$name"
  } >"$folder/init.d/$name"
  chmod 755 "$folder/init.d/$name"
}

tool_wrapper() {
  local folder=$1 tool=$2 refuse_shutdown=${3:-0}
  {
    echo '#!/bin/sh'
    echo "# Firebird's $tool, as a client of the installation's server also for a bare database file path."
    if [ "$refuse_shutdown" = 1 ]; then
      echo '# This installation refuses to shut a database down.'
      echo 'for arg in "$@"; do'
      echo '  if [ "$arg" = -shut ]; then echo "gfix: shutdown refused by the demo installation" >&2; exit 1; fi'
      echo 'done'
    fi
    printf 'exec %q tool %q %q "$@"\n' "$server" "$folder/firebird" "$tool"
  } >"$folder/$INSTALL_NAME/Firebird/Bin/$tool"
  chmod 755 "$folder/$INSTALL_NAME/Firebird/Bin/$tool"
}

fill_sql() {
  local rows=$1
  cat <<EOF
CREATE TABLE FILLER (ID INTEGER NOT NULL PRIMARY KEY, PAYLOAD VARCHAR(4000) CHARACTER SET NONE);
COMMIT;
SET TERM ^;
EXECUTE BLOCK AS
  DECLARE I INTEGER = 0;
BEGIN
  WHILE (I < $rows) DO
  BEGIN
    INSERT INTO FILLER VALUES (:I, LPAD('', 4000, UUID_TO_CHAR(GEN_UUID())));
    I = I + 1;
  END
END^
SET TERM ;^
COMMIT;
QUIT;
EOF
}

tables_sql() {
  local count=$1 i
  for ((i = 1; i <= count; i++)); do
    echo "CREATE TABLE EXTRA$i (ID INTEGER, NAME VARCHAR(40), AMOUNT NUMERIC(12, 2));"
  done
  echo "COMMIT;"
  echo "QUIT;"
}

readonly INSTALL_NAME="FenKestrel Zeiterfassung"

cmd_install() {
  local databases=3 rows=25 size_mb=0 tables=0 port="" stop_fails=0 shutdown_fails=0 foreign=() folder=""
  while [ $# -gt 0 ]; do
    case "$1" in
      --databases) databases=$2; shift 2 ;;
      --rows) rows=$2; shift 2 ;;
      --size-mb) size_mb=$2; shift 2 ;;
      --tables) tables=$2; shift 2 ;;
      --foreign) foreign+=("$2"); shift 2 ;;
      --firebird-stop-fails) stop_fails=1; shift ;;
      --shutdown-fails) shutdown_fails=1; shift ;;
      --port) port=$2; shift 2 ;;
      -h | --help) usage ;;
      -*) die "unknown option $1" ;;
      *)
        [ -z "$folder" ] || usage
        folder=$(absolute "$1")
        shift
        ;;
    esac
  done
  [ -n "$folder" ] || usage
  [[ $databases =~ ^[1-9][0-9]*$ ]] || die "--databases needs a number from 1"
  [[ $rows =~ ^[0-9]+$ ]] && [[ $size_mb =~ ^[0-9]+$ ]] || die "--rows and --size-mb need numbers"
  [[ $tables =~ ^[0-9]+$ ]] || die "--tables needs a number"
  [ -r "$CLIENT_LIBRARY" ] || die "$CLIENT_LIBRARY not found (Debian package libfbclient2)"

  cmd_remove "$folder"
  local install=$folder/$INSTALL_NAME data=$folder/Daten
  mkdir -p "$folder" "$install/Firebird/Bin" "$data/Datenbanken" "$folder/registry" "$folder/init.d" \
    "$folder/run/holders"
  : >"$folder/$MARKER"
  printf '%s\n' "$install" >"$folder/installation-path"
  ln -s "$CLIENT_LIBRARY" "$install/libfbclient.so"
  tool_wrapper "$folder" gfix "$shutdown_fails"
  tool_wrapper "$folder" gbak

  # The server and its databases.
  port=$("$server" start "$folder/firebird" $port) || die "the Firebird server did not start"
  local i alias names=() file
  {
    echo "# Databases of FenKestrel Zeiterfassung V4"
    echo "#"
  } >"$install/Firebird/aliases.conf"
  for ((i = 1; i <= databases; i++)); do
    alias=$(alias_name "$i")
    file=$data/Datenbanken/$alias.fdb
    "$server" createdb "$folder/firebird" "$alias" "$rows" "$file" || die "creating $alias failed"
    if [ "$size_mb" -gt 0 ]; then
      fill_sql $((size_mb * 235)) | "$server" sql "$folder/firebird" "$alias" >/dev/null ||
        die "filling $alias failed"
    fi
    if [ "$tables" -gt 0 ]; then
      tables_sql "$tables" | "$server" sql "$folder/firebird" "$alias" >/dev/null || die "adding tables to $alias failed"
    fi
    printf '%s=%s\n' "$alias" "$file" >>"$install/Firebird/aliases.conf"
    names+=("$alias")
  done

  # The registry.
  {
    printf 'Windows Registry Editor Version 5.00\r\n\r\n'
    printf '[HKEY_LOCAL_MACHINE\\%s]\r\n' "$COMPANY_KEY"
    printf '"Path"=%s\r\n' "$(reg_string "$install/")"
    printf '"DataFolder"=%s\r\n\r\n' "$(reg_string "$data/")"
  } >"$folder/registry/machine.reg"
  {
    printf 'Windows Registry Editor Version 5.00\r\n\r\n'
    printf '[HKEY_CURRENT_USER\\%s]\r\n' "$COMPANY_KEY"
    printf '"DBPfad_Dunmere"=%s\r\n' "$(reg_string "127.0.0.1:${names[0]}")"
    printf '"DBPfad_Port"=%s\r\n\r\n' "$(reg_string "$port")"
  } >"$folder/registry/user.reg"

  # The services, all running as on a machine where the product is in use.
  if [ "$stop_fails" = 1 ]; then
    init_script "$folder" firebird-stuck "${FIREBIRD_SERVICES[0]}"
  else
    init_script "$folder" firebird "${FIREBIRD_SERVICES[0]}"
  fi
  init_script "$folder" idle "${FIREBIRD_SERVICES[1]}"
  init_script "$folder" idle "FKMobileServiceV4"
  init_script "$folder" attached "FKZEFServerV4"
  init_script "$folder" idle "FKZEFGuardianV4"
  local name
  for name in "${FIREBIRD_SERVICES[1]}" "${PRODUCT_SERVICES[@]}"; do
    "$folder/init.d/$name" start || die "service $name did not start"
  done
  for alias in "${foreign[@]}"; do
    cmd_hold "$folder" "$alias" >/dev/null
  done

  {
    printf 'export BRANTMOOR_MACHINE_HIVE=%q\n' "$folder/registry/machine.reg"
    printf 'export BRANTMOOR_USER_HIVE=%q\n' "$folder/registry/user.reg"
    printf 'export BRANTMOOR_INIT_DIR=%q\n' "$folder/init.d"
    printf 'export BRANTMOOR_DEMO_FOLDER=%q\n' "$folder"
    printf 'export BRANTMOOR_DEMO_INSTALLATION=%q\n' "$install/"
    printf 'export BRANTMOOR_DEMO_DATA=%q\n' "$data/"
    printf 'export BRANTMOOR_DEMO_BACKUP=%q\n' "${data}/V5_Backup"
    printf 'export BRANTMOOR_DEMO_ALIASES=%q\n' "${names[*]}"
    printf 'export BRANTMOOR_FIREBIRD_ROOT=%q\n' "$folder/firebird"
    printf 'export BRANTMOOR_FIREBIRD_PORT=%q\n' "$port"
  } | tee "$folder/env.sh"
}

case "${1:-}" in
  teardown)
    [ $# -eq 2 ] || usage
    teardown "$(absolute "$2")"
    ;;
  remove)
    [ $# -eq 2 ] || usage
    cmd_remove "$(absolute "$2")"
    ;;
  hold)
    [ $# -eq 3 ] || usage
    cmd_hold "$(absolute "$2")" "$3"
    ;;
  release)
    [ $# -eq 2 ] || usage
    daemon_stop "$2"
    ;;
  "" | -h | --help | help) usage ;;
  *) cmd_install "$@" ;;
esac
