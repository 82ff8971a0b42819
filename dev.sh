#!/usr/bin/env bash
# One entry point for a Debian 12 machine:
#   ./dev.sh test   install what is missing, build both targets, run every test (Linux and Wine)
#   ./dev.sh demo   install what is missing, build, lay out the demo installation, start the wizard on it
#   ./dev.sh demo windows   the same for the Windows program, under Wine on the Windows test installation
#   ./dev.sh build  install what is missing and build both targets
#   ./dev.sh fuzz [seconds]  install clang, build the parsers' fuzz harnesses, run each for the seconds
#                   given (60 by default) on its corpus
#   ./dev.sh format-check    install clang-format, name the C++ files that differ from .clang-format
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$PWD
# The program's text is UTF-8; on Linux gfix and gbak need a UTF-8 locale to open paths with umlauts.
if [ -z "${LANG:-}" ] && [ -z "${LC_ALL:-}" ]; then export LANG=C.UTF-8; fi
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo

PACKAGES=(
  cmake ninja-build g++ pkg-config libgtest-dev
  qt6-base-dev qt6-translations-l10n
  firebird3.0-server firebird3.0-utils firebird-dev libfbclient2
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686
  wine wine64 wine32:i386
  xvfb xauth xdotool x11-utils imagemagick fonts-dejavu-core
  util-linux procps locales fonts-wine
)

# Only the fuzz command needs these.
FUZZ_PACKAGES=(clang-14 libclang-rt-14-dev)

# The test command checks the format of the C++ files too when this is 1 (BRANTMOOR_FORMAT_CHECK=1 turns it on
# for one call); it stays 0 until the tree has been formatted once.
FORMAT_CHECK=${BRANTMOOR_FORMAT_CHECK:-0}
FORMAT_PACKAGES=(clang-format)

# Run on every call: the packages that are missing are installed, and the German locale is checked.
install_packages() {
  local missing=()
  for p in "${PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] || apt_install "${missing[@]}"
  german_locale
}

apt_install() {
  echo "== installing: $*"
  # The 32-bit Wine (wine32:i386) comes from the i386 architecture, which apt must know before its update.
  if [[ " $* " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
  fi
  # The machine's own Firebird service must not be started by the package: tests run a private server.
  local guard=""
  if [ ! -e /usr/sbin/policy-rc.d ]; then
    guard=/usr/sbin/policy-rc.d
    printf '#!/bin/sh\nexit 101\n' | $SUDO tee "$guard" >/dev/null
    $SUDO chmod +x "$guard"
  fi
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "$@"
  [ -z "$guard" ] || $SUDO rm -f "$guard"
}

# Tests of the Windows target run Wine in a German locale (code pages 1252/850, Wine's own dialogs in German).
# The locale is enabled in /etc/locale.gen: the locales package's trigger, which later package installs run,
# rebuilds the locale archive from that file and drops a locale that is not listed there.
german_locale() {
  local entry='de_DE.UTF-8 UTF-8'
  if grep -qx "$entry" /etc/locale.gen 2>/dev/null && locale -a 2>/dev/null | grep -qix 'de_DE.utf-\?8'; then
    return 0
  fi
  echo "== enabling the locale de_DE.UTF-8"
  $SUDO sed -i 's/^# *\(de_DE\.UTF-8 UTF-8\)$/\1/' /etc/locale.gen 2>/dev/null || true
  grep -qx "$entry" /etc/locale.gen 2>/dev/null || echo "$entry" | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen
  locale -a | grep -qix 'de_DE.utf-\?8' || { echo "dev.sh: the locale de_DE.UTF-8 could not be made" >&2; exit 1; }
}

# build [preset [target ...]]: both presets and everything by default.
build() {
  local presets=(linux windows)
  [ $# -eq 0 ] || presets=("$1")
  [ $# -eq 0 ] || shift
  for preset in "${presets[@]}"; do
    echo "== configure and build: $preset${*:+ ($*)}"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" ${*:+--target "$@"}
  done
}

stop_wine() {
  if [ -d "$ROOT/build/windows/wineprefix" ]; then
    WINEPREFIX="$ROOT/build/windows/wineprefix" /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
  fi
}

run_tests() {
  local status=0
  echo "== tests: linux"
  ctest --preset linux || status=1
  echo "== tests: windows (under Wine, inside a virtual X server for the dialog tests)"
  # A Wine session left from an earlier run may hold a display that is gone: start a fresh one.
  stop_wine
  # The prefix is booted and its desktop started once, before the tests run side by side; a test that
  # Wine's start-up still holds up gets one more try.
  xvfb-run -a sh -c '"$1"/build/windows/wine-run.sh cmd /c exit >/dev/null 2>&1; ctest --preset windows --repeat until-pass:2' \
    sh "$ROOT" || status=1
  stop_wine
  return $status
}

check_format() {
  echo "== format check"
  "$ROOT/tools/check-format.sh"
}

# fuzz <seconds>: each harness in turn on its checked-in corpus; what it adds goes to build/fuzz/corpus,
# what makes it fail to build/fuzz/crashes. Fails when a harness finds a fault.
fuzz() {
  build fuzz
  local status=0 harness
  for harness in AliasFile HiveRead HiveWrite VersionBlock CommandLine TextConversion ConsoleText NumberConversion FieldText; do
    local corpus=$ROOT/build/fuzz/corpus/$harness crashes=$ROOT/build/fuzz/crashes/$harness
    mkdir -p "$corpus" "$crashes"
    echo "== fuzz: $harness for $1 s"
    "$ROOT/build/fuzz/tests/fuzz/fuzz_$harness" -max_total_time="$1" -print_final_stats=1 \
      -artifact_prefix="$crashes/" "$corpus" "$ROOT/tests/fuzz/corpus/$harness" || status=1
  done
  return $status
}

case "${1:-test}" in
  deps) install_packages ;;
  build) install_packages; build ;;
  test)
    if [ "$FORMAT_CHECK" = 1 ]; then
      install_packages "${FORMAT_PACKAGES[@]}"
    else
      install_packages
    fi
    status=0
    [ "$FORMAT_CHECK" != 1 ] || check_format || status=1
    build
    run_tests || status=1
    exit $status
    ;;
  format-check) install_packages "${FORMAT_PACKAGES[@]}"; check_format ;;
  demo)
    install_packages
    if [ "${2:-}" = windows ]; then
      # The Windows program, the installation's parts and the walk that takes the pictures.
      build windows V4Brantmoor brantmoor_wine_kit brantmoor_wizard_walk
      exec "$ROOT/tools/demo-windows.sh"
    fi
    # The Linux demo needs the Linux program alone.
    build linux V4Brantmoor
    exec "$ROOT/tools/demo.sh"
    ;;
  fuzz) install_packages "${FUZZ_PACKAGES[@]}"; fuzz "${2:-60}" ;;
  *) echo "usage: $0 test|demo [windows]|build|deps|fuzz [seconds]|format-check" >&2; exit 2 ;;
esac
