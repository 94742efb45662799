#!/usr/bin/env bash
# The code-page tables in the tree are what the system's own functions give:
# written again by the generator under wine, once in a locale of each ANSI
# code page (tools/code-pages/generate-tables.sh), then compared byte for byte.
#   check-code-page-tables.sh GENERATOR.exe TABLES WORK
set -euo pipefail
generator=$1 tables=$2 work=$3
rm -rf "$work"
"$(dirname "$0")/../../tools/code-pages/generate-tables.sh" "$generator" "$work"
diff -r "$tables" "$work" && echo "the tables of $(ls "$work"/*-case.inc | wc -l) code pages are the system's"
