#!/usr/bin/env bash
# Times every d88ls mode on crafted files of 1, 16 and 64 MiB whose 10,496
# track entries start walks at scattered byte positions of a zero-filled
# file (headers of count 0 and no data, which never end a walk), and prints
# each run's seconds and output size against the file's size.
#   bench/listing-bounds.sh BUILD_DIR [MIB...]
set -euo pipefail
build=$(realpath -- "${1:-build}")
shift || true
sizes=("${@:-1 16 64}")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for mib in ${sizes[@]}; do
  image=$scratch/hostile-$mib.d88
  python3 - "$mib" "$image" <<'PY'
import struct, sys
size = int(sys.argv[1]) << 20
out = bytearray(size)
for d in range(64):
    at = d * 688
    struct.pack_into('<I', out, at + 0x1C, 688 if d < 63 else size - at)
    for t in range(164):
        target = 64 * 688 + ((d * 164 + t) * 997) % (size - 64 * 688 - 16)
        struct.pack_into('<I', out, at + 0x20 + 4 * t, target - at)
open(sys.argv[2], 'wb').write(out)
PY
  for mode in "" "--all" "--json" "--all --json"; do
    start=$(date +%s.%N)
    # shellcheck disable=SC2086
    bytes=$("$build/d88ls" $mode "$image" | wc -c)
    end=$(date +%s.%N)
    awk -v m="$mib" -v mode="${mode:-default}" -v s="$start" -v e="$end" -v b="$bytes" \
      'BEGIN { printf "%3d MiB %-12s %7.2f s %14d bytes %6.1f x the file\n", m, mode, e - s, b, b / (m * 1048576) }'
  done
done
