#!/usr/bin/env bash
# Runs a GoogleTest program in shards at once, each shard's output in a log
# of its own; prints each shard's PASSED line, or a failing shard's whole log.
#   tests/sharded.sh PROGRAM SHARDS
set -uo pipefail
program=$1 shards=$2
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
pids=()
for ((i = 0; i < shards; ++i)); do
  GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$i "$program" >"$logs/$i.log" 2>&1 &
  pids+=($!)
done
status=0
for ((i = 0; i < shards; ++i)); do
  if wait "${pids[$i]}"; then
    grep -E '^\[  PASSED  \]' "$logs/$i.log" | sed "s|^|$(basename "$program") shard $i: |"
  else
    cat "$logs/$i.log"
    status=1
  fi
done
exit "$status"
