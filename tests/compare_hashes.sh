#!/usr/bin/env bash
# Checks d88ls --hashes against the shell's own tools: for the sample, the
# fuzz seed images and 100 files made of them (several disks, cut short),
# every disk's and every file's size, CRC32, MD5 and SHA-1 must be those of
# its bytes cut out with dd, as crc32, md5sum and sha1sum give them.
#   tests/compare_hashes.sh BUILD_DIR ["D88LS COMMAND"]
# The command defaults to BUILD_DIR/d88ls; "wine build-win/d88ls.exe" checks
# the Windows build.
set -euo pipefail
build=$(realpath -- "$1")
read -r -a d88ls <<<"${2:-$build/d88ls}"
for i in "${!d88ls[@]}"; do [ -f "${d88ls[$i]}" ] && d88ls[$i]=$(realpath -- "${d88ls[$i]}"); done
for tool in crc32 md5sum sha1sum dd; do
  command -v "$tool" >/dev/null || { echo "compare_hashes.sh needs $tool (crc32: apt-get install libarchive-zip-perl)" >&2; exit 1; }
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
"$build/make_d88" sample sample.d88
mkdir seeds made
"$build/make_d88" seeds seeds
# 100 files of two to four seeds one after another (of the seeds of a disk or
# a few), some cut short.
RANDOM=37
seeds=()
for seed in seeds/*.d88; do
  case "$seed" in *sixty*) ;; *) seeds+=("$seed") ;; esac
done
for i in $(seq 1 100); do
  out=made/$i.d88
  : >"$out"
  # RANDOM is read in this shell only: a subshell draws other numbers.
  count=$((2 + RANDOM % 3))
  for ((k = 0; k < count; ++k)); do
    pick=$((RANDOM % ${#seeds[@]}))
    cat "${seeds[$pick]}" >>"$out"
  done
  if [ $((i % 3)) = 0 ]; then
    size=$(stat -c %s "$out")
    truncate -s $((size - RANDOM % (size / 2 + 1))) "$out"
  fi
done
failed=0
checked=0
for image in sample.d88 seeds/*.d88 made/*.d88; do
  # One "DISK|OFFSET|SIZE|CRC32|MD5|SHA1" line per disk and for the whole file,
  # from the tab-separated lines: each disk starts where the one before it
  # ends by its stated size (the size after the slash of a disk cut short).
  "${d88ls[@]}" --hashes "$image" 2>/dev/null | tr -d '\r' | awk -F '\t' '
    $7 == "file" { print "file|0|" $5 "|" $3 "|" $2 "|" $1; next }
    { split($5, size, "/"); stated = size[2] == "" ? size[1] : size[2]
      print $7 "|" (offset + 0) "|" size[1] "|" $3 "|" $2 "|" $1; offset += stated }' >hashes || true
  # Each piece cut out with dd, and the tools run once over them all.
  rm -rf pieces && mkdir pieces
  n=0
  while IFS='|' read -r disk offset size _; do
    dd if="$image" of="pieces/$n" bs=65536 iflag=skip_bytes,count_bytes skip="$offset" count="$size" status=none
    n=$((n + 1))
  done <hashes
  [ "$n" -gt 0 ] || continue
  names=()
  for ((k = 0; k < n; ++k)); do names+=("pieces/$k"); done
  paste -d' ' <(stat -c %s "${names[@]}") <(crc32 "${names[@]}" | awk '{ print $1 }') \
    <(md5sum "${names[@]}" | cut -d' ' -f1) <(sha1sum "${names[@]}" | cut -d' ' -f1) >tools
  k=0
  while IFS='|' read -r disk offset size crc md5 sha1; do
    want=$(sed -n "$((k + 1))p" tools)
    if [ "$want" != "$size $crc $md5 $sha1" ]; then
      echo "differ: $image disk $disk: d88ls says $size $crc $md5 $sha1, the tools $want"
      failed=1
    fi
    k=$((k + 1))
    checked=$((checked + 1))
  done <hashes
done
echo "hashes of $checked disks and files checked against crc32, md5sum and sha1sum"
[ "$checked" -gt 200 ] || { echo "too few hashes were listed"; failed=1; }
exit "$failed"
