#!/usr/bin/env bash
# The main job. With no arguments: the desktop dialog on the current display.
# With arguments: the command-line tool, e.g. ./run.sh report.pdf -l M -s 4
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake --preset default >/dev/null
if [ $# -eq 0 ]; then
  cmake --build --preset default --target vantrel >/dev/null
  exec build/bin/vantrel
fi
cmake --build --preset default --target vantrel-cli >/dev/null
exec build/bin/vantrel-cli "$@"
