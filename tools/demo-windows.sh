#!/usr/bin/env bash
# Runs the Windows program V4Brantmoor.exe under Wine on the Windows test installation
# (brantmoor_wine_install.exe: stand-in fbclient.dll, gfix.exe and gbak.exe, the five services, the
# registry values), laid out in the build's Wine prefix at C:\Brantmoor with one foreign attachment to
# the first database. With a display the wizard is yours to use. Without one it runs under Xvfb and is
# walked from outside by brantmoor_wizard_walk.exe: page 1, Weiter, every question answered with Ja,
# page 2 after the run, Fertig; a screenshot of the screen at each of these points. At the end the
# backup files in the folder the run used (the default one, or the one picked in the wizard) and the
# pictures are listed.
#
# Environment: BRANTMOOR_DEMO_DIR (default <repository>/demo); the pictures go to its folder
# screenshots-windows.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=lib.sh
. "$ROOT/tools/lib.sh"
BUILD=$ROOT/build/windows
WINE_RUN=$BUILD/wine-run.sh
PROGRAM=$BUILD/program/V4Brantmoor.exe
INSTALL_TOOL=$BUILD/wineinstall/brantmoor_wine_install.exe
WALK=$BUILD/tests/e2e/brantmoor_wizard_walk.exe
PREFIX=$BUILD/wineprefix
DEMO=${BRANTMOOR_DEMO_DIR:-$ROOT/demo}
SHOTS=$DEMO/screenshots-windows
LOG=$DEMO/windows-demo.log
# The installation inside the prefix, as Windows sees it and as Linux does.
INSTALL_WIN='C:\Brantmoor'
INSTALL=$PREFIX/drive_c/Brantmoor
PROGRAM_FOLDER_WIN="$INSTALL_WIN\\FenKestrel Zeiterfassung"
PROGRAM_FOLDER="$INSTALL/FenKestrel Zeiterfassung"
BACKUP_FOLDER_WIN="$INSTALL_WIN\\Daten\\V5_Backup"

XVFB_PID=
WALK_PID=
LAST_LINE=

# Wine keeps a session per prefix, bound to the display it started on: end it before and after.
stop_wine() { WINEPREFIX="$PREFIX" /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true; }

cleanup() {
  local status=$?
  if [ -n "$WALK_PID" ] && kill -0 "$WALK_PID" 2>/dev/null; then kill "$WALK_PID" 2>/dev/null || true; fi
  stop_wine
  if [ -n "$XVFB_PID" ]; then kill "$XVFB_PID" 2>/dev/null || true; fi
  [ -z "$LAST_LINE" ] || printf '%s\n' "$LAST_LINE"
  exit $status
}

# A Linux path as a Windows path on Wine's drive Z:.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# A Windows path with a drive letter as the Linux path it names in the prefix; other paths unchanged.
linux_path() {
  if [[ "$1" =~ ^([A-Za-z]):(.*)$ ]]; then
    local rest=${BASH_REMATCH[2]//\\//}
    realpath -m "$PREFIX/dosdevices/${BASH_REMATCH[1],,}:$rest"
  else
    printf '%s\n' "$1"
  fi
}

# The folder the run wrote its backups to, as a Windows path: the default one, or the one picked in the
# wizard. The installation's gbak logs each call; its backup file is the argument before the account.
used_backup_folder() {
  local line fields i file=""
  line=$(grep '^gbak|' "$PROGRAM_FOLDER/Firebird/StandIn/tools.log" 2>/dev/null | tail -n 1) || true
  IFS='|' read -r -a fields <<<"$line"
  for i in "${!fields[@]}"; do
    if [ "${fields[$i]}" = -user ] && [ "$i" -gt 0 ]; then file=${fields[$((i - 1))]}; fi
  done
  if [ -n "$file" ]; then printf '%s\n' "${file%\\*}"; else printf '%s\n' "$BACKUP_FOLDER_WIN"; fi
}

for file in "$WINE_RUN" "$PROGRAM" "$INSTALL_TOOL" "$WALK"; do
  [ -e "$file" ] || die "$file is missing: build first (./dev.sh demo windows builds what it needs)"
done

mkdir -p "$DEMO"
: >"$LOG"
trap cleanup EXIT
trap 'exit 130' INT TERM
# German code pages for the tools' output and German texts in Wine's own dialogs.
export LC_ALL=de_DE.UTF-8

if [ -z "${DISPLAY:-}" ]; then
  command -v Xvfb >/dev/null && command -v import >/dev/null && command -v xdpyinfo >/dev/null ||
    die "without a display the demo needs Xvfb, ImageMagick and xdpyinfo (./dev.sh deps)"
  start_xvfb "$DEMO/windows-xvfb.log"
  WALKED=yes
  rm -rf "$SHOTS"
  mkdir -p "$SHOTS"
else
  WALKED=no
fi

# A fresh Wine session on this display.
stop_wine
"$WINE_RUN" cmd /c exit >/dev/null 2>&1 || true

say "laying out the Windows installation in $INSTALL ($INSTALL_WIN in the Wine prefix)"
# One program of the administrator's account stays attached to the first database: the run asks about it.
"$WINE_RUN" "$INSTALL_TOOL" setup "$INSTALL_WIN" --foreign Zeiterfassung >>"$LOG" 2>&1 ||
  die "the installation could not be laid out (see $LOG)"
# The program lives in the product's installation folder, as it would on a real machine.
cp "$PROGRAM" "$PROGRAM_FOLDER/V4Brantmoor.exe"

if [ "$WALKED" = no ]; then
  say "starting V4Brantmoor.exe under Wine on $DISPLAY"
  (cd "$PROGRAM_FOLDER" && "$WINE_RUN" "$PROGRAM_FOLDER_WIN\\V4Brantmoor.exe") >>"$LOG" 2>&1 || true
else
  say "walking V4Brantmoor.exe under Wine and Xvfb ($DISPLAY)"
  (cd "$PROGRAM_FOLDER" &&
    "$WINE_RUN" "$WALK" "$PROGRAM_FOLDER_WIN\\V4Brantmoor.exe" "$PROGRAM_FOLDER_WIN" "$(windows_path "$SHOTS")") \
    >"$DEMO/windows-walk.log" 2>&1 &
  WALK_PID=$!
  # The walk asks for each picture by writing its name into shot.request and waits until it is gone.
  while kill -0 "$WALK_PID" 2>/dev/null; do
    if [ -f "$SHOTS/shot.request" ]; then
      name=$(cat "$SHOTS/shot.request")
      import -display "$DISPLAY" -window root "$SHOTS/$name.png"
      rm -f "$SHOTS/shot.request"
    fi
    sleep 0.1
  done
  wait "$WALK_PID" && code=0 || code=$?
  WALK_PID=
  cat "$DEMO/windows-walk.log"
  [ "$code" -eq 0 ] || die "the walk failed with exit code $code (see $DEMO/windows-walk.log)"
fi

used=$(used_backup_folder)
BACKUP_FOLDER=$(linux_path "$used")
say "backup files in $BACKUP_FOLDER ($used in the Wine prefix)"
if [ -d "$BACKUP_FOLDER" ]; then ls -l "$BACKUP_FOLDER"; else echo "   (none: the folder was not created)"; fi
demo_last_line "$BACKUP_FOLDER" "$SHOTS"
