#!/usr/bin/env bash
# Builds dorvak and its tests, and runs every test. A test library that is
# missing is named in one line, with the Debian package to install.
set -euo pipefail
cd "$(dirname "$0")"
cmake -S . -B build -DBUILD_TESTING=ON -DDORVAK_WERROR=ON
cmake --build build -j "$(nproc)"
ctest --test-dir build --output-on-failure -j "$(nproc)"
