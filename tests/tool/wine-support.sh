# Shared by the tool's wine tests: a fresh prefix with the sample players,
# a display, and running the installer through the test driver. Each test is
# run as SCRIPT TOOL WIN32_TREE WORK and begins
#   . wine-support.sh; start_wine_test "$0" "$@"
set -euo pipefail
SOURCE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# Runs the calling script again under Xvfb when there is no display.
in_display() {
  if [ -z "${DISPLAY:-}" ] && [ -z "${IN_XVFB:-}" ]; then
    exec env IN_XVFB=1 xvfb-run -a -s "-screen 0 1024x768x24" "$@"
  fi
}

# Under a display: TOOL, WIN32_TREE, and a fresh WORK holding a prefix with
# the sample players (its wine server is ended when the script ends).
start_wine_test() {
  in_display "$@"
  TOOL=$2 WIN32_TREE=$3 WORK=$4
  rm -rf "$WORK"
  mkdir -p "$WORK"
  "$SOURCE_ROOT/tests/harness/make-prefix.sh" "$WORK/prefix" >/dev/null 2>&1
  export WINEPREFIX=$WORK/prefix WINEARCH=win32 WINEDEBUG=-all
  "$SOURCE_ROOT/tests/demo/sample-players.sh" "$WINEPREFIX" >/dev/null 2>&1
  PLAYERS=$WINEPREFIX/drive_c/Players
  DRIVER=$WIN32_TREE/installer-driver.exe
  # One wine server for the whole script: starting one for each program
  # costs seconds.
  wineserver -p
  trap 'wineserver -k 2>/dev/null || true' EXIT
}

# A Unix path as wine's programs see it (drive Z: is the Unix root).
windows_path() { local path; path=$(realpath -m "$1"); printf 'Z:%s' "${path//\//\\}"; }

# Removes what an installation put into the sample players.
clear_players() {
  find "$PLAYERS/Winamp/Plugins" "$PLAYERS/Winamp3/Wacs" -type f -delete
  find "$PLAYERS/XMPlay" -type f ! -name xmplay.exe -delete
}

# The plug-in files the players hold now, one "folder/name" a line.
player_files() {
  (cd "$PLAYERS" && find Winamp/Plugins Winamp3/Wacs XMPlay -type f ! -name xmplay.exe | sort)
}

# Runs the installer-driver's demo on INSTALLER with LC_ALL=LOCALE; its
# output (and its complaint, when the installer refused) in $WORK/run.out.
drive_install() {
  local locale=$1 installer=$2
  mkdir -p "$WORK/shots"
  LC_ALL=$locale wine "$DRIVER" demo "$(windows_path "$installer")" "$(windows_path "$WORK/shots")" \
    >"$WORK/run.out" 2>&1 || true
}

passed=0 failed=0
check() {  # check NAME EXPECTED ACTUAL
  if [ "$2" = "$3" ]; then
    passed=$((passed + 1)); echo "ok: $1"
  else
    failed=$((failed + 1)); echo "FAILED: $1"; echo "  expected: $2"; echo "  actual:   $3"
  fi
}

finish() {
  echo "$passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}
