#!/usr/bin/env bash
# Times every d88ls mode on crafted files of 1, 16 and 64 MiB against a file
# shaped like a real collection of the same size (disks of 2HD one after
# another, made by make_d88), and prints each run's seconds, its ratio to the
# collection's listing in that mode, and its output size against the file's
# size. The crafted files are the costliest ones known for the listing:
#   scattered   64 disks whose 10,496 track entries start walks at scattered
#               places of a zero-filled file (headers of count 0 and no data,
#               which never end a walk)
#   one-disk    one disk the size of the file whose 164 entries start such
#               walks, each of them 65,535 headers until the header bound
#   far-apart   the same with headers of 5,000 bytes of data, which a walk
#               passes over one by one
#   chain-4k    64 disks over the file's first half and one chain of headers
#               of 4,096 bytes of data, whose data hides each later disk
#               header, from the first disk to the end; each disk's entries
#               start the chain at headers of its own span, so each walk
#               goes to the end of the file and the data hashes would hash
#               each header's data once a walk that visits it
#   chain-64k   the same with headers of 65,520 bytes of data
#   bench/listing-bounds.sh BUILD_DIR [MIB...]
set -euo pipefail
build=$(realpath -- "${1:-build}")
shift || true
sizes=("${@:-1 16 64}")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The seconds of one listing written to /dev/null (so that no reader of its
# output is timed with it); the bytes of a second one are counted into
# BYTES_FILE. What d88ls says of a file that holds no disk is not shown.
seconds() {  # seconds BYTES_FILE MODE... IMAGE
  local out=$1 start end
  shift
  start=$(date +%s.%N)
  "$build/d88ls" "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  "$build/d88ls" "$@" 2>/dev/null | wc -c >"$out"
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", e - s }'
}
for mib in ${sizes[@]}; do
  python3 - "$mib" "$scratch" <<'PY'
import struct, sys
size = int(sys.argv[1]) << 20
folder = sys.argv[2]
out = bytearray(size)
for d in range(64):
    at = d * 688
    struct.pack_into('<I', out, at + 0x1C, 688 if d < 63 else size - at)
    for t in range(164):
        target = 64 * 688 + ((d * 164 + t) * 997) % (size - 64 * 688 - 16)
        struct.pack_into('<I', out, at + 0x20 + 4 * t, target - at)
open(f'{folder}/scattered.d88', 'wb').write(out)
for name, data in (('one-disk', 0), ('far-apart', 5000)):
    out = bytearray(size)
    step = 16 + data
    if data:
        for at in range(688, size - 16, step):
            struct.pack_into('<H', out, at + 14, data)
    struct.pack_into('<I', out, 0x1C, size)
    for t in range(164):
        target = 688 + ((t * 409597) % (size - 688 - 16)) // step * step
        struct.pack_into('<I', out, 0x20 + 4 * t, target)
    open(f'{folder}/{name}.d88', 'wb').write(out)
for name, data in (('chain-4k', 4096), ('chain-64k', 65520)):
    out = bytearray(size)
    step = 16 + data
    heads = list(range(688, size - step + 1, step))
    for at in heads:
        # C 0, H 0, R 1, N 1, a count of 65,535 and the data size
        struct.pack_into('<4BH8xH', out, at, 0, 0, 1, 1, 65535, data)
    n = len(heads)
    firsts = [0] + [d * n // 128 for d in range(1, 64)]
    for d in range(64):
        base = 0 if d == 0 else heads[firsts[d]] + 16
        header = bytearray(688)
        struct.pack_into('<I', header, 0x1C, size - base)
        first = 0 if d == 0 else firsts[d] + 1
        last = firsts[d + 1] if d < 63 and firsts[d + 1] > first else n - 1
        for t in range(164):
            struct.pack_into('<I', header, 0x20 + 4 * t, heads[first + (t * (last - first + 1)) // 164] - base)
        out[base:base + 688] = header
    open(f'{folder}/{name}.d88', 'wb').write(out)
PY
  # A real collection of about the same size: disks of 1,260,176 bytes.
  "$build/make_d88" collection "$scratch/collection-64.d88"
  head -c "$(( (mib << 20) / 1260176 * 1260176 ))" "$scratch/collection-64.d88" >"$scratch/collection.d88"
  for mode in "" "--all" "--json" "--all --json" "--hashes"; do
    # shellcheck disable=SC2086
    base=$(seconds "$scratch/out" $mode "$scratch/collection.d88")
    for image in scattered one-disk far-apart chain-4k chain-64k; do
      # shellcheck disable=SC2086
      took=$(seconds "$scratch/out" $mode "$scratch/$image.d88")
      bytes=$(cat "$scratch/out")
      awk -v m="$mib" -v i="$image" -v mode="${mode:-default}" -v t="$took" -v c="$base" -v b="$bytes" \
        'BEGIN { printf "%3d MiB %-10s %-12s %7.2f s %8.1f x the collection %14d bytes %6.1f x the file\n",
                 m, i, mode, t, t / (c > 0.001 ? c : 0.001), b, b / (m * 1048576) }'
    done
  done
done
