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

locale_of() {
  local pair
  for pair in $CODE_PAGE_LOCALES; do
    if [ "${pair%%:*}" = "$1" ]; then echo "${pair##*:}.UTF-8"; fi
  done
}


while read -r variant codepage expected base; do
  [ -n "$variant" ] || continue
  locale=$(locale_of "$codepage") case=$variant/$codepage
  installer=$WORK/$variant.exe dll=$WIN32_TREE/fixtures/e2e/$variant.dll
  [ -f "$installer" ] || "$FILL_SLOTS" "$dll" "$NT9X" "$WIN32_TREE/installer.exe" "$installer"
  clear_players
  check "$case: the installer" "$expected" "$(installer_verdict "$locale" "$codepage" "$installer")"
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
    names=$(reported_player_files "$prepared")
    check "$case/$build: the files written" "$(sort <<<"$names")" "$written"
  done
done <<<"$CASES"
finish
