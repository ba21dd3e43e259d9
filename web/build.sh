#!/usr/bin/env bash
# Builds the page into build-web/dorvak.html: the project's own reader, cut
# plan, dorvak and d88ls compiled with Debian's emscripten, and the page's
# script and the zip library (fflate, from npm) inlined, so that the one
# file works opened from disk as well as served, and loads nothing.
#   web/build.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
out=$top/build-web
mkdir -p "$out"
# Debian's emcc finds its own JavaScript modules there with this Node.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

[ -d "$here/node_modules/fflate" ] && [ -d "$here/node_modules/esbuild" ] || (cd "$here" && npm ci --no-audit --no-fund)

sources=(src/image/d88_file.cpp src/console/standard_streams.cpp src/tool/cut_plan.cpp src/tool/file_identity.cpp
         src/tool/dorvak.cpp src/ls/d88ls.cpp src/ls/disk_hashes.cpp src/hash/digests.cpp
         web/page_api.cpp)
# The version header, as the CMake build makes it from the project's version.
version=$(sed -n 's/^project(dorvak VERSION \([0-9]*\.[0-9]*\.[0-9]*\) .*/\1/p' "$top/CMakeLists.txt")
IFS=. read -r major minor patch <<<"$version"
mkdir -p "$out/include/dorvak"
sed -e "s/@PROJECT_VERSION_MAJOR@/$major/; s/@PROJECT_VERSION_MINOR@/$minor/; s/@PROJECT_VERSION_PATCH@/$patch/" \
  -e "s/@DORVAK_VERSION@/$version/" "$top/src/image/version.h.in" >"$out/include/dorvak/version.h"
flags=(-std=c++17 -O2 -fno-exceptions -fno-rtti -D_FILE_OFFSET_BITS=64 -Wall -Wextra -Werror
       -I"$top/src/image" -I"$top/src/tool" -I"$top/src/ls" -I"$top/src/hash" -I"$out/include")
objects=()
for source in "${sources[@]}"; do
  object=$out/$(basename "$source" .cpp).o
  emcc "${flags[@]}" -c "$top/$source" -o "$object"
  objects+=("$object")
done
emcc -O2 "${objects[@]}" -o "$out/dorvak-module.js" \
  -sMODULARIZE=1 -sEXPORT_NAME=createDorvak -sSINGLE_FILE=1 -sENVIRONMENT=worker \
  -sALLOW_MEMORY_GROWTH=1 -sINVOKE_RUN=0 -sFORCE_FILESYSTEM=1 \
  -sEXPORTED_FUNCTIONS=_dorvak_disks,_dorvak_listing,_dorvak_listing_text,_dorvak_plan,_dorvak_cut,_dorvak_sector,_dorvak_sector_data,_dorvak_hashes,_free \
  -sEXPORTED_RUNTIME_METHODS=FS,ccall,UTF8ToString,HEAPU8

node "$here/assemble.mjs" "$here/src" "$here/node_modules/fflate/umd/index.js" "$here/node_modules/fflate/LICENSE" \
  "$out/dorvak-module.js" "$out/dorvak.html"
echo "built $out/dorvak.html ($(wc -c <"$out/dorvak.html") bytes)"
