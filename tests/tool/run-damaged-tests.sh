#!/usr/bin/env bash
# Damaged installers and DLLs through both builds of the tool, the Windows
# build under wine: preparing and --inspect give the same one line and exit
# code 1 and write nothing; a damaged certificate table is "damaged" in the
# same --inspect report.
#   run-damaged-tests.sh TOOL WIN32_TREE WORK
set -euo pipefail
. "$(dirname "$0")/wine-support.sh"
start_wine_test "$0" "$@"
TOOL=$(realpath "$TOOL") WIN32_TREE=$(realpath "$WIN32_TREE")
WIN_TOOL=$WIN32_TREE/prepare-installer.exe
# Every file by a name of its own in WORK, so that both builds' lines are alike.
cd "$WORK"
cp "$WIN32_TREE/installer.exe" installer.exe
cp "$WIN32_TREE/fixtures/nt/in_demo.dll" nt.dll
cp "$WIN32_TREE/fixtures/9x/in_demo.dll" 9x.dll

u16() { od -An -tu2 -j"$2" -N2 "$1" | tr -d ' '; }
u32() { od -An -tu4 -j"$2" -N4 "$1" | tr -d ' '; }
# put FILE OFFSET VALUE BYTES: a little-endian number written over the file's bytes.
put() {
  local escapes="" i
  for ((i = 0; i < $4; i++)); do escapes+=$(printf '\\x%02x' $(($3 >> (8 * i) & 255))); done
  printf '%b' "$escapes" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}
# The file offset of the section header named NAME.
section_header() {
  local file=$1 name=$2 nt count table i at
  nt=$(u32 "$file" 60) count=$(u16 "$file" $((nt + 6)))
  table=$((nt + 24 + $(u16 "$file" $((nt + 20)))))
  for ((i = 0; i < count; i++)); do
    at=$((table + 40 * i))
    if [ "$(dd if="$file" bs=1 skip=$at count=8 status=none | tr -d '\0')" = "$name" ]; then echo $at; return; fi
  done
  echo "no section $name in $file" >&2
  return 1
}

head -c -1 installer.exe >cut.exe
cp installer.exe slots-at-one-offset.exe
nt_slot=$(section_header slots-at-one-offset.exe .slotnt)
put slots-at-one-offset.exe $(($(section_header slots-at-one-offset.exe .slot9x) + 20)) "$(u32 installer.exe $((nt_slot + 20)))" 4
head -c -1 nt.dll >cut.dll
cp nt.dll pe32plus.dll
put pe32plus.dll $(($(u32 nt.dll 60) + 24)) 0x20B 2
# A certificate table of one 16-byte entry, 4 bytes past the 8-byte boundary.
size=$(stat -c %s installer.exe)
{ cat installer.exe; head -c 4 /dev/zero; printf '\x10\0\0\0\0\x02\x02\0'; head -c 8 /dev/zero; } >misaligned-table.exe
put misaligned-table.exe $(($(u32 installer.exe 60) + 24 + 96 + 32)) $((size + 4)) 4
put misaligned-table.exe $(($(u32 installer.exe 60) + 24 + 96 + 36)) 16 4

# run BUILD NAME ARGS...: the exit code, stdout and stderr in NAME.BUILD.{rc,out,err}.
run() {
  local build=$1 name=$2 rc=0; shift 2
  if [ "$build" = linux ]; then "$TOOL" "$@" >"$name.$build.out" 2>"$name.$build.err" || rc=$?
  else wine "$WIN_TOOL" "$@" >"$name.$build.out" 2>"$name.$build.err" || rc=$?; fi
  echo $rc >"$name.$build.rc"
}

# refused NAME EXPECTED ARGS...: both builds exit 1 with one line holding EXPECTED, the same one, and write nothing.
refused() {
  local name=$1 expected=$2 build; shift 2
  for build in linux windows; do
    run $build "$name" "$@"
    check "$name: $build exit code" 1 "$(cat "$name.$build.rc")"
    check "$name: $build says" yes "$(grep -qF -- "$expected" "$name.$build.err" && [ "$(wc -l <"$name.$build.err")" = 1 ] && echo yes || cat "$name.$build.err")"
    check "$name: $build writes nothing" "" "$(ls out.exe 2>/dev/null || true)"
  done
  check "$name: both builds say the same" "$(cat "$name.linux.err")" "$(cat "$name.windows.err")"
}

refused prepare-cut "cut.exe is damaged: it is cut short" --nt nt.dll --9x 9x.dll -o out.exe cut.exe
refused inspect-cut "cut.exe is damaged: it is cut short" --inspect cut.exe
refused prepare-slots "slots-at-one-offset.exe is damaged: the raw data of sections 4 \".slotnt\" and 5 \".slot9x\" overlap" \
  --nt nt.dll --9x 9x.dll -o out.exe slots-at-one-offset.exe
refused inspect-slots "slots-at-one-offset.exe is damaged: " --inspect slots-at-one-offset.exe
refused prepare-cut-dll "cut.dll is damaged: it is cut short" --nt cut.dll --9x 9x.dll -o out.exe installer.exe
refused inspect-cut-dll "cut.dll is damaged: it is cut short" --inspect cut.dll
refused inspect-pe32plus "pe32plus.dll is not a PE32 image: its optional header is PE32+" --inspect pe32plus.dll
refused prepare-misaligned-table "misaligned-table.exe is damaged: its certificate table" \
  --nt nt.dll --9x 9x.dll -o out.exe misaligned-table.exe

for build in linux windows; do
  run $build table --inspect misaligned-table.exe
  check "table: $build exit code" 0 "$(cat table.$build.rc)"
done
check "table: --inspect" "signature: damaged" "$(grep '^signature:' table.linux.out || true)"
check "table: both builds report the same" "$(cat table.linux.out)" "$(cat table.windows.out)"
finish
