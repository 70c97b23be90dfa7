#!/usr/bin/env bash
# Fails, naming the files, where a C or C++ source of ours (tracked, or new and
# not ignored) is not as clang-format makes it with the root's .clang-format.
# `clang-format -i FILE` formats a file in place.
set -euo pipefail
cd "$(dirname "$0")/.."

files=()
while IFS= read -r -d '' file; do
  [ -f "$file" ] && files+=("$file")  # not a file removed but not yet committed
done < <(git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h' '*.c')
if [ "${#files[@]}" -eq 0 ]; then
  exit 0
fi
if ! report=$(clang-format --dry-run -Werror "${files[@]}" 2>&1); then
  printf "%s\n" "$report" | head -n 40 >&2 || true  # the first places, then every file
  echo "not formatted (clang-format -i FILE):" >&2
  printf "%s\n" "$report" | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*/  \1/p' | sort -u >&2
  exit 1
fi
