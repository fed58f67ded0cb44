#!/bin/bash
# Builds the benchmarks in release mode into build-bench/, runs every
# bench/*_bench.cpp benchmark (or those whose names match FILTER) on an Xvfb
# screen of its own at each size, and prints one table.
#
#   bench/run.sh [FILTER]            FILTER: a regular expression over benchmark names
#   SIZES="1920x1080 3840x2160" bench/run.sh     the screens (depth 24), the default
set -euo pipefail
cd "$(dirname "$0")/.."

filter=${1:-.}
sizes=${SIZES:-1920x1080 3840x2160}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

scripts/install-deps.sh test
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DPINTRAVO_BENCH=ON >/dev/null
cmake --build build-bench -j "$(nproc)" --target pintravo_bench

for size in $sizes; do
  echo "Running on a ${size}x24 screen..." >&2
  tests/support/with-xvfb.sh --screen "${size}x24" -- build-bench/bench/pintravo_bench \
    --benchmark_filter="$filter" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_format=json --benchmark_out="$out/$size.json" --benchmark_out_format=json >/dev/null
done

/usr/bin/python3 - "$out" $sizes <<'PY'
import json, os, sys

out, sizes = sys.argv[1], sys.argv[2:]
skip = {"name", "family_index", "per_family_instance_index", "run_name", "run_type", "repetitions",
        "repetition_index", "threads", "aggregate_name", "aggregate_unit", "iterations", "real_time", "cpu_time",
        "time_unit", "label", "error_occurred", "error_message"}
context = None
rows = []
for size in sizes:
    with open(os.path.join(out, f"{size}.json")) as f:
        data = json.load(f)
    context = data["context"]
    for b in data["benchmarks"]:
        if b.get("aggregate_name") != "median" and not b.get("error_occurred"):
            continue
        counters = {k: v for k, v in b.items() if k not in skip}
        rows.append((b["run_name"].split("/")[0], size, b.get("real_time", 0), b.get("time_unit", ""), counters,
                     b.get("error_message")))

def number(v):
    return f"{v:,.0f}" if abs(v) >= 100 else f"{v:.3g}"

print(f"{context['date']}, {context['num_cpus']} CPUs, load "
      f"{' '.join(f'{x:.2f}' for x in context.get('load_avg', []))}; median of 5 repetitions, wall time")
print()
print("| benchmark | screen | time | counters |")
print("|---|---|---|---|")
for name, size, time, unit, counters, error in rows:
    extra = f"skipped: {error}" if error else ", ".join(f"{k} {number(v)}" for k, v in counters.items())
    print(f"| {name} | {size} | {number(time)} {unit} | {extra} |")
PY
