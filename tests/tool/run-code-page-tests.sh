#!/usr/bin/env bash
# The tool's --code-page predictions held against the installer itself:
# plug-ins whose names go beyond ASCII, prepared once, run under wine with
# the ANSI code page 1252, 1251 and 932 (LC_ALL). For each, the caption the
# dialog shows, the files the installation writes, or the refusal start-up
# makes, against what the Linux build and the Windows build of the tool say.
#   run-code-page-tests.sh TOOL WIN32_TREE WORK
#
# Both builds must always predict the verdict (accepts, or which refusal).
# The Windows build converts through the system, so all its lines must be
# the installer's. The Linux build must be right on every line it does not
# mark "(not exact: ...)"; a marked line that differs is only reported.
set -euo pipefail
. "$(dirname "$0")/wine-support.sh"
start_wine_test "$0" "$@"
WIN_TOOL=$WIN32_TREE/prepare-installer.exe

variants="accented-name full-width-name cyrillic-product"
for variant in $variants; do
  "$TOOL" --nt "$WIN32_TREE/fixtures/e2e/$variant.dll" --9x "$WIN32_TREE/fixtures/9x/in_demo.dll" \
    -o "$WORK/$variant.exe" "$WIN32_TREE/installer.exe" >/dev/null 2>&1
done

value() { local line; line=$(grep -F -m1 -- "$1: " || true); printf '%s' "${line#"$1: "}"; }
inexact() { case "$1" in *" (not exact: "*) return 0 ;; *) return 1 ;; esac; }
plain() { printf '%s' "${1%% (not exact: *}"; }

# Runs one build of the tool; `locale` matters to the Windows build only.
run_tool() {
  local build=$1 locale=$2; shift 2
  if [ "$build" = linux ]; then "$TOOL" "$@"; else LC_ALL=$locale wine "$WIN_TOOL" "$@"; fi
}

# compare NAME BUILD PREDICTED ACTUAL: exact lines must match; for the Linux
# build a marked line may differ.
compare() {
  local name=$1 build=$2 predicted=$3 actual=$4
  if inexact "$predicted"; then
    if [ "$build" = windows ]; then check "$name (the Windows build is exact)" "$actual" "$predicted"; return; fi
    [ "$(plain "$predicted")" = "$actual" ] || echo "note: $name: the marked guess \"$(plain "$predicted")\" is not the installer's \"$actual\""
    return
  fi
  check "$name" "$actual" "$predicted"
}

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
      check "$case: start-up" "$shown" "$(plain "$verdict")"
      [ "$shown" = accepts ] || continue
      compare "$case: caption" $build "$(value display-title <<<"$report")" "$caption"
      prepared=$(run_tool $build "$locale" --code-page "$codepage" --nt "$WIN32_TREE/fixtures/e2e/$variant.dll" \
        --9x "$WIN32_TREE/fixtures/9x/in_demo.dll" -o "$WORK/again.exe" "$WIN32_TREE/installer.exe" 2>/dev/null | tr -d '\r')
      names="$(value 'Winamp 2/5 on NT' <<<"$prepared")"
      predicted="$(plain "$names") $(plain "$(value 'Winamp 3 on NT' <<<"$prepared")") $(plain "$(value 'XMPlay on NT' <<<"$prepared")")"
      inexact "$names" && predicted="$predicted (not exact: ...)"
      # Files are listed by folder: Winamp/Plugins, Winamp3/Wacs, XMPlay.
      compare "$case: files written" $build "$predicted" "$files"
    done
  done
done
finish
