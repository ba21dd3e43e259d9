#!/bin/sh
# Writes the mode 100644 into the header of each member of the ar archive
# DEB (the 8 bytes at 40 of each 60-byte header), in place.
#   packaging/deb-member-modes.sh DEB
set -eu
deb=$1
end=$(wc -c <"$deb")
at=8
while [ "$at" -lt "$end" ]; do
  size=$(dd if="$deb" bs=1 skip=$((at + 48)) count=10 2>/dev/null | tr -d ' ')
  printf '100644  ' | dd of="$deb" bs=1 seek=$((at + 40)) conv=notrunc 2>/dev/null
  at=$((at + 60 + size + size % 2))
done
