#!/usr/bin/env bash
# Times d88ls --hashes over a collection of 500 images against sha1sum over
# the same files, side by side, and prints both and their ratio: the
# collection is images of the sizes real ones have, the sample (2D, 407 KiB),
# the damaged sample and a 2HD disk (1.2 MiB), over and over.
# d88ls hashes several files at once, a thread a processor: BENCH_PREFIX
# runs both commands under another (BENCH_PREFIX="taskset -c 0,1" for two
# processors).
#   bench/hashes.sh BUILD_DIR
set -euo pipefail
build=$(realpath -- "${1:-build}")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$build/make_d88" sample "$scratch/sample.d88"
"$build/make_d88" damaged "$scratch/damaged.d88"
"$build/make_d88" collection "$scratch/disks.d88"
head -c 1260176 "$scratch/disks.d88" >"$scratch/2hd.d88"
mkdir "$scratch/collection"
kinds=("$scratch/sample.d88" "$scratch/damaged.d88" "$scratch/2hd.d88")
for i in $(seq 1 500); do
  cp "${kinds[$((i % ${#kinds[@]}))]}" "$scratch/collection/$i.d88"
done
cd "$scratch/collection"
# The best of three runs each, the files in the page cache from the first.
best() {  # best COMMAND...
  local least=""
  for _ in 1 2 3; do
    local start end took
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s.%N)
    took=$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f", e - s }')
    least=$(awk -v a="${least:-$took}" -v b="$took" 'BEGIN { print (b < a ? b : a) }')
  done
  echo "$least"
}
sha1=$(best ${BENCH_PREFIX:-} sha1sum -- *.d88)
hashes=$(best ${BENCH_PREFIX:-} "$build/d88ls" --hashes -- *.d88)
bytes=$(cat -- *.d88 | wc -c)
awk -v s="$sha1" -v h="$hashes" -v b="$bytes" 'BEGIN {
  printf "500 images, %d bytes: sha1sum %.3f s, d88ls --hashes %.3f s, %.2f x sha1sum\n", b, s, h, h / s }'
