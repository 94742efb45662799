#!/usr/bin/env bash
# Writes every table of tools/code-pages/tables into FOLDER: the generator
# run under wine once for each ANSI code page, in a locale whose ANSI code
# page it is (wine's follows LC_ALL), since a code page's letter case can
# only be asked of a system that runs it. Each run writes the conversion
# tables of all of them again; they do not depend on the locale.
#   generate-tables.sh GENERATOR.exe FOLDER
# To regenerate the tree's: generate-tables.sh build/win32/generate-code-page-tables.exe tools/code-pages/tables
# (./dev setup makes the locales; WINEPREFIX as for any wine program).
set -euo pipefail
. "$(dirname "$0")/code-page-locales.sh"
generator=$1 folder=$2
mkdir -p "$folder"
path=$(realpath "$folder")
for pair in $CODE_PAGE_LOCALES; do
  codepage=${pair%%:*} locale=${pair##*:}.UTF-8
  if ! locale -a 2>/dev/null | grep -qix "${locale%.UTF-8}.utf8"; then
    echo "generate-tables.sh: the locale $locale is missing (./dev setup makes it)" >&2
    exit 1
  fi
  rm -f "$folder/cp$codepage-case.inc"
  LC_ALL=$locale wine "$generator" "Z:${path//\//\\}"
  # Written only when the system's code page was the one asked for.
  if [ ! -f "$folder/cp$codepage-case.inc" ]; then
    echo "generate-tables.sh: under $locale wine did not run code page $codepage" >&2
    exit 1
  fi
done
