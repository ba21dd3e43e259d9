#!/usr/bin/env bash
# Cuts each image with two builds of dorvak and fails unless both leave the
# same files, byte for byte, the same exit status and the same console text
# once CR LF line ends are read as LF.
#   tests/compare_builds.sh "REFERENCE COMMAND" "OTHER COMMAND" IMAGE...
# Each command is split at spaces, e.g. "wine build-win/dorvak.exe".
set -euo pipefail
read -r -a reference <<<"$1"
read -r -a other <<<"$2"
shift 2
# The commands run in scratch folders: words that name files become absolute.
for i in "${!reference[@]}"; do [ -f "${reference[$i]}" ] && reference[$i]=$(realpath -- "${reference[$i]}"); done
for i in "${!other[@]}"; do [ -f "${other[$i]}" ] && other[$i]=$(realpath -- "${other[$i]}"); done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
for image in "$@"; do
  image=$(realpath -- "$image")
  for side in reference other; do
    mkdir -p "$scratch/$side"
    rm -rf "${scratch:?}/$side"/*
  done
  a=0; (cd "$scratch/reference" && "${reference[@]}" "$image" >../ref.out 2>../ref.err) || a=$?
  b=0; (cd "$scratch/other" && "${other[@]}" "$image" >../other.out 2>../other.err) || b=$?
  if [ "$a" != "$b" ] ||
     ! diff -r "$scratch/reference" "$scratch/other" >/dev/null ||
     ! cmp -s "$scratch/ref.out" <(tr -d '\r' <"$scratch/other.out") ||
     ! cmp -s "$scratch/ref.err" <(tr -d '\r' <"$scratch/other.err"); then
    echo "differ: $(basename -- "$image") (status $a and $b)"
    failed=1
  else
    echo "same:   $(basename -- "$image") (status $a)"
  fi
done
exit "$failed"
