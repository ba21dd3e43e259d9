#!/usr/bin/env bash
# Builds the fuzz targets with clang's source-based coverage, replays the
# kept corpus through each, and prints the line and branch coverage of src/,
# then every line of the reader that no input reached.
#   fuzz/coverage.sh [BUILD_DIR, default build-cov]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
build=$(realpath -m -- "${1:-$top/build-cov}")
CC=clang CXX=clang++ cmake -S "$top" -B "$build" -DDORVAK_FUZZ=ON -DDORVAK_COVERAGE=ON -DDORVAK_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
rm -rf "$build/profiles" && mkdir -p "$build/profiles"
objects=()
for target in reader_fuzzer sweep_fuzzer cut_plan_fuzzer model_fuzzer listing_fuzzer long_track_fuzzer; do
  case "$target" in
    reader_fuzzer) corpus=reader ;; listing_fuzzer) corpus=listing ;; long_track_fuzzer) corpus=long_track ;;
    *) corpus=image ;;
  esac
  LLVM_PROFILE_FILE="$build/profiles/$target.profraw" "$build/fuzz/$target" -runs=0 "$here/corpus/$corpus" \
    >/dev/null 2>&1
  objects+=(-object "$build/fuzz/$target")
done
llvm-profdata-14 merge -sparse "$build"/profiles/*.profraw -o "$build/profiles/all.profdata"
report=(-instr-profile "$build/profiles/all.profdata" "${objects[@]:1}")
llvm-cov-14 report "${report[@]}" "$top/src"
echo
echo "Lines of src/image/ that no input reached:"
llvm-cov-14 show "${report[@]}" "$top/src/image" -format=text -show-line-counts |
  awk '/^\/.*:$/ { file = $0 } /^ *[0-9]+\| *0\|/ { print file " " $0 }'
