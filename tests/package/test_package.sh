#!/usr/bin/env bash
# The release ZIP as a user gets it: checks that it holds the shipped files
# and nothing else, unpacks it into the per-user program folder of a fresh
# Wine prefix, adds the virtual mouse (hiddriver.dll, vmousectl.exe and its
# presence file), and runs the end-to-end tests of the unpacked package:
# the version resources and manifests, and the monitor started from there
# (window, tray icon, one upload).
# Usage: tests/package/test_package.sh [windows build folder]
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/scripts/common.sh

build=$(realpath "${1:-build/windows}")
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
zip="$build/package/qmx-monitor-$version-win32.zip"
top="qmx-monitor-$version-win32"
[ -f "$zip" ] || { echo "$zip is missing: run ./package first" >&2; exit 1; }

# What the install rules ship, as the build configured them.
mapfile -t expected <"$build/shipped-files.txt"
python3 - "$zip" "$top" "${expected[@]}" <<'PYTHON'
import sys
import zipfile

path, top, expected = sys.argv[1], sys.argv[2], sys.argv[3:]
names = [n for n in zipfile.ZipFile(path).namelist() if not n.endswith("/")]
wanted = sorted("%s/%s" % (top, name) for name in expected)
if sorted(names) != wanted:
    print("%s holds\n  %s\ninstead of\n  %s" % (path, "\n  ".join(sorted(names)),
                                               "\n  ".join(wanted)))
    sys.exit(1)
print("%s holds exactly: %s" % (path, " ".join(expected)))
PYTHON

prefix=$(mktemp -d)
own_xvfb=
cleanup() {
  stop_wine
  [ -n "$own_xvfb" ] && stop_xvfb
  rm -rf "$prefix"
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  start_xvfb
  own_xvfb=1
fi
start_wine "$prefix"

programs=$(winepath -u "$(wine cmd /c 'echo %LOCALAPPDATA%' | tr -d '\r')")/Programs
mkdir -p "$programs"
python3 -m zipfile -e "$zip" "$programs"
folder="$programs/$top"
echo "Unpacked into $(winepath -w "$folder")"
cp "$build/program/hiddriver.dll" "$build/program/vmousectl.exe" "$folder/"
touch "$folder/vmouse_present"

cd "$build"
log=$(mktemp)
status=0
QMX_PACKAGE_FOLDER=$(winepath -w "$folder") timeout 300 wine monitor_e2e.exe --gtest_color=no \
  --gtest_filter='InstalledPackage.*:*ShippedResources.*:ShippedMonitor.*' | tee "$log" || status=$?
# The tests skip themselves without the folder: here every one must have run.
if grep -q '^\[  SKIPPED \]' "$log"; then
  echo "Tests were skipped: QMX_PACKAGE_FOLDER did not reach them" >&2
  status=1
fi
rm -f "$log"
exit $status
