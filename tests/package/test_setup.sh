#!/usr/bin/env bash
# The setup program as a user runs it: in a fresh Wine prefix, the end-to-end
# tests of SetupProgramTest.cpp run qmx-monitor-<version>-setup.exe and its
# uninstaller over stand-ins of the mouse software's folder. For the
# elevation test it makes one folder (holding a hiddriver.dll) unwritable:
# read-only, and immutable when this runs as root, whom permissions do not
# stop.
# Usage: tests/package/test_setup.sh [windows build folder [gtest filter]]
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/scripts/common.sh

build=$(realpath "${1:-build/windows}")
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
setup="$build/package/qmx-monitor-$version-setup.exe"
[ -f "$setup" ] || { echo "$setup is missing: run ./package first" >&2; exit 1; }
# The same setup under the next version, which the Windows build makes.
next_setup=$(ls "$build"/setup-next/qmx-monitor-*-setup.exe)

prefix=$(mktemp -d)
unwritable="$prefix/drive_c/Unwritable"
own_xvfb=
cleanup() {
  stop_wine
  [ -n "$own_xvfb" ] && stop_xvfb
  if [ -d "$unwritable" ]; then
    [ "$(id -u)" -eq 0 ] && chattr -i "$unwritable"
    chmod u+w "$unwritable"
  fi
  rm -rf "$prefix"
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  start_xvfb
  own_xvfb=1
fi
start_wine "$prefix"

mkdir -p "$unwritable"
cp "$build/program/hiddriver.dll" "$unwritable/"
chmod a-w "$unwritable"
[ "$(id -u)" -eq 0 ] && chattr +i "$unwritable"
if touch "$unwritable/probe" 2>/dev/null; then
  echo "cannot make $unwritable unwritable" >&2
  exit 1
fi

cd "$build"
log=$(mktemp)
status=0
QMX_SETUP_PROGRAM=$(winepath -w "$setup") QMX_NEXT_SETUP_PROGRAM=$(winepath -w "$next_setup") \
  QMX_UNWRITABLE_FOLDER=$(winepath -w "$unwritable") \
  timeout 600 wine monitor_e2e.exe --gtest_color=no --gtest_filter="${2:-SetupProgram*}" | tee "$log" ||
  status=$?
# The tests skip themselves without the setup program: here every one must have run.
if grep -q '^\[  SKIPPED \]' "$log"; then
  echo "Tests were skipped: QMX_SETUP_PROGRAM did not reach them" >&2
  status=1
fi
rm -f "$log"
exit $status
