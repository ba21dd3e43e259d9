#!/usr/bin/env bash
# Builds dorvak and its tests, and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
cmake -S . -B build -DDORVAK_WERROR=ON
cmake --build build -j "$(nproc)"
ctest --test-dir build --output-on-failure -j "$(nproc)"
