#!/usr/bin/env bash
# Runs the whole end-to-end suite under wine's per-program Windows versions
# and under several ANSI code pages, and after each suite one installation
# of the sample plug-in through the dialog, and prints a table of results.
#
#   tests/compat/run-matrix.sh BUILD_DIR [ROW ...]
#
# A row is VERSION:CODEPAGE, for example win98:1252 or win10:932; a VERSION
# ending in -64 (win10-64:1252) runs in a 64-bit prefix, where the installer
# runs under WOW64 as on 64-bit Windows (the players' keys in the 32-bit view
# of the registry, Program Files (x86), SysWOW64 as the system folder).
# Without rows the full matrix runs; --ci runs the rows CI runs. The Windows
# 95 refusal is checked in every run. The table is also written to
# BUILD_DIR/matrix.md, and a screenshot of each row's open dialog to
# BUILD_DIR/matrix/VERSION-CODEPAGE.png.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=$(realpath -m "${1:?usage: run-matrix.sh BUILD_DIR [--ci | ROW ...]}")
shift
WIN32_TREE=$BUILD/win32
HOST_TREE=$BUILD/host

FULL=(win98:1252 winme:1252 nt40:1252 win2k:1252 winxp:1252 win7:1252 win10:1252 win10:1251 win10:932 win10-64:1252)
CI=(win98:1252 winxp:1252 win10:1252 win10:932 win10-64:1252)
if [ $# -eq 0 ]; then rows=("${FULL[@]}"); elif [ "$1" = --ci ]; then rows=("${CI[@]}"); else rows=("$@"); fi

# Windows programs need a display.
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$BUILD" "${rows[@]}"
fi

locale_of() {
  case $1 in
    1252) echo en_US.UTF-8 ;;
    1251) echo ru_RU.UTF-8 ;;
    932) echo ja_JP.UTF-8 ;;
    *) echo "unknown code page $1" >&2; return 1 ;;
  esac
}

work=$BUILD/matrix
mkdir -p "$work"
installer=$work/installer.exe
"$HOST_TREE/prepare-installer" --nt "$WIN32_TREE/fixtures/nt/in_demo.dll" --9x "$WIN32_TREE/fixtures/9x/in_demo.dll" \
  -o "$installer" "$WIN32_TREE/installer.exe" >/dev/null
driver=$WIN32_TREE/installer-driver.exe

# Which build a written file holds.
build_of() {
  if cmp -s "$1" "$WIN32_TREE/fixtures/nt/in_demo.dll"; then echo NT
  elif cmp -s "$1" "$WIN32_TREE/fixtures/9x/in_demo.dll"; then echo 9x
  else echo "other"; fi
}

set_version() {  # version for installer.exe in the current prefix
  wine reg add 'HKCU\Software\Wine\AppDefaults\installer.exe' /v Version /d "$1" /f >/dev/null 2>&1
}

table=$work/matrix.md
printf '| Windows | code page | end-to-end suite | installation through the dialog | files written | build in them |\n|---|---|---|---|---|---|\n' >"$table"
status=0
for row in "${rows[@]}"; do
  version=${row%%:*} codepage=${row##*:}
  name=$version-$codepage label=$version
  if [[ $version == *-64 ]]; then
    version=${version%-64} label="$version (64-bit)"
    export INSTALLER_WINEARCH=win64
  else
    export INSTALLER_WINEARCH=win32
  fi
  prefix=$work/prefix-$name row_status=$status status=0
  echo "==> $label, code page $codepage" >&2
  # ctest's session makes the prefix fresh; the installation below uses it too.
  export INSTALLER_TEST_PREFIX=$prefix WINEPREFIX=$prefix WINEARCH=$INSTALLER_WINEARCH WINEDEBUG=-all
  export LC_ALL=$(locale_of "$codepage") INSTALLER_E2E_WINDOWS=$version

  suite_log=$work/e2e-$name.log
  if ctest --test-dir "$WIN32_TREE" -R '^e2e\.' -j1 --output-on-failure >"$suite_log" 2>&1; then
    suite="passed ($(grep -oE 'out of [0-9]+' "$suite_log" | grep -oE '[0-9]+') entries)"
  else
    suite="**failed**: $(grep -oE '[0-9]+ tests failed out of [0-9]+' "$suite_log" || echo 'see log')"
    status=1
  fi

  "$ROOT/tests/demo/sample-players.sh" "$prefix"
  set_version "$version"
  demo_log=$work/demo-$name.log
  if wine "$driver" demo "$(winepath -w "$installer")" "$(winepath -w "$work")" >"$demo_log" 2>&1 &&
     grep -q '^exit: 0' "$demo_log"; then
    demo=done
  else
    demo="**failed**"
    status=1
  fi
  names=() builds=()
  for dir in Winamp/Plugins Winamp3/Wacs XMPlay; do
    for file in "$prefix/drive_c/Players/$dir"/*; do
      case $(basename "$file") in *.exe) continue ;; esac
      [ -f "$file" ] || continue
      names+=("$(basename "$file")")
      builds+=("$(build_of "$file")")
    done
  done
  expected_build=NT
  case $version in win98|winme) expected_build=9x ;; esac
  for b in "${builds[@]}"; do [ "$b" = "$expected_build" ] || { status=1; demo="$demo, **wrong build**"; break; }; done
  [ ${#names[@]} -eq 3 ] || { status=1; demo="$demo, **${#names[@]} files**"; }
  # The open dialog as this row shows it, for a look by eye.
  if [ -f "$work/dialog.bmp" ]; then
    convert "$work/dialog.bmp" "$work/$name.png"
  else
    demo="$demo, **no screenshot**"
    status=1
  fi
  rm -f "$work"/*.bmp
  wineserver -k 2>/dev/null || true
  printf '| %s | %s | %s | %s | %s | %s |\n' "$label" "$codepage" "$suite" "$demo" "${names[*]}" \
    "$(printf '%s\n' "${builds[@]}" | sort -u | tr '\n' ' ')" >>"$table"
  # A prefix is over half a gigabyte: keep only those of failed rows, to look into.
  [ $status -eq 0 ] && rm -rf "$prefix"
  [ $row_status -eq 0 ] || status=$row_status
done

# Windows 95: one refusal box, whatever else is right.
prefix=$work/prefix-win95
unset INSTALLER_E2E_WINDOWS INSTALLER_TEST_PREFIX INSTALLER_WINEARCH
export WINEPREFIX=$prefix WINEARCH=win32 LC_ALL=en_US.UTF-8
"$ROOT/dev" prefix "$prefix"
observe=$(wine "$driver" observe --version win95 "$(winepath -w "$installer")" 2>&1 || true)
wineserver -k 2>/dev/null || true
if grep -q '^text: Unable to install - incorrect OS version detected.\\n\\nThis plugin requires Windows 98, Windows NT 4, or higher.$' <<<"$observe" &&
   grep -q '^window: message-box' <<<"$observe"; then
  win95="refused with the OS-version message, as it must"
  rm -rf "$prefix"
else
  win95="**not refused as expected**"
  status=1
  echo "$observe" >&2
fi
printf '| win95 | 1252 | — | %s | — | — |\n' "$win95" >>"$table"

cat "$table"
exit $status
