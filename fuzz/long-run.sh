#!/usr/bin/env bash
# The long fuzz run: every target at once, one worker each, for MINUTES
# (default 10), each from its kept corpus. Prints each target's runs, speed,
# coverage and corpus size, and the runs in all; fails if any target found a
# crash, leak, timeout or out-of-memory, which it leaves in BUILD_DIR/artifacts.
#   fuzz/long-run.sh FUZZ_BUILD_DIR [MINUTES]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath -- "$1")
seconds=$((${2:-10} * 60))
logs=$build/long-run
rm -rf "$logs" "$build/artifacts" && mkdir -p "$logs"
targets=(reader_fuzzer sweep_fuzzer cut_plan_fuzzer model_fuzzer listing_fuzzer long_track_fuzzer)
for target in "${targets[@]}"; do
  "$here/fuzz.sh" "$build" "$target" "$seconds" >"$logs/$target.log" 2>&1 &
done
failed=0
wait || failed=1
total=0
for target in "${targets[@]}"; do
  log=$logs/$target.log
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  done_line=$(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1 | sed -E 's/^#[0-9]+[[:space:]]+DONE[[:space:]]+//' || true)
  printf '%-18s %12s runs %8s/s  %s\n' "$target" "${runs:-?}" "${speed:-?}" "$done_line"
  total=$((total + ${runs:-0}))
done
echo "runs in all: $total"
if ls "$build"/artifacts/* >/dev/null 2>&1; then
  echo "found:"; ls "$build"/artifacts
  failed=1
fi
exit "$failed"
