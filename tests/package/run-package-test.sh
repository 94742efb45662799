#!/usr/bin/env bash
# The CMake package as a plug-in author uses it, from both places an author
# gets it: both trees installed into a prefix (./dev install), and the release
# archive unpacked. The author's project (author/, the sample plug-in) is
# built against each with the mingw toolchain the package ships: the
# installer is made, made again when an input changes, tested with the
# package's tool, installed, and removed when a rebuild is refused. Against
# the prefix alone: Unix Makefiles, a misspelled target, CODE_PAGE, STRICT
# with a 9x build that imports libstdc++, a multi-config build with $<CONFIG>
# in OUTPUT, and a build machine the package has no tool for.
#
#   run-package-test.sh WIN32_TREE HOST_TREE WORK_DIR VERSION
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$here/../.." && pwd)
win32_tree=$1
host_tree=$2
work=$3
version=$4

fail() { echo "run-package-test.sh: $*" >&2; exit 1; }
# Fails unless the text holds every one of the parts.
expect_in() {
  local text=$1 what=$2 part; shift 2
  for part in "$@"; do
    [[ $text == *"$part"* ]] || { echo "$text" >&2; fail "$what does not say \"$part\""; }
  done
}

# CMake folds a long message at blanks, wherever the paths in it put the
# fold: its parts are looked for with every run of blanks as one blank.
expect_in_message() {
  local text=$1; shift
  expect_in "$(tr -s ' \n' '  ' <<<"$text")" "$@"
}

rm -rf "$work"
mkdir -p "$work/demo"
# The sample's sources, copied so that a case can change them.
cp "$ROOT/tests/fixtures/demo-plugin/demo.c" "$ROOT/tests/fixtures/demo-plugin/demo.rc" "$work/demo/"

# ./dev install's prefix, and the archive unpacked: the same tree, with
# SHA256SUMS over every file of it.
installed=$work/prefix
for tree in "$win32_tree" "$host_tree"; do
  cmake --install "$tree" --prefix "$installed" >/dev/null
done
cmake -DVERSION="$version" -DWIN32_TREE="$win32_tree" -DHOST_TREE="$host_tree" -DDIST_DIR="$work/dist" \
  -P "$ROOT/cmake/MakeReleaseArchive.cmake" >/dev/null
