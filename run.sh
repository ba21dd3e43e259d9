#!/usr/bin/env bash
# Builds dorvak and cuts an image into a fresh folder under out/. It needs
# CMake, make and a C++17 compiler only: it configures the build folder with
# the tests off each time, whatever an earlier ./test.sh configured there (so
# a ./test.sh that stopped for a missing test library leaves it working), and
# ./test.sh turns them on again.
#   ./run.sh          cuts the bundled sample image
#   ./run.sh IMAGE    cuts IMAGE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ $# -gt 1 ]; then
  echo "usage: ./run.sh [IMAGE]" >&2
  exit 2
fi
cmake -S "$here" -B "$here/build" -DBUILD_TESTING=OFF >/dev/null
cmake --build "$here/build" -j "$(nproc)" --target dorvak d88ls sample_image >/dev/null
if [ $# -eq 1 ]; then
  image=$(realpath -- "$1")
else
  image=$here/build/sample.d88
fi
# An image that is no file to cut gets dorvak's own word for it, and no folder.
if [ ! -f "$image" ]; then
  exec "$here/build/dorvak" "$image"
fi
name=$(basename -- "$image")
mkdir -p "$here/out"
out=$(mktemp -d "$here/out/${name%.*}.XXXXXX")
echo "cutting ${image#"$here"/} into ${out#"$here"/}"
status=0
(cd "$out" && "$here/build/dorvak" "$image") || status=$?
# A run that could not open the image after all leaves no empty folder behind.
rmdir "$out" 2>/dev/null || true
exit "$status"
