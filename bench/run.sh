#!/usr/bin/env bash
# Builds the benchmarks and runs them: the reader's Google Benchmark suite,
# whole runs timed with hyperfine against the floor program and against
# just reading the image (cat), and the cost bounds of bench/costs.sh.
#   bench/run.sh [BUILD_DIR]
set -euo pipefail
for tool in hyperfine valgrind strace; do
  command -v "$tool" >/dev/null || { echo "bench/run.sh needs $tool (apt-get install $tool)" >&2; exit 1; }
done
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m -- "${1:-$here/build-bench}")
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DDORVAK_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
"$build/bench/reader_bench"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$build/make_d88" sample "$scratch/sample.d88"
"$build/make_d88" worst "$scratch/worst.d88"
mkdir "$scratch/work"
cd "$scratch/work"
hyperfine -N --warmup 50 --min-runs 300 \
  "cat $scratch/sample.d88" \
  "$build/bench/floor $scratch/sample.d88" \
  "$build/dorvak $scratch/sample.d88"
hyperfine -N -i --warmup 3 "$build/dorvak $scratch/worst.d88"
"$here/bench/costs.sh" "$build"
