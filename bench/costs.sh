#!/usr/bin/env bash
# Counts what a whole dorvak run costs, start-up included, and fails when it
# is over its bounds:
#   - dorvak, d88ls and d88 need nothing but the C library at run time (ldd);
#   - on the sample image, at most 1.4 times the instructions of the floor
#     program (valgrind --tool=callgrind) and at most 200 system calls. Both
#     are linked with BIND_NOW, so every function a program imports from the
#     C library is bound at start-up, called or not: dorvak imports about
#     five times as many as the floor (the script prints both), and binding
#     the rest costs about 0.065 of the floor's run (1.29 with lazy binding);
#   - on the worst-case image, at most 50,000 system calls (strace -f -c).
#   bench/costs.sh BUILD_DIR      (configured with -DDORVAK_BENCH=ON)
set -euo pipefail
build=$(realpath -- "${1:-build}")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$build/make_d88" sample "$scratch/sample.d88"
"$build/make_d88" worst "$scratch/worst.d88"
failed=0

check() {  # check WHAT VALUE BOUND
  if awk -v v="$2" -v b="$3" 'BEGIN { exit !(v <= b) }'; then
    printf 'ok    %-44s %12s (bound %s)\n' "$1" "$2" "$3"
  else
    printf 'FAIL  %-44s %12s (bound %s)\n' "$1" "$2" "$3"
    failed=1
  fi
}

# Runs a command in a fresh working directory, quietly.
in_fresh_dir() {
  local dir
  dir=$(mktemp -d "$scratch/run.XXXXXX")
  (cd "$dir" && "$@" >/dev/null 2>&1) || true
}

instructions() {  # instructions PROGRAM IMAGE
  local log=$scratch/callgrind.log
  in_fresh_dir valgrind --tool=callgrind --callgrind-out-file=/dev/null --log-file="$log" "$1" "$2"
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$log"
}

syscalls() {  # syscalls PROGRAM IMAGE
  local log=$scratch/strace.log
  in_fresh_dir strace -f -c -o "$log" "$1" "$2"
  awk '$NF == "total" { print $(NF - 2) ~ /^[0-9]+$/ ? $(NF - 2) : $(NF - 1) }' "$log"
}

for program in dorvak d88ls d88; do
  libraries=$(ldd "$build/$program" | awk '{ print $1 }' | grep -v -E '^(linux-vdso|linux-gate)' | sed 's|.*/||' | sort | tr '\n' ' ')
  echo "$program needs: $libraries"
  if echo "$libraries" | grep -q -E 'libstdc\+\+|libm\.|libgcc_s'; then
    echo "FAIL  $program needs more than the C library"
    failed=1
  fi
done

dorvak=$(instructions "$build/dorvak" "$scratch/sample.d88")
floor=$(instructions "$build/bench/floor" "$scratch/sample.d88")
echo "instructions on the sample image: dorvak $dorvak, floor $floor"
echo "  (functions imported, each bound at start-up: dorvak $(nm -D --undefined-only "$build/dorvak" | grep -c @)," \
  "floor $(nm -D --undefined-only "$build/bench/floor" | grep -c @))"
check "instructions, dorvak / floor" "$(awk -v a="$dorvak" -v b="$floor" 'BEGIN { printf "%.3f", a / b }')" 1.4
check "system calls on the sample image" "$(syscalls "$build/dorvak" "$scratch/sample.d88")" 200
echo "  (the floor program makes $(syscalls "$build/bench/floor" "$scratch/sample.d88"))"
check "system calls on the worst-case image" "$(syscalls "$build/dorvak" "$scratch/worst.d88")" 50000
exit "$failed"
