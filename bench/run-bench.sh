#!/usr/bin/env bash
# The benchmark, in one run: start-up, size, install, memory and the version
# reader of installer.exe against the bare dialog floor (plain, and carrying
# the installer's manifest), NSIS and the system.
#
#   bench/run-bench.sh BUILD_DIR     (BUILD_DIR holds win32/, as ./dev build makes it)
#
# Builds the bench programs in BUILD_DIR/win32, works in BUILD_DIR/bench with a
# fresh wine prefix of its own, prints one markdown table and writes it to
# BUILD_DIR/bench/results.md. ROUNDS (default 30) sets the number of pairs.
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(realpath -m "${1:?usage: bench/run-bench.sh BUILD_DIR}")
WIN32_TREE=$BUILD/win32
OUT=$BUILD/bench
ROUNDS=${ROUNDS:-30}
WARMUP=${WARMUP:-3}

log() { printf '==> %s\n' "$*" >&2; }

# Windows programs cannot show a window without a display.
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi

[ -f "$WIN32_TREE/build.ninja" ] || { echo "no Windows build in $WIN32_TREE: run ./dev build first" >&2; exit 1; }
command -v makensis >/dev/null || { echo "makensis not found (apt-get install nsis)" >&2; exit 1; }

log "building the bench programs"
# A tree configured before bench/ existed picks it up here.
cmake "$WIN32_TREE" >/dev/null
cmake --build "$WIN32_TREE" --target installer prepare-installer demo_plugin_nt demo_plugin_9x bench_programs >/dev/null

rm -rf "$OUT"
mkdir -p "$OUT"
export WINEPREFIX=$OUT/prefix WINEARCH=win32 WINEDEBUG=-all
trap 'wineserver -k 2>/dev/null || true' EXIT

# A fresh prefix: no crash debugger, every program in a virtual desktop
# (on a bare X server every closed window costs about two seconds).
log "fresh wine prefix: $WINEPREFIX"
"$ROOT/dev" prefix "$WINEPREFIX"
DRIVE=$WINEPREFIX/drive_c
# The players as a user has them: installed, registered, found by the installer.
"$ROOT/tests/demo/sample-players.sh" "$WINEPREFIX"
# One wine server for the whole run, so that no sample pays for its start.
wineserver -p

# Everything runs from the wine drive.
BIN=$DRIVE/bench
mkdir -p "$BIN/fixtures/nt" "$BIN/fixtures/9x"
cp "$WIN32_TREE/bench/"{floor,floor-manifest,prober,engine,payload}.exe "$BIN/"
cp "$WIN32_TREE/prepare-installer.exe" "$BIN/"
cp "$WIN32_TREE/installer.exe" "$BIN/installer-unprepared.exe"
cp "$WIN32_TREE/fixtures/nt/in_demo.dll" "$BIN/fixtures/nt/"
cp "$WIN32_TREE/fixtures/9x/in_demo.dll" "$BIN/fixtures/9x/"

log "payload and prepared installer"
wine 'C:\bench\payload.exe' 'C:\bench\in_bench.dll'
# Prepared the way a plug-in author does it, by the Windows build of the tool.
wine 'C:\bench\prepare-installer.exe' --nt 'C:\bench\fixtures\nt\in_demo.dll' \
  --9x 'C:\bench\fixtures\9x\in_demo.dll' -o 'C:\bench\installer.exe' 'C:\bench\installer-unprepared.exe' \
  | tr -d '\r' >"$OUT/prepare.txt"

log "NSIS installers (makensis $(makensis -VERSION))"
makensis -V1 -DPAYLOAD="$BIN/in_bench.dll" -DOUTFILE="$BIN/nsis-default.exe" "$ROOT/bench/nsis/plugin.nsi"
makensis -V1 -DUNCOMPRESSED -DPAYLOAD="$BIN/in_bench.dll" -DOUTFILE="$BIN/nsis-none.exe" "$ROOT/bench/nsis/plugin.nsi"

{
  echo "size installer $(stat -c %s "$BIN/installer.exe")"
  echo "size floor $(stat -c %s "$BIN/floor.exe")"
  echo "size floor-manifest $(stat -c %s "$BIN/floor-manifest.exe")"
  echo "size nsis-default $(stat -c %s "$BIN/nsis-default.exe")"
  echo "size nsis-none $(stat -c %s "$BIN/nsis-none.exe")"
  echo "size payload $(stat -c %s "$BIN/in_bench.dll")"
} >"$OUT/sizes.txt"

log "start-up and memory: $ROUNDS rounds after $WARMUP warm-up rounds"
wine 'C:\bench\prober.exe' "$ROUNDS" "$WARMUP" \
  'floor=C:\bench\floor.exe' 'floor-manifest=C:\bench\floor-manifest.exe' 'installer=C:\bench\installer.exe' \
  'nsis-default=C:\bench\nsis-default.exe' 'nsis-none=C:\bench\nsis-none.exe' | tr -d '\r' >"$OUT/startup.txt"

log "install: engine against CopyFileA"
wine 'C:\bench\engine.exe' install "$ROUNDS" "$WARMUP" 'C:\bench\in_bench.dll' 'C:\bench-install' \
  | tr -d '\r' >"$OUT/install.txt"

log "version reader against the version API"
wine 'C:\bench\engine.exe' reader "$ROUNDS" "$WARMUP" 200 \
  'C:\bench\fixtures\nt\in_demo.dll' 'C:\bench\fixtures\9x\in_demo.dll' | tr -d '\r' >"$OUT/reader.txt"

MACHINE="$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//'), $(nproc) CPUs; $(uname -sr); $(wine --version)"
python3 "$ROOT/bench/report.py" "$OUT" "$MACHINE" | tee "$OUT/results.md"
log "written to $OUT/results.md"
