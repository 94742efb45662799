#!/usr/bin/env bash
# Starts and stops the Windows test session: a fresh prefix, a display when
# there is none (Xvfb), and a wine server kept running between the programs
# so that each test program starts in a fraction of a second. ctest runs
# "start" before the first Windows test and "stop" after the last (the
# fixture "wine" in tests/CMakeLists.txt).
#
#   wine-session.sh start SESSION DESKTOP_KEEPER.exe
#   wine-session.sh stop SESSION
set -euo pipefail
usage="usage: wine-session.sh start SESSION DESKTOP_KEEPER.exe | stop SESSION"
action=${1:?$usage}
session=$(realpath -m "${2:?$usage}")
keeper=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
export WINEPREFIX=${INSTALLER_TEST_PREFIX:-$session/prefix}
export WINEARCH=${INSTALLER_WINEARCH:-win32} WINEDEBUG=-all

stop() {
  if [ -d "$WINEPREFIX" ]; then wineserver -k 2>/dev/null || true; fi
  local pid
  pid=$(cat "$session/xvfb.pid" 2>/dev/null || true)
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  fi
  rm -f "$session/xvfb.pid" "$session/display"
}

start() {
  [ -n "$keeper" ] || { echo "$usage" >&2; exit 2; }
  stop
  mkdir -p "$session"
  "$here/make-prefix.sh" "$WINEPREFIX"
  if [ -z "${DISPLAY:-}" ]; then
    # Xvfb picks a free display and writes its number to fd 3. Nothing of
    # it may hold ctest's output pipes, or ctest waits for it.
    rm -f "$session/display"
    setsid Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$session/display.new" </dev/null >/dev/null 2>&1 &
    echo $! >"$session/xvfb.pid"
    for _ in $(seq 600); do [ -s "$session/display.new" ] && break; sleep 0.1; done
    [ -s "$session/display.new" ] || { echo "wine-session.sh: Xvfb did not start" >&2; exit 1; }
    echo ":$(tr -dc 0-9 <"$session/display.new")" >"$session/display"
    rm -f "$session/display.new"
    export DISPLAY=$(cat "$session/display")
  fi
  # Kept for two idle minutes after the last program: a test that hangs
  # or an interrupted run leaves nothing behind for long.
  wineserver -p120 </dev/null >/dev/null 2>&1
  # The system's own processes and the prefix's virtual desktop start here,
  # tied to no output of ctest's: started by a test, they would keep its
  # output pipe open while they live, and ctest would wait for them. The
  # keeper stays on the desktop until the session ends. The first start in a
  # fresh prefix can take half a minute on a busy machine: this waits for
  # readiness, it measures nothing.
  setsid wine "$keeper" </dev/null >/dev/null 2>&1 &
  for _ in $(seq 1800); do
    xwininfo -root -tree 2>/dev/null | grep -q '"Harness' && break
    sleep 0.1
  done
  xwininfo -root -tree 2>/dev/null | grep -q '"Harness' || { echo "wine-session.sh: the desktop did not open" >&2; exit 1; }
  echo "prefix $WINEPREFIX, display ${DISPLAY}"
}

case $action in
  start) start ;;
  stop) stop ;;
  *) echo "$usage" >&2; exit 2 ;;
esac
