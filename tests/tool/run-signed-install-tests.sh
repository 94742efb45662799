#!/usr/bin/env bash
# Prepare, then sign (osslsigncode, a certificate made now and thrown away):
# the signed installer verifies, starts and installs through its dialog.
#   run-signed-install-tests.sh TOOL WIN32_TREE WORK
set -euo pipefail
. "$(dirname "$0")/wine-support.sh"
start_wine_test "$0" "$@"

openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Throw-away test signer" \
  -addext extendedKeyUsage=codeSigning -keyout "$WORK/key.pem" -out "$WORK/cert.pem" >/dev/null 2>&1
"$TOOL" --nt "$WIN32_TREE/fixtures/nt/in_demo.dll" --9x "$WIN32_TREE/fixtures/9x/in_demo.dll" \
  -o "$WORK/prepared.exe" "$WIN32_TREE/installer.exe" >/dev/null
osslsigncode sign -certs "$WORK/cert.pem" -key "$WORK/key.pem" -n "Demo Plugin" \
  -in "$WORK/prepared.exe" -out "$WORK/signed.exe" >/dev/null
rm -f "$WORK/key.pem"
verdict=$(osslsigncode verify -CAfile "$WORK/cert.pem" -in "$WORK/signed.exe" 2>&1 | grep -c '^Signature verification: ok$' || true)
check "osslsigncode verify" 1 "$verdict"
check "--inspect signature" "signature: present" "$("$TOOL" --inspect "$WORK/signed.exe" | grep '^signature:')"

clear_players
drive_install en_US.UTF-8 "$WORK/signed.exe"
check "the dialog's caption" "caption: Demo Plugin v1.23" "$(grep '^caption:' "$WORK/run.out" || cat "$WORK/run.out")"
check "the installation" "message: Success | Installation successful!" "$(grep '^message:' "$WORK/run.out" || true)"
check "files written" "Winamp/Plugins/in_demo.dll Winamp3/Wacs/cnv_demo.wac XMPlay/xmp-demo.dll" "$(player_files | xargs)"
check "the NT build written" same "$(cmp -s "$PLAYERS/Winamp/Plugins/in_demo.dll" "$WIN32_TREE/fixtures/nt/in_demo.dll" && echo same)"
finish
