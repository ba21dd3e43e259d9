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
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# shellcheck source=bench/common.sh
. "$here/common.sh"
make_kinds "$scratch"
mkdir "$scratch/collection"
kinds=("$scratch/sample.d88" "$scratch/damaged.d88" "$scratch/2hd.d88")
for i in $(seq 1 500); do
  cp "${kinds[$((i % ${#kinds[@]}))]}" "$scratch/collection/$i.d88"
done
cd "$scratch/collection"
# The best of three runs each.
sha1=$(best ${BENCH_PREFIX:-} sha1sum -- *.d88)
hashes=$(best ${BENCH_PREFIX:-} "$build/d88ls" --hashes -- *.d88)
bytes=$(cat -- *.d88 | wc -c)
awk -v s="$sha1" -v h="$hashes" -v b="$bytes" 'BEGIN {
  printf "500 images, %d bytes: sha1sum %.3f s, d88ls --hashes %.3f s, %.2f x sha1sum\n", b, s, h, h / s }'
