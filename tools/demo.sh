#!/usr/bin/env bash
# Runs the wizard on a fresh demo installation (tools/demo-install.sh: private Firebird server, sample
# databases, hive files, init scripts). With a display the wizard is yours to use. Without one it runs
# under Xvfb and is walked as a person would: the folder picker opened and cancelled, Weiter, every
# question answered with Ja (or OK), screenshots of both pages, the picker and each question, then
# Fertig. At the end the backup files and the pictures are listed and the demo's Firebird server is
# stopped.
#
# Environment: BRANTMOOR_DEMO_DIR (default <repository>/demo), DEMO_TIMEOUT (seconds for the backup
# run when walked without a display, default 600).
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=lib.sh
. "$ROOT/tools/lib.sh"
PROGRAM=$ROOT/build/linux/program/V4Brantmoor
DEMO=${BRANTMOOR_DEMO_DIR:-$ROOT/demo}
INSTALL=$DEMO/installation
SHOTS=$DEMO/screenshots
ENV_FILE=$DEMO/environment
RUN_TIMEOUT=${DEMO_TIMEOUT:-600}
# The Firebird instance's services, whatever the brand; the guardian goes first so it restarts nothing.
FIREBIRD_SERVICES=("FirebirdGuardianFenKestrel Zeiterfassung V4" "FirebirdServerFenKestrel Zeiterfassung V4")

WIZARD_PID=
XVFB_PID=
# Printed last, after the server is stopped: what a person looks at next.
LAST_LINE=

die() {
  printf 'demo: %s\n' "$*" >&2
  exit 1
}

# Stops the server of a demo installation through its own init scripts; a server left behind by an
# interrupted run is found by its FIREBIRD root inside the demo folder and ended by its process id.
stop_demo_server() {
  # The stand-in daemons of the product's services and their database attachments, then the server.
  [ ! -d "$INSTALL" ] || "$ROOT/tools/demo-install.sh" teardown "$INSTALL" >/dev/null 2>&1 || true
  if [ -f "$ENV_FILE" ]; then
    (
      set +eu
      # shellcheck disable=SC1090
      source "$ENV_FILE"
      for service in "${FIREBIRD_SERVICES[@]}"; do
        script="${BRANTMOOR_INIT_DIR:-/nonexistent}/$service"
        [ -x "$script" ] && timeout 60 "$script" stop >/dev/null 2>&1
      done
      true
    )
  fi
  local pid
  for pid in $(pgrep -x firebird 2>/dev/null || true); do
    # grep opens the file itself: a server that ends meanwhile is no error worth printing.
    if grep -qz "^FIREBIRD=$DEMO/" "/proc/$pid/environ" 2>/dev/null; then
      kill "$pid" 2>/dev/null || true
    fi
  done
}

cleanup() {
  local status=$?
  if [ -n "$WIZARD_PID" ] && kill -0 "$WIZARD_PID" 2>/dev/null; then kill "$WIZARD_PID" 2>/dev/null || true; fi
  if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi
  say "stopping the demo Firebird server"
  stop_demo_server
  [ -z "$LAST_LINE" ] || printf '%s\n' "$LAST_LINE"
  exit $status
}

# A value of the product's key in a hive file ("name"="text"), with the .reg escapes undone.
hive_value() {
  local hive=$1 name=$2
  sed -n "s/^\"$name\"=\"\\(.*\\)\"\r\{0,1\}\$/\\1/p" "$hive" | head -n 1 | sed -e 's/\\\\/\\/g' -e 's/\\"/"/g'
}

