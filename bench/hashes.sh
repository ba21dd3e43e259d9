#!/usr/bin/env bash
# Times d88ls --hashes over a collection of 500 images against sha1sum over
# the same files, side by side, and prints both and their ratio: the
# collection is images of the sizes real ones have, the sample (2D, 407 KiB),
# the damaged sample and a 2HD disk (1.2 MiB), over and over; and the most
# resident memory of hashing eight files of 150 MiB.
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
# Memory: eight files of 150 MiB hashed at once (disks of 2HD one after
# another) take what the files held at the same time share, not eight times
# their size: the most resident memory of the run.
rm -f -- *.d88
"$build/make_d88" collection collection-64.d88
cat collection-64.d88 collection-64.d88 collection-64.d88 >big-1.d88
truncate -s $((150 << 20)) big-1.d88
rm collection-64.d88
for i in 2 3 4 5 6 7 8; do cp big-1.d88 "big-$i.d88"; done
resident=$( { /usr/bin/time -f %M "$build/d88ls" --hashes -- big-*.d88 >/dev/null; } 2>&1 | tail -n 1)
awk -v r="$resident" 'BEGIN { printf "8 files of 150 MiB: %.0f MB resident at the most, %.2f x one file\n", r / 1000, r * 1024 / (150 * 1048576) }'
