#!/usr/bin/env bash
# Times d88 diff on two files of 64 MiB (disks of 2HD one after another)
# against cmp -l of the same files (which reads both to the end), and prints both and their ratio: two copies
# alike (every disk compared byte for byte), and two whose disks all have
# other names (every disk compared sector by sector, every sector's data).
#   bench/diff.sh BUILD_DIR
set -euo pipefail
build=$(realpath -- "${1:-build}")
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# shellcheck source=bench/common.sh
. "$here/common.sh"
cd "$scratch"
"$build/make_d88" collection a.d88
cp a.d88 same.d88
# Each disk's name, at the start of its header, one byte changed.
cp a.d88 renamed.d88
size=$(stat -c %s a.d88)
disk=$(od -An -t u4 -j 28 -N 4 a.d88 | tr -d ' ')
for ((at = 0; at < size; at += disk)); do
  printf 'R' | dd of=renamed.d88 bs=1 seek="$at" conv=notrunc status=none
done
for pair in same renamed; do
  # (cmp stops at the first difference when its output is /dev/null.)
  cmp_time=$(best sh -c "cmp -l a.d88 $pair.d88 | wc -l")
  diff_time=$(best "$build/d88" diff a.d88 "$pair.d88")
  awk -v p="$pair" -v c="$cmp_time" -v d="$diff_time" -v b="$size" 'BEGIN {
    printf "%s, %d bytes each: cmp -l %.3f s, d88 diff %.3f s, %.2f x cmp -l\n", p, b, c, d, d / c }'
done
