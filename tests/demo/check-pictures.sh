#!/usr/bin/env bash
# The README's pictures are the program's: the demo is run as ./dev demo
# runs it (the sample plug-in, the sample players, headless), and what it
# draws must be docs/dialog.png and docs/success.png pixel for pixel.
#   check-pictures.sh TOOL WIN32_TREE WORK
# After a change that is meant to alter the dialog's looks, copy WORK's
# pictures into docs/ (the failure says which).
set -euo pipefail
tool=$1 tree=$2 work=$3
root=$(cd "$(dirname "$0")/../.." && pwd)
rm -rf "$work"
mkdir -p "$work"
"$tool" --nt "$tree/fixtures/nt/in_demo.dll" --9x "$tree/fixtures/9x/in_demo.dll" -o "$work/installer.exe" \
  "$tree/installer.exe" >/dev/null
env -u DISPLAY DEMO_PREFIX="$work/prefix" INSTALLER_BUILD_DIR="$(dirname "$tree")" \
  "$root/tests/demo/run-demo.sh" "$work/installer.exe"
status=0
for picture in dialog success; do
  if differing=$(compare -metric AE "$work/$picture.png" "$root/docs/$picture.png" null: 2>&1); then
    echo "ok: $picture.png is the program's"
  else
    echo "FAILED: the demo draws $picture.png otherwise than docs/$picture.png ($differing pixels differ):" \
         "cp $work/$picture.png $root/docs/"
    status=1
  fi
done
exit $status
