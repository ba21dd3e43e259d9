#!/usr/bin/env bash
# Times d88ls --hashes over a collection of 500 images against sha1sum over
# the same files, side by side, and prints both and their ratio: the
# collection is the sample image and each fuzz seed, over and over.
#   bench/hashes.sh BUILD_DIR
set -euo pipefail
build=$(realpath -- "${1:-build}")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$build/make_d88" sample "$scratch/sample.d88"
mkdir "$scratch/seeds" "$scratch/collection"
"$build/make_d88" seeds "$scratch/seeds"
kinds=("$scratch/sample.d88" "$scratch"/seeds/*.d88)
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
sha1=$(best sha1sum -- *.d88)
hashes=$(best "$build/d88ls" --hashes -- *.d88)
bytes=$(cat -- *.d88 | wc -c)
awk -v s="$sha1" -v h="$hashes" -v b="$bytes" 'BEGIN {
  printf "500 images, %d bytes: sha1sum %.3f s, d88ls --hashes %.3f s, %.2f x sha1sum\n", b, s, h, h / s }'
