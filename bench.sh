#!/usr/bin/env bash
# Builds the release tree (build/) and runs the benchmark binary: Vantrel's encoder against
# libqrencode and qrcodegen, the BMP writer against a plain write, the archiver module against
# zlib. Arguments go to the binary (Google Benchmark flags, e.g. --benchmark_filter=W3).
# The closing table is the one the README's "Performance" section shows.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh

cmake --preset default -DVANTREL_BUILD_BENCH=ON >/dev/null
cmake --build --preset default --target vantrel_bench -j "$(nproc)"

echo "== $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
exec build/bin/vantrel_bench "$@"
