#!/bin/sh
# Runs the installation tests that need special volumes: a 256 KiB tmpfs that
# the payload cannot fit on, and a read-only tmpfs holding a Winamp with old
# plug-in copies. Both are mapped as wine drives of $WINEPREFIX for the run and
# are always unmapped and unmounted afterwards.
#
#   run-volume-tests.sh EMULATOR TEST_PROGRAM [test program arguments...]
#
# Mounting needs root. Without it (or when mounting fails) the program still
# runs, and the tests say in their skip message why they did not.
set -u
emulator=$1
program=$2
shift 2

prefix=${WINEPREFIX:-$HOME/.wine}

# Runs the program with the reason the volumes are missing; the tests skip.
run_unavailable() {
  reason=$1
  shift
  echo "run-volume-tests.sh: $reason" >&2
  ENGINE_VOLUMES_UNAVAILABLE=$reason "$emulator" "$program" "$@"
}

if [ "$(id -u)" -ne 0 ]; then
  run_unavailable "not running as root" "$@"
  exit $?
fi
if [ ! -d "$prefix/dosdevices" ]; then
  echo "run-volume-tests.sh: no wine prefix at $prefix" >&2
  exit 1
fi

base=$(mktemp -d /tmp/engine-volumes.XXXXXX)
full=$base/full
readonly_dir=$base/readonly
full_link=
readonly_link=

cleanup() {
  [ -n "$full_link" ] && rm -f "$full_link"
  [ -n "$readonly_link" ] && rm -f "$readonly_link"
  for mounted in "$full" "$readonly_dir"; do
    if mountpoint -q "$mounted"; then umount "$mounted" 2>/dev/null || umount -l "$mounted"; fi
  done
  rm -rf "$base"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The first two drive letters the prefix does not use.
free_letters=
for letter in t u v w x y; do
  [ -e "$prefix/dosdevices/$letter:" ] || [ -L "$prefix/dosdevices/$letter:" ] || free_letters="$free_letters $letter"
done
full_letter=$(echo $free_letters | cut -d' ' -f1)
readonly_letter=$(echo $free_letters | cut -d' ' -f2)

mkdir -p "$full" "$readonly_dir"
if [ -z "$full_letter" ] || [ -z "$readonly_letter" ]; then
  run_unavailable "no free drive letters in $prefix/dosdevices" "$@"
  exit $?
fi
if ! mount -t tmpfs -o size=256k,mode=0777 engine-full "$full" ||
   ! mount -t tmpfs -o size=256k,mode=0777 engine-readonly "$readonly_dir"; then
  run_unavailable "mounting a tmpfs failed" "$@"
  exit $?
fi

# The read-only volume: a Winamp with both old copies, then remounted read-only.
mkdir -p "$readonly_dir/Winamp/Plugins"
printf 'player' >"$readonly_dir/Winamp/winamp.exe"
printf 'old NT build' >"$readonly_dir/Winamp/Plugins/in_demo.dll"
printf 'old 9x build' >"$readonly_dir/Winamp/Plugins/in_demo9x.dll"
if ! mount -o remount,ro "$readonly_dir"; then
  run_unavailable "remounting the tmpfs read-only failed" "$@"
  exit $?
fi

full_link=$prefix/dosdevices/$full_letter:
readonly_link=$prefix/dosdevices/$readonly_letter:
ln -s "$full" "$full_link"
ln -s "$readonly_dir" "$readonly_link"

upper() { echo "$1" | tr '[:lower:]' '[:upper:]'; }
ENGINE_FULL_DRIVE="$(upper "$full_letter"):" ENGINE_READONLY_DRIVE="$(upper "$readonly_letter"):" \
  "$emulator" "$program" "$@"
