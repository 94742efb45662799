#!/usr/bin/env bash
# The tool's --code-page predictions held against the installer itself:
# plug-ins whose names go beyond ASCII, prepared once, run under wine with
# the ANSI code page 1252, 1251 and 932 (LC_ALL). For each, the caption the
# dialog shows, the files the installation writes, or the refusal start-up
# makes, against what the Linux build and the Windows build of the tool say.
#   run-code-page-tests.sh TOOL WIN32_TREE WORK
#
# Both builds predict every code page exactly: every line of each, the
# verdict (accepts, or which refusal), the caption and the files, must be the
# installer's.
set -euo pipefail
. "$(dirname "$0")/wine-support.sh"
start_wine_test "$0" "$@"

variants="accented-name full-width-name cyrillic-product"
for variant in $variants; do
  "$TOOL" --nt "$WIN32_TREE/fixtures/e2e/$variant.dll" --9x "$WIN32_TREE/fixtures/9x/in_demo.dll" \
    -o "$WORK/$variant.exe" "$WIN32_TREE/installer.exe" >/dev/null 2>&1
done

for pair in en_US:1252 ru_RU:1251 ja_JP:932; do
  locale=${pair%%:*}.UTF-8 codepage=${pair##*:}
  for variant in $variants; do
    installer=$WORK/$variant.exe
    clear_players
    drive_install "$locale" "$installer"
    out=$(iconv -f "CP$codepage" -t UTF-8 <"$WORK/run.out" | tr -d '\r')
    if grep -q '^message: Success' <<<"$out"; then
      shown="accepts"
      caption=$(value caption <<<"$out")
      files=$(player_files | sed 's|.*/||' | xargs)
    else
      refusal=$(sed -n "s/.*the first window is not the installer's dialog: \"[^\"]*\" //p" <<<"$out")
      shown="refuses: $refusal"
    fi
    for build in linux windows; do
      case=$variant/$codepage/$build
      report=$(run_tool $build "$locale" --code-page "$codepage" --inspect "$installer" 2>/dev/null | tr -d '\r')
      verdict=$(value start-up <<<"$report")
      check "$case: start-up" "$shown" "$verdict"
      [ "$shown" = accepts ] || continue
      check "$case: caption" "$caption" "$(value display-title <<<"$report")"
      prepared=$(run_tool $build "$locale" --code-page "$codepage" --nt "$WIN32_TREE/fixtures/e2e/$variant.dll" \
        --9x "$WIN32_TREE/fixtures/9x/in_demo.dll" -o "$WORK/again.exe" "$WIN32_TREE/installer.exe" 2>/dev/null | tr -d '\r')
      predicted="$(value 'Winamp 2/5 on NT' <<<"$prepared") $(value 'Winamp 3 on NT' <<<"$prepared") $(value 'XMPlay on NT' <<<"$prepared")"
      # Files are listed by folder: Winamp/Plugins, Winamp3/Wacs, XMPlay.
      check "$case: files written" "$files" "$predicted"
    done
  done
done
finish
