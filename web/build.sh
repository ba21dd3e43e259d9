#!/usr/bin/env bash
# Builds the page into build-web/dorvak.html with CMake and Debian's
# emscripten (web/CMakeLists.txt): the project's own reader, cut plan, dorvak
# and d88ls compiled to WebAssembly, with the page's script and the zip
# library (fflate, from npm) inlined, so that the one file works opened from
# disk as well as served, and loads nothing.
#   web/build.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(dirname "$here")
# Debian's emcc finds its own JavaScript modules there with this Node.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

[ -d "$here/node_modules/fflate" ] && [ -d "$here/node_modules/esbuild" ] || (cd "$here" && npm ci --no-audit --no-fund)
emcmake cmake -S "$top" -B "$top/build-web" -DDORVAK_WERROR=ON >/dev/null
cmake --build "$top/build-web" -j "$(nproc)"
echo "built $top/build-web/dorvak.html ($(wc -c <"$top/build-web/dorvak.html") bytes)"