mkdir -p "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$work/dist/plugin-installer-$version.zip")
unpacked=$work/unpacked/plugin-installer-$version
diff -r -x SHA256SUMS "$installed" "$unpacked" >&2 || fail "the archive does not hold what ./dev install installs"
(cd "$unpacked" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not check"
[ "$(cd "$unpacked" && find . -type f ! -name SHA256SUMS | sed 's|^\./||' | sort)" = "$(cut -c67- "$unpacked/SHA256SUMS")" ] ||
  fail "SHA256SUMS does not list every file of the archive"
[ -x "$unpacked/bin/prepare-installer" ] || fail "the archive's Linux tool is not executable"

# The README that ships speaks to someone who has only this tree: what it
# links to is in it, and it names no file of the source tree.
readme=$installed/share/doc/plugin-installer/README.md
while read -r link; do
  [ -e "$(dirname "$readme")/$link" ] || fail "the shipped README links to $link, which is not shipped"
done < <(grep -oE '\]\([^)#:]+\)' "$readme" | sed -E 's/^\]\((.*)\)$/\1/')
if grep -nE '\./dev|build/(win32|host)|tests/' "$readme" >&2; then
  fail "the shipped README speaks of the source tree"
fi

# configure NAME PREFIX [cmake options]: the author's project in $work/NAME;
# its log in $configured.
configure() {
  local name=$1 prefix=$2; shift 2
  rm -rf "$work/$name"
  configured=$(cmake -S "$here/author" -B "$work/$name" \
    -DCMAKE_TOOLCHAIN_FILE="$prefix/lib/cmake/PluginInstaller/toolchain-i686-w64-mingw32.cmake" \
    -DCMAKE_PREFIX_PATH="$prefix" -DDEMO_SOURCES="$work/demo" "$@" 2>&1)
}
# reconfigure NAME [cmake options]: the same tree with other options.
reconfigure() { local name=$1; shift; configured=$(cmake "$work/$name" "$@" 2>&1); }
# build NAME [cmake --build options]: the output in $built.
build() { local name=$1; shift; built=$(cmake --build "$work/$name" "$@" 2>&1); }
must_configure() { configure "$@" || { echo "$configured" >&2; fail "configuring the $1 project failed"; }; }
must_build() { build "$@" || { echo "$built" >&2; fail "the $1 project did not build"; }; }
inspect() { "$installed/bin/prepare-installer" --inspect "$1"; }
expect_accepted() {
  [ -f "$1" ] || fail "$1 was not made"
  expect_in "$(inspect "$1")" "--inspect of $1" $'\nstart-up: accepts\n' $'\ndisplay-title: Demo Plugin v1.23\n'
}

# The workflow, from PREFIX: an OUTPUT in a folder that does not exist yet,
# installed by INSTALL_DESTINATION; the author's tests run the package's
# imported tool while an emulator that always fails is set for the author's
# own Windows programs.
author_workflow() {
  local label=$1 prefix=$2 tree=$1-accepted
  local output=$work/$tree/installers/new/demo-installer.exe
  must_configure "$tree" "$prefix" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CROSSCOMPILING_EMULATOR=/bin/false \
    -DOUTPUT=installers/new/demo-installer.exe -DOPTIONS="INSTALL_DESTINATION;installers"
  must_build "$tree"
  expect_accepted "$output"
  build "$tree"
  [[ $built == *"no work to do"* ]] || { echo "$built" >&2; fail "$label: a second build did not find everything up to date"; }

  # Each input makes the installer again: a change of the sources (both DLLs
  # are linked again), a new 9x build alone, a new installer in the prefix.
  printf '/* changed */\n' >>"$work/demo/demo.c"
  local change
  for change in "the sample's sources" "the 9x build" "the installer"; do
    case $change in
      "the 9x build") touch "$work/$tree/Release/9x/in_demo.dll" ;;
      "the installer") touch "$prefix/bin/installer.exe" ;;
    esac
    must_build "$tree"
    [[ $built == *"Preparing installers/new/demo-installer.exe"* ]] ||
      { echo "$built" >&2; fail "$label: a change of $change did not make the installer again"; }
  done

  local tests
  tests=$(ctest --test-dir "$work/$tree" --output-on-failure 2>&1) ||
    { echo "$tests" >&2; fail "$label: the author's tests with PluginInstaller::prepare-installer failed"; }
  expect_in "$tests" "$label: ctest" "100% tests passed, 0 tests failed out of 3"

  cmake --install "$work/$tree" --prefix "$work/$label-shipped" >/dev/null
  cmp "$output" "$work/$label-shipped/installers/demo-installer.exe" ||
    fail "$label: cmake --install did not install the installer"
  cp "$output" "$work/$label-accepted.exe"

  # Refused, in the tree that built before: an NT build without a version
  # resource, and the 9x build given as a file. The build fails with the
  # tool's message and leaves no installer behind.
  local nine_x=$work/$tree/Release/9x/in_demo.dll
  reconfigure "$tree" -DREFUSED_NT=ON -DNINE_X_FILE="$nine_x" || { echo "$configured" >&2; fail "$label: reconfiguring failed"; }
  if build "$tree"; then fail "$label: the project with a refused NT build built"; fi
  [ -f "$work/$tree/Release/nt/in_demo.dll" ] || { echo "$built" >&2; fail "$label: the refused NT build was not built"; }
  local message
  message=$("$prefix/bin/prepare-installer" --nt "$work/$tree/Release/nt/in_demo.dll" --9x "$nine_x" \
    -o "$work/direct.exe" "$prefix/bin/installer.exe" 2>&1) && fail "the tool accepted the NT build without a version resource"
  expect_in "$built" "$label: the refused build" "$message"
  [ ! -e "$output" ] || fail "$label: the refused build left the installer of the build before in place"
  echo "$label: $(inspect "$work/$label-accepted.exe" | grep -F display-title); refused: $message"
}

