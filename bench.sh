#!/usr/bin/env bash
# Builds the release tree and runs the benchmark binary: Vantrel's encoder against libqrencode
# and qrcodegen, the BMP writer against a plain write, the archiver module against zlib, all in
# one run with the repetitions interleaved at random. Arguments go to the binary (Google
# Benchmark flags, e.g. --benchmark_filter=W3). The closing table is the one the README's
# "Performance" section shows.
#
# BENCH_BUILD_DIR picks another build folder (default build/, the release preset's).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh

dir=${BENCH_BUILD_DIR:-build}
if [ "$dir" = build ]; then
  cmake --preset default -DVANTREL_BUILD_BENCH=ON >/dev/null
else
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTREL_BUILD_BENCH=ON >/dev/null
fi
cmake --build "$dir" --target vantrel_bench vantrel-cli -j "$(nproc)"

echo "== $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
# One processor for the whole run, so that no measurement pays for a move between caches.
pin=()
if command -v taskset >/dev/null; then
  pin=(taskset -c "$(($(nproc) - 1))")
fi
"${pin[@]}" "$dir/bin/vantrel_bench" "$@"

# The whole process for W3 at module size 3: the command-line tool against qrencode at its
# default size 3, both in one hyperfine run.
if [ $# -eq 0 ] && command -v hyperfine >/dev/null && command -v qrencode >/dev/null; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  "$dir/bin/vantrel_bench" --write-w3="$work/w3.bin"
  cli=$(realpath "$dir/bin/vantrel-cli")
  (cd "$work" && hyperfine -N --warmup 20 --min-runs 200 \
    "$cli -s 3 -o out.bmp w3.bin" "qrencode -8 -r w3.bin -o out.png")
fi
