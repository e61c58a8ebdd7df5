#!/usr/bin/env bash
# Runs every fuzz target in DIR for SECONDS each, starting from its committed seeds in
# fuzz/corpus/<target>/. New inputs go to a scratch folder so the tree stays clean.
set -euo pipefail
dir=${1:?usage: run-fuzzers.sh DIR [SECONDS]}
seconds=${2:-30}
root=$(cd "$(dirname "$0")/.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

shopt -s nullglob
targets=("$dir"/*)
if [ ${#targets[@]} -eq 0 ]; then
  echo "run-fuzzers: no fuzz targets in $dir" >&2
  exit 1
fi
for target in "${targets[@]}"; do
  [ -f "$target" ] && [ -x "$target" ] || continue
  name=$(basename "$target")
  seeds="$root/fuzz/corpus/$name"
  mkdir -p "$scratch/$name"
  echo "run-fuzzers: $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$scratch/$name/" \
    "$scratch/$name" "$seeds" 2>"$scratch/$name.log" || {
    tail -n 60 "$scratch/$name.log" >&2
    # Keep the failing input: the scratch folder goes with this script.
    kept="$dir/../fuzz-artifacts/$name"
    mkdir -p "$kept"
    cp "$scratch/$name"/crash-* "$scratch/$name"/leak-* "$scratch/$name"/oom-* \
      "$scratch/$name"/timeout-* "$kept/" 2>/dev/null || true
    echo "run-fuzzers: $name failed; its input is kept in $(cd "$kept" && pwd)" >&2
    exit 1
  }
  grep -E '^(#[0-9]+.*DONE|stat::number_of_executed_units)' "$scratch/$name.log" || true
done
echo "run-fuzzers: all targets passed"