author_workflow installed "$installed"
author_workflow archive "$unpacked"
cmp "$work/installed-accepted.exe" "$work/archive-accepted.exe" ||
  fail "the same sources made different installers from the prefix and from the archive"

# Unix Makefiles, which make no folder for an output by themselves. With the
# DLLs linked without a time stamp, the installer is the same bytes as
# Ninja's.
must_configure makefiles "$installed" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release \
  -DOUTPUT=installers/new/demo-installer.exe
must_build makefiles
expect_accepted "$work/makefiles/installers/new/demo-installer.exe"
cmp "$work/makefiles/installers/new/demo-installer.exe" "$work/installed-accepted.exe" ||
  fail "Unix Makefiles and Ninja made different installers from the same sources"

# A name that is neither a target nor a file fails configuring, naming it.
if configure misspelled "$installed" -G Ninja -DNT_NAME=in_demo_tn; then
  fail "a misspelled NT target configured"
fi
expect_in_message "$configured" "configuring with a misspelled target" "NT in_demo_tn is neither a target" "nor a file"

# CODE_PAGE reaches the tool: a code page it knows is passed on, one it does
# not know fails the build with its message.
must_configure code-page "$installed" -G Ninja -DCMAKE_BUILD_TYPE=Release -DOPTIONS="CODE_PAGE;1251"
must_build code-page -- -v
expect_in "$built" "the build with CODE_PAGE 1251" "--code-page 1251 --nt"
reconfigure code-page -DOPTIONS="CODE_PAGE;437"
if build code-page; then fail "the build with CODE_PAGE 437 succeeded"; fi
expect_in "$built" "the build with CODE_PAGE 437" "--code-page 437 is no ANSI code page of Windows"

# A 9x build that needs libstdc++'s DLLs: a warning, and under STRICT a
# failed build without an installer.
must_configure runtime "$installed" -G Ninja -DCMAKE_BUILD_TYPE=Release -DRUNTIME_9X=ON
must_build runtime
expect_in "$built" "the build of a 9x build needing libstdc++" "warning:" "libstdc++-6.dll, which are not part of Windows"
expect_accepted "$work/runtime/demo-installer.exe"
reconfigure runtime -DOPTIONS=STRICT
if build runtime; then fail "the STRICT build of a 9x build needing libstdc++ succeeded"; fi
expect_in "$built" "the STRICT build" "libstdc++-6.dll" "refused under --strict"
[ ! -e "$work/runtime/demo-installer.exe" ] || fail "the refused STRICT build left an installer behind"

# Several configurations in one tree, each with its own installer.
must_configure multi "$installed" -G "Ninja Multi-Config" -DOUTPUT='out/$<CONFIG>/demo-installer.exe' \
  -DOPTIONS="INSTALL_DESTINATION;installers"
for config in Debug Release; do
  must_build multi --config $config
  expect_accepted "$work/multi/out/$config/demo-installer.exe"
  tests=$(ctest --test-dir "$work/multi" -C $config --output-on-failure 2>&1) ||
    { echo "$tests" >&2; fail "the author's tests of the $config configuration failed"; }
done
cmp -s "$work/multi/out/Debug/demo-installer.exe" "$work/multi/out/Release/demo-installer.exe" &&
  fail "the Debug and the Release configuration made the same installer"
cmake --install "$work/multi" --config Debug --prefix "$work/multi-shipped" >/dev/null
cmp "$work/multi/out/Debug/demo-installer.exe" "$work/multi-shipped/installers/demo-installer.exe" ||
  fail "cmake --install --config Debug did not install the Debug installer"

# A build machine the package has no tool for.
if configure elsewhere "$installed" -G Ninja -DPRETEND_HOST_PROCESSOR=aarch64; then
  fail "the package was found on an aarch64 build machine"
fi
expect_in_message "$configured" "configuring on aarch64" "(Linux aarch64) is not supported" "for x86-64 Linux" \
  "prepare-installer built for Linux aarch64"
echo "package: both prefixes, both generators and several configurations as documented"
