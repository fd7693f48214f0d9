#!/usr/bin/env bash
# Builds the pixel-conversion fuzz target with clang, libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer and runs it for a bounded
# time (from an empty corpus).
#
#   fuzz/image/run_fuzzers.sh [SECONDS] [BUILD_DIR]     (defaults: 60, build-fuzz)
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-60}
dir=${2:-build-fuzz}

cmake -S . -B "$dir" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DKOVAW_FUZZ=ON -DKOVAW_ASAN=ON -DKOVAW_BENCH=OFF \
  -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
cmake --build "$dir" -j "$(nproc)" --target fuzz_pixel_convert KOVAW_G
fuzz/gif/fuzz_one.sh "$dir/bin/fuzz_pixel_convert" "$seconds" fuzz/image/no-seeds "$dir/fuzz-image-artifacts"
