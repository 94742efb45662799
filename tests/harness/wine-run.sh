#!/usr/bin/env bash
# The Windows tree's test emulator: runs a Windows program under wine in the
# test session's prefix and on its display.
#
#   wine-run.sh SESSION PROGRAM.exe [ARGS...]
#   wine-run.sh SESSION --env COMMAND [ARGS...]   a script, in the same environment
#
# SESSION is the folder wine-session.sh starts the session in. The prefix is
# SESSION/prefix, or INSTALLER_TEST_PREFIX when that is set; a WINEPREFIX of
# the caller's is never used. The display is the caller's DISPLAY, else the
# session's Xvfb, else an Xvfb of this run's own. Listing a program's tests
# needs no display.
set -euo pipefail
session=${1:?usage: wine-run.sh SESSION [--env] PROGRAM [ARGS...]}
shift
here=$(cd "$(dirname "$0")" && pwd)
export WINEPREFIX=${INSTALLER_TEST_PREFIX:-$session/prefix}
export WINEARCH=${INSTALLER_WINEARCH:-win32} WINEDEBUG=${WINEDEBUG:--all}

# Before the session's first start (ctest lists the tests before it runs
# any) the prefix may not exist yet.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$session"
  (flock 9; [ -f "$WINEPREFIX/system.reg" ] || "$here/make-prefix.sh" "$WINEPREFIX") 9>"$session/.prefix.lock"
fi

listing=0
for arg in "$@"; do [ "$arg" = --gtest_list_tests ] && listing=1; done
if [ -z "${DISPLAY:-}" ] && [ $listing -eq 0 ]; then
  if [ -s "$session/display" ] && kill -0 "$(cat "$session/xvfb.pid" 2>/dev/null)" 2>/dev/null; then
    DISPLAY=$(cat "$session/display")
    export DISPLAY
  else
    exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$session" "$@"
  fi
fi

if [ "${1:-}" = --env ]; then
  shift
  exec "$@"
fi
# Wine's own processes, when a listing starts them, keep its stderr: they
# must not hold the caller's pipe.
if [ $listing -eq 1 ]; then exec wine "$@" 2>/dev/null; fi
exec wine "$@"
