#!/usr/bin/env bash
# The code-page tables in the tree are what the system's own functions give:
# written again by the generator under wine, then compared byte for byte.
#   check-code-page-tables.sh GENERATOR.exe TABLES WORK
set -euo pipefail
generator=$1 tables=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
path=$(realpath "$work")
wine "$generator" "Z:${path//\//\\}"
diff -r "$tables" "$work" && echo "the tables of $(ls "$work" | wc -l) code pages are the system's"
