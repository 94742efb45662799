#!/bin/sh
# Runs the tool tests that need special volumes: a 256 KiB tmpfs that the
# prepared installer cannot fit on, and a read-only tmpfs. Their mount points
# reach the tests through TOOL_FULL_VOLUME and TOOL_READONLY_VOLUME; both are
# always unmounted afterwards.
#
#   run-volume-tests.sh TEST_PROGRAM [test program arguments...]
#
# Mounting needs root. Without it (or when mounting fails) the program still
# runs, and the tests say in their skip message why they did not.
set -u
program=$1
shift

unavailable() {
  echo "run-volume-tests.sh: $1" >&2
  TOOL_VOLUMES_UNAVAILABLE=$1 "$program" "$@"
}

if [ "$(id -u)" -ne 0 ]; then
  unavailable "not running as root" "$@"
  exit $?
fi

base=$(mktemp -d /tmp/tool-volumes.XXXXXX)
full=$base/full
readonly_dir=$base/readonly
cleanup() {
  for mounted in "$full" "$readonly_dir"; do
    if mountpoint -q "$mounted"; then umount "$mounted" 2>/dev/null || umount -l "$mounted"; fi
  done
  rm -rf "$base"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

mkdir -p "$full" "$readonly_dir"
if ! mount -t tmpfs -o size=256k tmpfs "$full" 2>/dev/null ||
   ! mount -t tmpfs -o size=64k,ro tmpfs "$readonly_dir" 2>/dev/null; then
  unavailable "mounting a tmpfs failed" "$@"
  exit $?
fi
TOOL_FULL_VOLUME=$full TOOL_READONLY_VOLUME=$readonly_dir "$program" "$@"
