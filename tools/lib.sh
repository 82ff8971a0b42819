# shellcheck shell=bash
# Shell functions shared by the scripts in tools/; sourced, never run. A script's usage text is its
# comment header, from the second line up to its `set -euo` line.

# die <text>: the text on standard error, after the script's name, and exit 1.
die() {
  local name=${0##*/}
  echo "${name%.sh}: $*" >&2
  exit 1
}

# say <text>: a step of a script, as a heading line.
say() { printf '== %s\n' "$*"; }

usage() {
  sed -n '2,/^set -euo/p' "$0" | sed -e '/^set -euo/d' -e 's/^# \{0,1\}//' >&2
  exit 2
}

# absolute <path>: the path from the root, without a trailing slash.
absolute() {
  case "$1" in
    /*) printf '%s\n' "${1%/}" ;;
    *) printf '%s/%s\n' "$PWD" "${1%/}" ;;
  esac
}

# start_xvfb <log file>: a virtual X server (1024x768) on a free display number, for a program walked
# without a display; exports DISPLAY and sets XVFB_PID, which the caller ends.
start_xvfb() {
  local log=$1 number="" n
  for n in $(seq 90 150); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then number=$n; break; fi
  done
  [ -n "$number" ] || die "no free X display number"
  Xvfb ":$number" -screen 0 1024x768x24 -nolisten tcp >"$log" 2>&1 &
  XVFB_PID=$!
  export DISPLAY=":$number"
  for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  xdpyinfo >/dev/null 2>&1 || die "Xvfb did not start (see $log)"
}

# demo_last_line <backup folder> <screenshot folder>: lists the screenshots and sets LAST_LINE, the
# demo's closing line that says where to look.
demo_last_line() {
  local backups=$1 shots=$2 where
  if compgen -G "$shots/*.png" >/dev/null; then
    say "screenshots in $shots"
    ls -1 "$shots"
  fi
  if [ -d "$backups" ]; then where="backups in $backups"; else where="no backup folder was made"; fi
  if compgen -G "$shots/*.png" >/dev/null; then where="$where; screenshots in $shots"; fi
  LAST_LINE="Demo finished: $where"
}
