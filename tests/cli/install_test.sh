#!/usr/bin/env bash
# The tool as it is installed and documented, one case per call:
#   install_test.sh CASE SOURCE_DIR BUILD_DIR
# man         the manual pages render without a warning, name every option and carry
#             the version --version prints
# completion  bash completion offers every option and the values of -t and -l
# moved       an installed tree moved to another folder still packs, verifies and restores
# run-sh      run.sh runs the tool in the caller's folder, with the caller's arguments
set -euo pipefail
case_name=$1
source_dir=$2
build_dir=$3
cli=$build_dir/bin/vantrel-cli
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Every long option the help text lists.
help_options() {
  "$cli" --help | grep -o -- '--[a-z][a-z-]*' | sort -u
}

case $case_name in
man)
  # The pages as the build fills them in from their templates (man/NAME.1.in).
  pages=$build_dir/man
  for page in "$pages"/*.1; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$page: $warnings"
  done
  # The Japanese pages, as man shows them under a Japanese locale.
  for page in "$pages"/ja/*.1; do
    warnings=$(LC_ALL=ja_JP.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$page: $warnings"
  done
  japanese=$(LC_ALL=ja_JP.UTF-8 MANWIDTH=200 man -l "$pages/ja/vantrel-cli.1" 2>/dev/null)
  for option in $(help_options); do
    grep -q -- "$option" <<<"$japanese" || fail "ja/vantrel-cli.1 does not explain $option"
  done
  text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$pages/vantrel-cli.1" 2>/dev/null)
  for option in $(help_options); do
    grep -q -- "$option" <<<"$text" || fail "vantrel-cli.1 does not explain $option"
  done
  for status in $("$cli" --help | sed -n '/^終了コード/,/^$/p' | awk 'NR > 1 && NF { print $1 }'); do
    grep -qE "^ +$status( |$)" <<<"$text" || fail "vantrel-cli.1 lacks exit status $status"
  done
  version=$("$cli" --version | awk '{ print $2; exit }')
  for page in "$pages"/*.1 "$pages"/ja/*.1; do
    head -n 1 "$page" | grep -qF "\"Vantrel $version\"" || fail "$page: not version $version"
  done
  ;;
completion)
  complete_words() {
    bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _vantrel_cli
             printf "%s\n" "${COMPREPLY[@]}"' _ "$source_dir/cli/vantrel-cli.bash" "$@"
  }
  offered=$(complete_words vantrel-cli -- | sort -u)
  missing=$(comm -23 <(help_options) <(echo "$offered"))
  [ -z "$missing" ] || fail "completion does not offer: $missing"
  [ "$(complete_words vantrel-cli in.txt -t '' | xargs)" = "bmp png svg utf8 ansi" ] || fail "-t values"
  [ "$(complete_words vantrel-cli in.txt --type = P | xargs)" = "PNG" ] || fail "-t values in upper case"
  [ "$(complete_words vantrel-cli in.txt -t s | xargs)" = "svg" ] || fail "-t values in lower case"
  [ "$(complete_words vantrel-cli --level = '' | xargs)" = "L M Q H" ] || fail "--level= values"
  [ "$(complete_words vantrel-cli --ma | xargs)" = "--margin --mask --max-version" ] || fail "--ma"
  touch "$work/notes file.txt"
  [ "$(cd "$work" && complete_words vantrel-cli -o not)" = "notes file.txt" ] || fail "file names"
  ;;
moved)
  cmake --install "$build_dir" --prefix "$work/first" >/dev/null
  mv "$work/first" "$work/moved"
  prefix=$work/moved
  [ -f "$prefix/share/man/man1/vantrel-cli.1.gz" ] || fail "no man page installed"
  [ -f "$prefix/share/bash-completion/completions/vantrel-cli" ] || fail "no completion installed"
  mkdir "$work/data"
  cd "$work/data"
  head -c 1500 /dev/urandom >notes.bin
  "$prefix/bin/vantrel-cli" notes.bin --lha --verify -o notes.png >/dev/null ||
    fail "--lha --verify from the moved prefix exited with $?"
  mv notes.bin original.bin
  "$prefix/bin/vantrel-cli" -d notes.png >/dev/null || fail "restore exited with $?"
  cmp -s notes.bin original.bin || fail "the restored file differs"
  ;;
run-sh)
  # A copy of run.sh in a project folder whose build steps are stand-ins: the
  # "tool" reports the folder it runs in and the arguments it got.
  project=$work/project
  mkdir -p "$project/scripts" "$project/build/bin" "$work/stubs" "$work/caller"
  cp "$source_dir/run.sh" "$project/"
  printf '#!/bin/sh\nexit 0\n' >"$project/scripts/install-deps.sh"
  printf '#!/bin/sh\nexit 0\n' >"$work/stubs/cmake"
  printf '#!/bin/sh\npwd\nprintf "[%%s]\\n" "$@"\n' >"$project/build/bin/vantrel-cli"
  chmod +x "$project/scripts/install-deps.sh" "$work/stubs/cmake" "$project/build/bin/vantrel-cli"
  got=$(cd "$work/caller" && PATH=$work/stubs:$PATH ../project/run.sh "my notes.txt" -o out.bmp)
  expected=$(printf '%s\n' "$work/caller" "[my notes.txt]" "[-o]" "[out.bmp]")
  [ "$got" = "$expected" ] || fail "run.sh ran: $got"
  ;;
*)
  fail "unknown case $case_name"
  ;;
esac
echo "ok: $case_name"
