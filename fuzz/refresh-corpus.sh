#!/usr/bin/env bash
# Makes the kept corpus anew: seed images from the image builder (with the
# argument or option bytes a target reads first), fuzzed for a while from
# there and from the corpus kept so far, then merged down (-merge=1) to the
# inputs that still add coverage, into fuzz/corpus/TARGET.
#   fuzz/refresh-corpus.sh BUILD_DIR FUZZ_BUILD_DIR [SECONDS per target, default 120]
# BUILD_DIR is a normal build (for make_d88), FUZZ_BUILD_DIR one with -DDORVAK_FUZZ=ON.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath -- "$1")
fuzz_build=$(realpath -- "$2")
seconds=${3:-120}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Writes its arguments, numbers 0 to 255, as bytes.
bytes() { for b in "$@"; do printf "\\x$(printf %02x "$b")"; done; }

mkdir -p "$scratch/images"
"$build/make_d88" seeds "$scratch/images"
mkdir -p "$scratch"/seeds/{image,reader,listing,long_track}
for image in "$scratch"/images/*.d88; do
  name=$(basename "$image" .d88)
  # The targets read at most 8 KiB of image.
  head -c 8192 "$image" >"$scratch/seeds/image/$name"
  # The reader target: disk 0, a track of the cut plan, the ID of its sector
  # R 1, 1,024 bytes, R 1 to 5, room for 16 IDs and 16 records.
  for track in 3 4 5 12 22 73; do
    { bytes 0 $((track + 1)) $((track / 2)) $((track % 2)) 1 3 8 4 1 5 64 16; cat "$scratch/seeds/image/$name"; } \
      >"$scratch/seeds/reader/$name-$track"
  done
  # The listing target: disk 0 as text and as JSON, and every disk as text.
  for option in 0 1 252; do { bytes "$option"; cat "$scratch/seeds/image/$name"; } >"$scratch/seeds/listing/$name-$option"; done
done
# The long-track target: one header of (1,1,100,3) with count 9 and no data,
# repeated as it is, and a pair of headers with 3 bytes of data.
{ bytes 1 1 1 100 3 9 0 0 0 0 0 0 0 0 0 0 0; } >"$scratch/seeds/long_track/empty"
{ bytes 0 1 1 100 3 9 0 0 0 0 0 0 0 0 0 3 0 65 66 67 1 1 101 3 0 0 0 0 0 0 0 0 0 0 0 0; } \
  >"$scratch/seeds/long_track/pair"

# Each corpus is merged anew from its seeds, the corpus kept so far and what
# a fuzz run from both finds; the image corpus by each of its three targets
# in turn, each adding what only it reaches. The merge keeps an input per
# coverage edge reached, not per count of hits, which keeps the corpus small;
# the fuzz runs grow the rest again from there.
for corpus in reader listing long_track image; do
  cp "$here/corpus/$corpus"/* "$scratch/seeds/$corpus/" 2>/dev/null || true
  mkdir -p "$scratch/merged/$corpus"
done
for target in reader_fuzzer listing_fuzzer long_track_fuzzer model_fuzzer sweep_fuzzer cut_plan_fuzzer; do
  case "$target" in
    reader_fuzzer) corpus=reader ;; listing_fuzzer) corpus=listing ;; long_track_fuzzer) corpus=long_track ;;
    *) corpus=image ;;
  esac
  echo "=== $target"
  "$here/fuzz.sh" "$fuzz_build" "$target" "$seconds" "$scratch/seeds/$corpus" 2>&1 | grep -E 'stat::(number|average)' || true
  "$fuzz_build/fuzz/$target" -merge=1 -use_counters=0 "$scratch/merged/$corpus" "$fuzz_build/fuzz-work/$target/corpus" \
    "$scratch/seeds/$corpus" 2>&1 | grep -E 'MERGE-OUTER: [0-9]+ new files' || true
done
for corpus in reader listing long_track image; do
  rm -rf "${here:?}/corpus/$corpus" && mkdir -p "$here/corpus" && mv "$scratch/merged/$corpus" "$here/corpus/$corpus"
  echo "$corpus: $(ls "$here/corpus/$corpus" | wc -l) inputs, $(cat "$here/corpus/$corpus"/* | wc -c) bytes"
done
echo "kept corpus: $(cat "$here"/corpus/*/* | wc -c) bytes"