# The backup files the run is to write: one per database of the alias file, named after it.
expected_backups() {
  local aliases=$1
  [ -f "$aliases" ] || return 0
  sed -e 's/\r$//' "$aliases" | while IFS= read -r line; do
    case "$line" in '' | '#'* | '['*) continue ;; esac
    local file=${line#*=}
    file=${file%%#*}
    file=$(printf '%s' "$file" | sed -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//')
    [ -n "$file" ] || continue
    local name=${file##*/}
    printf '%s.fbk\n' "${name%.*}"
  done
}

window_of() {  # the first visible window whose title is exactly $1
  { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true; } | head -n 1
}

wait_for_window() {
  local title=$1 seconds=$2 id
  for _ in $(seq $((seconds * 10))); do
    id=$(window_of "$title")
    [ -n "$id" ] && { printf '%s\n' "$id"; return 0; }
    kill -0 "$WIZARD_PID" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

press() {  # focus the window, then type the keys as a person would
  local window=$1
  shift
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window" 2>/dev/null || true
  sleep 0.2
  xdotool key --clearmodifiers "$@"
}

shot() {
  sleep 0.5  # let the window finish drawing
  import -display "$DISPLAY" -window root "$1"
  printf '   screenshot %s\n' "$1"
}

# Answers an open message box: Ja where there is one, else the default button (OK).
answer_box() {
  local box=$1 title=$2
  QUESTIONS=$((QUESTIONS + 1))
  shot "$SHOTS/frage-$QUESTIONS.png"
  printf '   "%s" answered\n' "$title"
  press "$box" alt+j
  sleep 0.5
  if [ "$(window_of "$title")" = "$box" ]; then
    press "$box" Return
  fi
  sleep 0.3
}

[ -x "$PROGRAM" ] || die "$PROGRAM is missing: build first (./dev.sh build)"
[ -x "$ROOT/tools/demo-install.sh" ] || die "tools/demo-install.sh is missing"

# A clean demo installation every time.
stop_demo_server
rm -rf "$DEMO"
mkdir -p "$INSTALL" "$SHOTS"
trap cleanup EXIT
trap 'exit 130' INT TERM

say "laying out the demo installation in $INSTALL"
# One program outside every service stays attached to the first database: the run asks about it.
"$ROOT/tools/demo-install.sh" --foreign Zeiterfassung "$INSTALL" >"$DEMO/install.out"
grep '^export ' "$DEMO/install.out" >"$ENV_FILE" || die "tools/demo-install.sh printed no export lines"
# shellcheck disable=SC1090
source "$ENV_FILE"

MACHINE_HIVE=${BRANTMOOR_MACHINE_HIVE:-/etc/brantmoor/machine.reg}
DATA_FOLDER=$(hive_value "$MACHINE_HIVE" DataFolder)
PROGRAM_FOLDER=$(hive_value "$MACHINE_HIVE" Path)
BACKUP_FOLDER=${DATA_FOLDER}V5_Backup
mapfile -t EXPECTED < <(expected_backups "${PROGRAM_FOLDER}Firebird/aliases.conf")

if [ -n "${DISPLAY:-}" ]; then
  say "starting the wizard on $DISPLAY"
  "$PROGRAM" || true
else
  command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v import >/dev/null ||
    die "without a display the demo needs Xvfb, xdotool and ImageMagick (./dev.sh deps)"
  start_xvfb "$DEMO/xvfb.log"

  say "starting the wizard under Xvfb ($DISPLAY)"
  QT_QPA_PLATFORM=xcb "$PROGRAM" >"$DEMO/wizard.log" 2>&1 &
  WIZARD_PID=$!
  WIZARD=$(wait_for_window "Brantmoor V4" 30) || die "the wizard window did not appear (see $DEMO/wizard.log)"
  shot "$SHOTS/seite1-willkommen.png"

  say "Backuppfad wählen: the folder picker opens, and is cancelled"
  # The button has no access key: a click on it, at the left end of the button row.
  eval "$(xdotool getwindowgeometry --shell "$WIZARD")"
  xdotool mousemove --window "$WIZARD" 70 $((HEIGHT - 23)) click 1
  PICKER=$(wait_for_window "Verzeichnis suchen" 10) || die "the folder picker did not open (see $DEMO/wizard.log)"
  shot "$SHOTS/ordnerwahl.png"
  press "$PICKER" Escape
  for _ in $(seq 50); do [ -z "$(window_of "Verzeichnis suchen")" ] && break; sleep 0.1; done
  [ -z "$(window_of "Verzeichnis suchen")" ] || die "the folder picker did not close on Escape"

  say "Weiter: the backup run starts"
  press "$WIZARD" alt+w
  QUESTIONS=0
  started=$SECONDS
  quiet_since=
  while :; do
    kill -0 "$WIZARD_PID" 2>/dev/null || die "the wizard ended during the run (see $DEMO/wizard.log)"
    [ $((SECONDS - started)) -lt "$RUN_TIMEOUT" ] || die "the run did not end within $RUN_TIMEOUT s"
    busy=no
    for title in Informationen Fehler Warnung; do
      box=$(window_of "$title")
      if [ -n "$box" ]; then
        answer_box "$box" "$title"
        busy=yes
      fi
    done
    # Done when every backup file exists and the wizard has had no child process (tool, init script)
    # for three seconds.
    missing=0
    for name in "${EXPECTED[@]}"; do [ -s "$BACKUP_FOLDER/$name" ] || missing=$((missing + 1)); done
    if [ -n "$(pgrep -P "$WIZARD_PID" || true)" ]; then busy=yes; fi
    if [ "$busy" = no ] && [ "$missing" -eq 0 ]; then
      quiet_since=${quiet_since:-$SECONDS}
      [ $((SECONDS - quiet_since)) -ge 3 ] && break
    else
      quiet_since=
    fi
    sleep 0.3
  done
  shot "$SHOTS/seite2-sicherung.png"

  say "Fertig: the wizard closes"
  press "$WIZARD" alt+f
  for _ in $(seq 200); do kill -0 "$WIZARD_PID" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$WIZARD_PID" 2>/dev/null; then die "the wizard did not close on Fertig"; fi
  wait "$WIZARD_PID" && code=0 || code=$?
  WIZARD_PID=
  printf '   the wizard ended with exit code %s\n' "$code"
fi

say "backup files in $BACKUP_FOLDER"
if [ -d "$BACKUP_FOLDER" ]; then ls -l "$BACKUP_FOLDER"; else echo "   (none: the folder was not created)"; fi
# Each backup restored into a scratch database (embedded, nothing of the demo server is touched).
if command -v gbak >/dev/null && compgen -G "$BACKUP_FOLDER/*.fbk" >/dev/null; then
  say "restoring each backup into $DEMO/restore-check"
  mkdir -p "$DEMO/restore-check"
  for backup in "$BACKUP_FOLDER"/*.fbk; do
    restored="$DEMO/restore-check/$(basename "${backup%.fbk}").fdb"
    rm -f "$restored"
    if timeout 120 gbak -c "$backup" "$restored" -user SYSDBA >"$restored.log" 2>&1; then
      printf '   %s restores\n' "$(basename "$backup")"
    else
      printf '   %s does NOT restore (see %s)\n' "$(basename "$backup")" "$restored.log"
    fi
  done
fi
demo_last_line "$BACKUP_FOLDER" "$SHOTS"
