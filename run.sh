#!/usr/bin/env bash
# The main job. With no arguments: the desktop dialog on the current display.
# With arguments: the command-line tool, e.g. ./run.sh report.pdf -l M -s 4
# It builds in the project's folder but runs the program in the folder it was
# called from, so that relative paths mean what the caller typed.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/install-deps.sh"
(cd "$root" && cmake --preset default >/dev/null)
if [ $# -eq 0 ]; then
  (cd "$root" && cmake --build --preset default --target vantrel >/dev/null)
  exec "$root/build/bin/vantrel"
fi
(cd "$root" && cmake --build --preset default --target vantrel-cli >/dev/null)
exec "$root/build/bin/vantrel-cli" "$@"
