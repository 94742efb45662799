#!/usr/bin/env bash
# Puts three sample players into C:\Players of a wine prefix and records
# them in its registry the way the players record themselves.
#   tests/demo/sample-players.sh PREFIX
set -euo pipefail
prefix=$(realpath "${1:?usage: sample-players.sh PREFIX}")
export WINEPREFIX=$prefix WINEARCH=${INSTALLER_WINEARCH:-win32} WINEDEBUG=-all

players=$prefix/drive_c/Players
mkdir -p "$players/Winamp/Plugins" "$players/Winamp3/Wacs" "$players/XMPlay"
for exe in Winamp/winamp.exe Winamp/uninstall.exe Winamp3/studio.exe Winamp3/uninstall.exe XMPlay/xmplay.exe; do
  : >"$players/$exe"
done
cat >"$prefix/demo-players.reg" <<'REG'
REGEDIT4

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Uninstall\Winamp]
"UninstallString"="\"C:\\Players\\Winamp\\uninstall.exe\""

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Uninstall\Winamp3]
"UninstallString"="\"C:\\Players\\Winamp3\\uninstall.exe\""

[HKEY_LOCAL_MACHINE\Software\Classes\XMPlay\DefaultIcon]
@="C:\\Players\\XMPlay\\xmplay.exe,1"
REG
# Written by a 32-bit program, as the players' own installers write them: on
# a 64-bit system that is the 32-bit view of the registry, the one the
# installer reads.
regedit=regedit
if [ -d "$prefix/drive_c/windows/syswow64" ]; then regedit='C:\windows\syswow64\regedit.exe'; fi
wine "$regedit" /S "$prefix/demo-players.reg"
wineserver -w
