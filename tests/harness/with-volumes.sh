#!/bin/sh
# Runs a test program on two special volumes: a 256 KiB tmpfs that a large
# file cannot fit on, and a read-only tmpfs (seeded with a folder's contents
# before it is made read-only). Both are always unmounted afterwards.
#
#   with-volumes.sh [--wine-drives] [--readonly-seed DIR] COMMAND [ARGS...]
#
# COMMAND finds the mount points in TEST_FULL_VOLUME and TEST_READONLY_VOLUME.
# With --wine-drives they are also drives of $WINEPREFIX for the run, named in
# TEST_FULL_DRIVE and TEST_READONLY_DRIVE ("T:"). Mounting needs root: without
# it (or when mounting fails) COMMAND still runs, with the reason in
# TEST_VOLUMES_UNAVAILABLE, and its tests skip saying so.
set -u
wine_drives=0
seed=
while [ $# -gt 0 ]; do
  case $1 in
    --wine-drives) wine_drives=1; shift ;;
    --readonly-seed) seed=$2; shift 2 ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: with-volumes.sh [--wine-drives] [--readonly-seed DIR] COMMAND [ARGS...]" >&2; exit 2; }

run_unavailable() {
  reason=$1
  shift
  echo "with-volumes.sh: $reason" >&2
  TEST_VOLUMES_UNAVAILABLE=$reason "$@"
  exit $?
}

[ "$(id -u)" -eq 0 ] || run_unavailable "not running as root" "$@"
if [ $wine_drives -eq 1 ] && [ ! -d "${WINEPREFIX:-}/dosdevices" ]; then
  echo "with-volumes.sh: no wine prefix at ${WINEPREFIX:-(WINEPREFIX not set)}" >&2
  exit 1
fi

base=$(mktemp -d /tmp/test-volumes.XXXXXX)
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

mkdir -p "$full" "$readonly_dir"
if ! mount -t tmpfs -o size=256k,mode=0777 test-full "$full" 2>/dev/null ||
   ! mount -t tmpfs -o size=256k,mode=0777 test-readonly "$readonly_dir" 2>/dev/null; then
  run_unavailable "mounting a tmpfs failed" "$@"
fi
if [ -n "$seed" ]; then cp -R "$seed/." "$readonly_dir/"; fi
mount -o remount,ro "$readonly_dir" || run_unavailable "remounting the tmpfs read-only failed" "$@"

if [ $wine_drives -eq 1 ]; then
  # The first two drive letters the prefix does not use.
  free_letters=
  for letter in t u v w x y; do
    [ -e "$WINEPREFIX/dosdevices/$letter:" ] || [ -L "$WINEPREFIX/dosdevices/$letter:" ] || free_letters="$free_letters $letter"
  done
  full_letter=$(echo $free_letters | cut -d' ' -f1)
  readonly_letter=$(echo $free_letters | cut -d' ' -f2)
  [ -n "$readonly_letter" ] || run_unavailable "no free drive letters in $WINEPREFIX/dosdevices" "$@"
  full_link=$WINEPREFIX/dosdevices/$full_letter:
  readonly_link=$WINEPREFIX/dosdevices/$readonly_letter:
  ln -s "$full" "$full_link"
  ln -s "$readonly_dir" "$readonly_link"
  TEST_FULL_DRIVE="$(echo "$full_letter" | tr '[:lower:]' '[:upper:]'):"
  TEST_READONLY_DRIVE="$(echo "$readonly_letter" | tr '[:lower:]' '[:upper:]'):"
  export TEST_FULL_DRIVE TEST_READONLY_DRIVE
fi
TEST_FULL_VOLUME=$full TEST_READONLY_VOLUME=$readonly_dir "$@"
