# shellcheck shell=bash
# Shell functions shared by the scripts in tools/; sourced, never run. A script's usage text is its
# comment header, from the second line up to its `set -euo` line.

# die <text>: the text on standard error, after the script's name, and exit 1.
die() {
  local name=${0##*/}
  echo "${name%.sh}: $*" >&2
  exit 1
}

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
