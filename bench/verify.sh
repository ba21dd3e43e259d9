#!/usr/bin/env bash
# Times d88 verify of 1,000 images against a dat of them beside sha1sum of
# the same files, and the reading of a list of 10,000 entries, and prints
# the times and the ratio to sha1sum: the images are of the sizes real ones
# have, the sample (2D, 407 KiB), the damaged sample and a 2HD disk
# (1.2 MiB), each made distinct by its disk name.
#   bench/verify.sh BUILD_DIR
set -euo pipefail
build=$(realpath -- "${1:-build}")
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# shellcheck source=bench/common.sh
. "$here/common.sh"
make_kinds "$scratch"
mkdir "$scratch/images"
kinds=("$scratch/sample.d88" "$scratch/damaged.d88" "$scratch/2hd.d88")
for i in $(seq 1 1000); do
  image=$scratch/images/$i.d88
  cp "${kinds[$((i % ${#kinds[@]}))]}" "$image"
  printf '%-16s' "IMAGE $i" | dd of="$image" bs=1 conv=notrunc status=none
done
"$build/d88" dat "$scratch/images" >"$scratch/images.dat"
# Ten copies of the dat's entries, 10,000 in all, as one Logiqx dat.
{
  sed -n '1,/<\/header>/p' "$scratch/images.dat"
  for _ in $(seq 1 10); do sed -n '/<game /,/<\/game>/p' "$scratch/images.dat"; done
  echo "</datafile>"
} >"$scratch/big.dat"
entries=$(grep -c '<rom ' "$scratch/big.dat")
cd "$scratch/images"
sha1=$(best sha1sum -- *.d88)
verify=$(best "$build/d88" verify --list "$scratch/images.dat" -- *.d88)
list=$(best "$build/d88" verify --list "$scratch/big.dat" -- 1.d88)
bytes=$(cat -- *.d88 | wc -c)
awk -v s="$sha1" -v v="$verify" -v l="$list" -v b="$bytes" -v e="$entries" 'BEGIN {
  printf "1000 images, %d bytes: sha1sum %.3f s, d88 verify %.3f s, %.2f x sha1sum\n", b, s, v, v / s
  printf "a list of %d entries read, and one image checked against it: %.3f s\n", e, l }'
