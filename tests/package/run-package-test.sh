#!/usr/bin/env bash
# The CMake package as a plug-in author uses it: both trees installed into a
# prefix of their own, and the author's project (author/, the sample plug-in)
# built against it with the mingw toolchain. Then the same project with an NT
# build that the installer refuses: the build fails with the tool's message.
#
#   run-package-test.sh WIN32_TREE HOST_TREE WORK_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$here/../.." && pwd)
win32_tree=$1
host_tree=$2
work=$3
prefix=$work/prefix

fail() { echo "run-package-test.sh: $*" >&2; exit 1; }

rm -rf "$work"
mkdir -p "$work/demo"
for tree in "$win32_tree" "$host_tree"; do
  cmake --install "$tree" --prefix "$prefix" >/dev/null
done
# The sample's sources, copied so that a case can change them.
cp "$ROOT/tests/fixtures/demo-plugin/demo.c" "$ROOT/tests/fixtures/demo-plugin/demo.rc" "$work/demo/"

configure() {
  local name=$1; shift
  cmake -G Ninja -S "$here/author" -B "$work/$name" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchain-i686-w64-mingw32.cmake" \
    -DCMAKE_PREFIX_PATH="$prefix" \
    -DDEMO_SOURCES="$work/demo" "$@" >"$work/$name.configure.log" 2>&1 ||
    { cat "$work/$name.configure.log" >&2; fail "configuring the $name project failed"; }
}
# Builds a project; the output is in $built.
build() { built=$(cmake --build "$work/$1" 2>&1); }

# Accepted: the output is an installer that starts with the sample's title.
configure accepted
build accepted || { echo "$built" >&2; fail "the accepted project did not build"; }
report=$("$prefix/bin/prepare-installer" --inspect "$work/accepted/demo-installer.exe")
for line in 'start-up: accepts' 'display-title: Demo Plugin v1.23'; do
  grep -qxF "$line" <<<"$report" || { echo "$report" >&2; fail "--inspect does not say \"$line\""; }
done
build accepted
[[ $built == *"no work to do"* ]] || { echo "$built" >&2; fail "a second build did not find everything up to date"; }

# Each input makes the installer again: a change of the sources (both DLLs are
# linked again), a new 9x build alone, a new installer in the prefix.
printf '/* changed */\n' >>"$work/demo/demo.c"
for change in "the sample's sources" "the 9x build" "the installer"; do
  case $change in
    "the 9x build") touch "$work/accepted/9x/in_demo.dll" ;;
    "the installer") touch "$prefix/bin/installer.exe" ;;
  esac
  build accepted || { echo "$built" >&2; fail "the build after a change of $change failed"; }
  [[ $built == *"Preparing demo-installer.exe"* ]] ||
    { echo "$built" >&2; fail "a change of $change did not make the installer again"; }
done

# Refused: an NT build without a version resource, and a 9x build given as a
# file. The build fails and shows what the tool says about the NT build.
configure refused -DREFUSED_NT=ON -DNINE_X_FILE="$work/accepted/9x/in_demo.dll"
if build refused; then fail "the project with a refused NT build built"; fi
[ -f "$work/refused/nt/in_demo.dll" ] || { echo "$built" >&2; fail "the refused NT build was not built"; }
message=$("$prefix/bin/prepare-installer" --nt "$work/refused/nt/in_demo.dll" \
  --9x "$work/accepted/9x/in_demo.dll" -o "$work/direct.exe" "$prefix/bin/installer.exe" 2>&1) &&
  fail "the tool accepted the NT build without a version resource"
[[ $built == *"$message"* ]] || { echo "$built" >&2; fail "the build does not show the tool's message: $message"; }
[ ! -e "$work/refused/demo-installer.exe" ] || fail "the refused build left an installer behind"
echo "accepted: $(grep -F display-title <<<"$report"); refused: $message"
