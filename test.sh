#!/usr/bin/env bash
# Checks the formatting and, with clang-tidy, the naming rule and the fault checks, then builds and
# runs every test: the release build,
# the same suite under AddressSanitizer and UndefinedBehaviorSanitizer, and the
# fuzz targets.
# Set VANTREL_FUZZ_SECONDS to change how long each fuzz target runs (0 skips them).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh

echo "== formatting (clang-format)"
./scripts/check-format.sh

jobs=$(nproc)

echo "== naming and fault checks (clang-tidy, every source the release build compiles)"
cmake --preset default >/dev/null
./scripts/check-tidy.sh -p build

echo "== sanitizer build (build-asan/)"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

if [ -d tests/fuzz ] && [ "${VANTREL_FUZZ_SECONDS:-30}" != 0 ]; then
  echo "== fuzz targets (build-fuzz/)"
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "$jobs"
  ctest --test-dir build-fuzz -L fuzz -j "$jobs" --output-on-failure
  cat build-fuzz/tests/fuzz/work/*.summary
fi

echo "== release build (build/)"
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"
