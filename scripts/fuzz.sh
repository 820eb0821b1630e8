#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for SECONDS (default 180).
#   bash scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-180}
bash scripts/install-deps.sh
build=build-fuzz
CC=clang-14 CXX=clang++-14 cmake -S . -B $build -G Ninja -DTARVOLIN_FUZZ=ON -DTARVOLIN_SANITIZE=ON \
  -DTARVOLIN_TESTS=OFF -DTARVOLIN_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build $build -j"$(nproc)" --target fuzz_filter fuzz_money
for target in fuzz_filter fuzz_money; do
  mkdir -p $build/corpus-$target
  echo "== $target for ${seconds}s"
  ASAN_OPTIONS=detect_leaks=1 $build/fuzz/$target -max_total_time="$seconds" -print_final_stats=1 \
    $build/corpus-$target 2>&1 | tail -n 12
done
