#!/usr/bin/env bash
# The long fuzz run: every target at once from its kept corpus, each with
# WORKERS processes (default 1), until MINUTES (default 10) have passed or,
# given RUNS, until the target's workers have run RUNS inputs in all,
# whichever comes first. Prints each target's runs, speed and corpus, and the
# runs in all; fails if any target found a crash, leak, timeout or
# out-of-memory, which it leaves in BUILD_DIR/artifacts.
#   fuzz/long-run.sh FUZZ_BUILD_DIR [MINUTES] [WORKERS] [RUNS]
# Ten million runs of every target, in about an hour on this project's
# 15-core machine (README, "Fuzzing"):
#   fuzz/long-run.sh FUZZ_BUILD_DIR 120 5 10000000
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath -- "$1")
seconds=$((${2:-10} * 60))
workers=${3:-1}
runs_each=()
if [ -n "${4:-}" ]; then
  runs_each=(-runs=$(( ($4 + workers - 1) / workers )))
fi
logs=$build/long-run
rm -rf "$logs" "$build/artifacts" && mkdir -p "$logs"
targets=(reader_fuzzer sweep_fuzzer cut_plan_fuzzer model_fuzzer listing_fuzzer long_track_fuzzer softlist_fuzzer logiqx_fuzzer
         clrmamepro_fuzzer split_fuzzer fix_fuzzer export_fuzzer import_fuzzer diff_fuzzer)
for target in "${targets[@]}"; do
  mkdir -p "$logs/$target"
  if [ "$workers" -gt 1 ]; then
    # libFuzzer's jobs: each a whole run of its own, logged to fuzz-JOB.log;
    # the fast targets end first and leave their cores to the slow ones.
    (cd "$logs/$target" && "$here/fuzz.sh" "$build" "$target" "$seconds" "${runs_each[@]}" -jobs="$workers" -workers="$workers" \
      >driver.log 2>&1) &
  else
    "$here/fuzz.sh" "$build" "$target" "$seconds" "${runs_each[@]}" >"$logs/$target/fuzz-0.log" 2>&1 &
  fi
done
failed=0
wait || failed=1
total=0
for target in "${targets[@]}"; do
  runs=0
  speed=0
  for log in "$logs/$target"/fuzz-*.log; do
    runs=$((runs + $(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1 || echo 0)))
    speed=$((speed + $(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1 || echo 0)))
  done
  corpus=$(ls "$build/fuzz-work/$target/corpus" | wc -l)
  printf '%-18s %12s runs %8s/s  corpus %s\n' "$target" "$runs" "$speed" "$corpus"
  total=$((total + runs))
done
echo "runs in all: $total"
if ls "$build"/artifacts/* >/dev/null 2>&1; then
  echo "found:"; ls "$build"/artifacts
  failed=1
fi
exit "$failed"
