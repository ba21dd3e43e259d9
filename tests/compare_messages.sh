#!/usr/bin/env bash
# Runs dorvak and d88ls of two builds on the folder and file cases of the
# suite, each in a fresh folder set up alike, and fails unless both give the
# same exit status and the same console text (CR LF read as LF). Differences
# the other build cannot help are listed in KNOWN and are reported, not
# failed: README's Windows section names them.
#   tests/compare_messages.sh NATIVE_BUILD_DIR "WINE" OTHER_BUILD_DIR
# e.g. tests/compare_messages.sh build wine build-win, which runs
# build/dorvak against "wine build-win/dorvak.exe".
set -euo pipefail
native=$(realpath -- "$1")
read -r -a launcher <<<"$2"
other=$(realpath -- "$3")
# The native open-failure message follows the locale: in C it is the Shift-JIS
# bytes the Windows build writes when redirected.
export LC_ALL=C
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$native/make_d88" sample "$scratch/sample.d88"
"$native/make_d88" damaged "$scratch/damaged.d88"

# A case: its name, the shell lines that set up the folder, the program and its arguments.
cases=(
  "output folder|mkdir MUS03|dorvak ../sample.d88"
  "output FIFO with no reader|mkfifo MUS08|dorvak ../sample.d88"
  "output read-only|touch DRIVER; chmod 444 DRIVER|dorvak ../sample.d88"
  "image is a folder|mkdir image.d88|dorvak image.d88"
  "image missing||dorvak missing.d88"
  "image named -x after --|cp ../sample.d88 ./-x.d88|dorvak -- -x.d88"
  "a damaged image||dorvak ../damaged.d88"
  "a file of 1 byte|printf x >one.d88|dorvak one.d88"
  "output a link to nowhere|ln -s nowhere MUS01|dorvak ../sample.d88"
  "d88ls of a folder||d88ls ."
  "d88ls of a missing file||d88ls missing.d88"
  "d88ls after --|cp ../sample.d88 ./-x.d88|d88ls -- -x.d88 0"
  "d88ls of a file of 1 byte|printf x >one.d88|d88ls one.d88"
)
# Windows has no link of this kind to tell apart: the name reaches nothing.
KNOWN=("output a link to nowhere")

failed=0
for entry in "${cases[@]}"; do
  IFS='|' read -r name setup command <<<"$entry"
  read -r program args <<<"$command"
  read -r -a args <<<"$args"
  for side in native other; do
    rm -rf "${scratch:?}/$side" && mkdir "$scratch/$side"
    (cd "$scratch/$side" && eval "$setup")
  done
  a=0; (cd "$scratch/native" && timeout 60 "$native/$program" "${args[@]}" >../native.out 2>../native.err) || a=$?
  b=0; (cd "$scratch/other" && timeout 60 "${launcher[@]}" "$other/$program.exe" "${args[@]}" >../other.out 2>../other.err) || b=$?
  if [ "$a" = "$b" ] && cmp -s "$scratch/native.out" <(tr -d '\r' <"$scratch/other.out") &&
     cmp -s "$scratch/native.err" <(tr -d '\r' <"$scratch/other.err"); then
    echo "same: $name"
    continue
  fi
  known=0
  for k in "${KNOWN[@]}"; do [ "$k" = "$name" ] && known=1; done
  echo "$([ "$known" = 1 ] && echo "differ, as README says" || echo differ): $name (status $a and $b)"
  diff <(cat "$scratch/native.out" "$scratch/native.err") <(tr -d '\r' <"$scratch/other.out"; tr -d '\r' <"$scratch/other.err") |
    sed 's/^/    /' || true
  [ "$known" = 1 ] || failed=1
done
exit "$failed"
