# Sourced by the benchmarks.

# Writes into folder $1 the three kinds of image of the sizes real ones
# have: the sample (2D, 407 KiB), the damaged sample and a 2HD disk
# (1.2 MiB), as sample.d88, damaged.d88 and 2hd.d88; $build is the build.
make_kinds() {  # make_kinds FOLDER
  "$build/make_d88" sample "$1/sample.d88"
  "$build/make_d88" damaged "$1/damaged.d88"
  "$build/make_d88" collection "$1/disks.d88"
  head -c 1260176 "$1/disks.d88" >"$1/2hd.d88"
  rm "$1/disks.d88"
}

# The best of three runs of a command, in seconds, its files in the page
# cache from the first.
best() {  # best COMMAND...
  local least=""
  for _ in 1 2 3; do
    local start end took
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s.%N)
    took=$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f", e - s }')
    least=$(awk -v a="${least:-$took}" -v b="$took" 'BEGIN { print (b < a ? b : a) }')
  done
  echo "$least"
}
