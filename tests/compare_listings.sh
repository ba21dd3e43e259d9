#!/usr/bin/env bash
# Lists each image with two builds of d88ls, in each of its four modes, and
# fails unless both give the same bytes and the same exit status.
#   tests/compare_listings.sh "REFERENCE COMMAND" "OTHER COMMAND" IMAGE...
# Each command is split at spaces, e.g. "qemu-s390x-static build-s390x/d88ls".
set -euo pipefail
read -r -a reference <<<"$1"
read -r -a other <<<"$2"
shift 2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
for image in "$@"; do
  for mode in "" --all --json "--all --json"; do
    # shellcheck disable=SC2086
    a=0; "${reference[@]}" $mode "$image" >"$scratch/ref" 2>&1 || a=$?
    # shellcheck disable=SC2086
    b=0; "${other[@]}" $mode "$image" >"$scratch/other" 2>&1 || b=$?
    if [ "$a" != "$b" ] || ! cmp -s "$scratch/ref" "$scratch/other"; then
      echo "differ: $(basename -- "$image") ${mode:-(default)} (status $a and $b)"
      failed=1
    fi
  done
done
[ "$failed" = 0 ] && echo "same listings of $# images in four modes"
exit "$failed"
