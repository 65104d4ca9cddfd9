# Shared by ./run and ./test (sourced): the packages a fresh Debian 12 machine
# lacks, the X server and the Wine prefix the monitor runs in.

REQUIRED_PACKAGES=(cmake ninja-build g++ googletest libgtest-dev g++-mingw-w64-i686-posix
  wine wine32:i386 xvfb xauth clang libclang-rt-dev python3 python3-matplotlib libcli11-dev
  nlohmann-json3-dev nsis ccache)

# Installs whatever of REQUIRED_PACKAGES is missing (as root, without
# questions); does nothing when all are there.
install_missing_packages() {
  local missing=() package
  for package in "${REQUIRED_PACKAGES[@]}"; do
    # No pipe into grep -q: under pipefail its early exit can fail the left side.
    if [[ "$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null)" != *"ok installed"* ]]; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages: ${missing[*]} (run as root to install them)" >&2
    return 1
  fi
  echo "Installing ${missing[*]}"
  if ! grep -qx i386 <<<"$(dpkg --print-foreign-architectures)"; then
    dpkg --add-architecture i386
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# Compiles through ccache from here on: a build folder configured after this
# (a fresh clone's included) takes from the cache what an earlier build
# compiled the same way, and fills it on a new machine. The cache is
# ccache's own (~/.cache/ccache, or CCACHE_DIR). The paths below the checkout
# count relative to it and the build folder's own path is not hashed (it is
# in the debug information only), so that a clone elsewhere finds what
# another clone compiled.
use_compiler_cache() {
  command -v ccache >/dev/null 2>&1 || return 0
  export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
}

# Starts Xvfb on a free display and exports DISPLAY; XVFB_PID is its process.
start_xvfb() {
  local display_file
  display_file=$(mktemp)
  Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$display_file" 2>/dev/null &
  XVFB_PID=$!
  local waited=0
  while [ ! -s "$display_file" ]; do
    if ! kill -0 "$XVFB_PID" 2>/dev/null || [ $waited -ge 100 ]; then
      echo "Xvfb did not start" >&2
      rm -f "$display_file"
      return 1
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
  export DISPLAY=":$(head -n1 "$display_file")"
  rm -f "$display_file"
}

stop_xvfb() {
  if [ -n "${XVFB_PID:-}" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=
  fi
}

# Points Wine at the given prefix (32-bit, without the Mono and Gecko
# installers) and creates it on first use.
start_wine() {
  export WINEPREFIX="$1" WINEARCH=win32 WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Creating the Wine prefix $WINEPREFIX (takes up to a minute)"
  fi
  if ! timeout 300 wineboot -i; then
    echo "Wine cannot start (wineboot failed)" >&2
    return 1
  fi
  # A fresh prefix does not know .exe files as programs, so the shell would
  # give every program the generic document icon (the tray icon included).
  wine reg add 'HKCR\.exe' /ve /d exefile /f >/dev/null 2>&1 || true
  # A process that no filter handles would be held suspended by the
  # debugger's crash dialog; without the dialog it ends, and a monitor whose
  # crash response fails fails the tests instead of hanging them.
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
    >/dev/null 2>&1 || true
}

# Ends every process of the prefix.
stop_wine() {
  if [ -n "${WINEPREFIX:-}" ]; then
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
  fi
}

# Configures and builds one preset of CMakePresets.json.
build_preset() {
  cmake --preset "$1"
  cmake --build --preset "$1"
}
