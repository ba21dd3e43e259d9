#!/usr/bin/env bash
# Builds dorvak and cuts IMAGE into a fresh folder under out/.
#   ./run.sh IMAGE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ $# -ne 1 ]; then
  echo "usage: ./run.sh IMAGE" >&2
  exit 2
fi
image=$(realpath -- "$1")
cmake -S "$here" -B "$here/build" >/dev/null
cmake --build "$here/build" -j "$(nproc)" >/dev/null
name=$(basename -- "$image")
mkdir -p "$here/out"
out=$(mktemp -d "$here/out/${name%.*}.XXXXXX")
echo "cutting $image into $out"
cd "$out"
exec "$here/build/dorvak" "$image"
