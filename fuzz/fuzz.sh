#!/usr/bin/env bash
# Runs one fuzz target for a bounded time, from its kept corpus, with its
# input bound and the format's dictionary. What it finds new goes into a
# scratch copy of the corpus in the build folder, never into the tree; a
# crash is written to BUILD_DIR/artifacts/TARGET-crash-...
#   fuzz/fuzz.sh BUILD_DIR TARGET SECONDS [more libFuzzer options or corpus folders]
# BUILD_DIR is configured with clang and -DDORVAK_FUZZ=ON.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath -- "$1")
target=$2
seconds=$3
shift 3

# Each target's kept corpus and input bound; the reason for the bound is in
# the target's opening comment. The three that read a bare image share one.
case "$target" in
  reader_fuzzer) corpus=reader; max_len=8204 ;;   # 12 argument bytes and 8 KiB of image
  listing_fuzzer) corpus=listing; max_len=8193 ;;  # 1 option byte and 8 KiB of image
  long_track_fuzzer) corpus=long_track; max_len=65 ;;
  sweep_fuzzer | cut_plan_fuzzer | model_fuzzer | split_fuzzer | fix_fuzzer | export_fuzzer) corpus=image; max_len=8192 ;;
  import_fuzzer) corpus=flat; max_len=8192 ;;
  diff_fuzzer) corpus=image; max_len=8196 ;;  # 8 KiB of image and the 4 bytes of the change
  softlist_fuzzer | logiqx_fuzzer | clrmamepro_fuzzer) corpus=${target%_fuzzer}; max_len=4096; dict=lists.dict ;;
  *) echo "fuzz.sh: no such target: $target" >&2; exit 2 ;;
esac

# The printf formats are checked when compiled (-Wformat=2); the sanitizer's
# second look at each one costs the listing target a fifth of its speed.
export ASAN_OPTIONS=check_printf=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}

work=$build/fuzz-work/$target
rm -rf "$work" && mkdir -p "$work/corpus" "$build/artifacts"
cp "$here/corpus/$corpus"/* "$work/corpus/" 2>/dev/null || true
exec "$build/fuzz/$target" -max_len="$max_len" -dict="$here/${dict:-d88.dict}" -timeout=5 -rss_limit_mb=2048 \
  -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" "$@" \
  "$work/corpus"
