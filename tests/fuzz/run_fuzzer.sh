#!/usr/bin/env bash
# Runs one libFuzzer target for a bounded time, as a ctest test.
#   run_fuzzer.sh FUZZER SEEDS REGRESSIONS WORK [libFuzzer flags...]
# SEEDS: the corpus kept in the tree (read only); REGRESSIONS: inputs that once
# failed, replayed first, and where a new failing input is written; WORK: the
# growing corpus of this build. The time is VANTREL_FUZZ_SECONDS, else 20 s
# under CI and 30 s elsewhere. Any crash, leak, timeout or sanitizer report
# fails the test; the closing line gives the executions and their rate.
set -uo pipefail
fuzzer=$1 seeds=$2 regressions=$3 work=$4
shift 4

if [ -n "${VANTREL_FUZZ_SECONDS:-}" ]; then
  seconds=$VANTREL_FUZZ_SECONDS
elif [ "${CI:-}" = true ]; then
  seconds=20
else
  seconds=30
fi

mkdir -p "$work" "$regressions"
rm -f "$work.summary"
log="$work.log"
# -timeout: an input that takes over 10 s counts as a hang. Leaks are found by
# AddressSanitizer's leak checker, on by default.
"$fuzzer" "$@" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 \
  -print_final_stats=1 -artifact_prefix="$regressions/" \
  "$work" "$regressions" "$seeds" >"$log" 2>&1
status=$?

name=$(basename "$fuzzer")
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
if [ "$status" -ne 0 ]; then
  tail -n 60 "$log"
  echo "$name: FAILED after ${runs:-?} executions; the input is kept in $regressions"
  exit 1
fi
# Kept beside the corpus too, so that the script running all targets can list every figure.
echo "$name: ${runs:-0} executions in ${seconds} s, ${rate:-0} exec/s, no findings" | tee "$work.summary"
