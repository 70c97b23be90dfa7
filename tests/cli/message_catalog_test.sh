#!/usr/bin/env bash
# Every message the code marks for the catalog has its Japanese in po/ja.po,
# and the catalog compiles without a fault (formats matching their msgids):
#   message_catalog_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cd "$source_dir"
# The folders whose messages the command-line tool shows.
mapfile -t sources < <(git ls-files -- 'app/*.cpp' 'app/*.h' 'cli/*.cpp' 'cli/*.h' 'platform/*.cpp' \
  'platform/*.h' 'restore/*.cpp' 'restore/*.h' 'output/*.cpp' 'output/*.h' 2>/dev/null ||
  find app cli platform restore output -name '*.cpp' -o -name '*.h')
[ ${#sources[@]} -gt 0 ] || { echo "FAIL: no sources found" >&2; exit 1; }
xgettext --language=C++ --from-code=UTF-8 --add-comments --sort-by-file \
  --keyword=Translated --keyword=TranslatedPlural:1,2 --keyword=MarkedForTranslation \
  --output="$work/vantrel-cli.pot" "${sources[@]}"
# msgcmp fails for a message the catalog lacks or leaves untranslated.
msgcmp po/ja.po "$work/vantrel-cli.pot"
msgfmt --check --output-file=/dev/null po/ja.po
# The catalog the programs use is the one compiled from it.
[ -f "$build_dir/bin/locale/ja/LC_MESSAGES/vantrel-cli.mo" ] ||
  { echo "FAIL: the built catalog is missing" >&2; exit 1; }
