#!/usr/bin/env bash
# Names whose fate rests on the code page's letter case, which is not
# Unicode's, against the installer itself under wine in a locale of each code
# page: the installer's verdict, and for an accepted name the files it
# writes, must be what both builds of the tool say, the Windows build run
# both on a system of that code page (its own functions) and on one of
# another (by the tables). Each plug-in goes into an
# installer copy without the tool (fill-slots), so that the installer is
# tried on what the tool refuses too.
#   run-letter-case-tests.sh TOOL WIN32_TREE WORK FILL_SLOTS
set -euo pipefail
. "$(dirname "$0")/wine-support.sh"
. "$SOURCE_ROOT/tools/code-pages/code-page-locales.sh"
start_wine_test "$0" "$@"
FILL_SLOTS=$4
WIN_TOOL=$WIN32_TREE/prepare-installer.exe
NT9X=$WIN32_TREE/fixtures/9x/in_demo.dll

# Variant, code page, the installer's verdict (A accepts, R refuses
# "Original filename failed") and, when it accepts, the base name.
CASES="
case-dotted-i           1254 A dİzİ
case-dotted-i           1252 A dizi
case-dotted-i-prefix    1254 R -
case-dotted-i-prefix    1252 A demo
case-roman-one          950  R -
case-roman-one          936  A ⅰdemo
case-sound-mark-suffix  932  A demo
case-sound-mark-suffix  1252 R -
case-ohm                949  A Ωdemo
"

value() { local line; line=$(grep -F -m1 -- "$1: " || true); printf '%s' "${line#"$1: "}"; }

locale_of() {
  local pair
  for pair in $CODE_PAGE_LOCALES; do
    if [ "${pair%%:*}" = "$1" ]; then echo "${pair##*:}.UTF-8"; fi
  done
}

# run_tool BUILD LOCALE ARGS...: the tool's output and its exit code on the
# last line; "windows-elsewhere" is the Windows build on a system of another
# code page than LOCALE's.
run_tool() {
  local build=$1 locale=$2 status=0; shift 2
  if [ "$build" = windows-elsewhere ]; then
    if [ "$locale" = en_US.UTF-8 ]; then locale=ja_JP.UTF-8; else locale=en_US.UTF-8; fi
  fi
  if [ "$build" = linux ]; then "$TOOL" "$@" 2>&1 || status=$?
  else LC_ALL=$locale wine "$WIN_TOOL" "$@" 2>&1 | tr -d '\r' || status=$?; fi
  echo "exit $status"
}

while read -r variant codepage expected base; do
  [ -n "$variant" ] || continue
  locale=$(locale_of "$codepage") case=$variant/$codepage
  installer=$WORK/$variant.exe dll=$WIN32_TREE/fixtures/e2e/$variant.dll
  [ -f "$installer" ] || "$FILL_SLOTS" "$dll" "$NT9X" "$WIN32_TREE/installer.exe" "$installer"
  clear_players
  drive_install "$locale" "$installer"
  shown=$(iconv -f "CP$codepage" -t UTF-8 <"$WORK/run.out" | tr -d '\r')
  if grep -q '^message: Success' <<<"$shown"; then verdict=A
  elif grep -q 'Original filename failed' <<<"$shown"; then verdict=R
  else verdict="? ($(head -c 200 <<<"$shown"))"; fi
  check "$case: the installer" "$expected" "$verdict"
  written=$(player_files)
  [ "$expected" = A ] || check "$case: nothing written" "" "$written"

  for build in linux windows windows-elsewhere; do
    report=$(run_tool $build "$locale" --code-page "$codepage" --inspect "$installer")
    [ "$expected" = A ] && want="accepts" || want="refuses: Original filename failed"
    check "$case/$build: --inspect" "$want" "$(value start-up <<<"$report")"
    [ "$expected" = A ] || continue
    check "$case/$build: base name" "$base" "$(value base-name <<<"$report")"
    prepared=$(run_tool $build "$locale" --code-page "$codepage" --nt "$dll" --9x "$NT9X" \
      -o "$WORK/out-$build.exe" "$WIN32_TREE/installer.exe")
    rm -f "$WORK/out-$build.exe"
    names="Winamp/Plugins/$(value 'Winamp 2/5 on NT' <<<"$prepared")
Winamp3/Wacs/$(value 'Winamp 3 on NT' <<<"$prepared")
XMPlay/$(value 'XMPlay on NT' <<<"$prepared")"
    check "$case/$build: the files written" "$(sort <<<"$names")" "$written"
  done
done <<<"$CASES"
finish
