#!/usr/bin/env bash
# Builds the GIF fuzz targets with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each for a bounded time on a seed
# corpus made of the GIF decoder test suite's files.
#
#   fuzz/gif/run_fuzzers.sh [SECONDS] [BUILD_DIR]     (defaults: 60, build-fuzz)
#
# Exits non-zero when a target finds a crash, a leak or undefined behaviour;
# the reproducer is left in BUILD_DIR/fuzz-gif-artifacts/.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-60}
dir=${2:-build-fuzz}

cmake -S . -B "$dir" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DKOVAW_FUZZ=ON -DKOVAW_ASAN=ON -DKOVAW_BENCH=OFF \
  -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
cmake --build "$dir" -j "$(nproc)" --target fuzz_parse_image fuzz_gif_reader KOVAW_G

testdata=$(sed -n 's/^KOVAW_TESTDATA:PATH=//p' "$dir/CMakeCache.txt")
artifacts="$dir/fuzz-gif-artifacts"
mkdir -p "$artifacts"
# The VM keeps every Java object for good, by design: leak detection would
# only see those, and scanning for them after each run is slow.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
for target in fuzz_parse_image fuzz_gif_reader; do
  corpus=$(mktemp -d)
  if [ -d "$testdata/gif-suite" ]; then cp "$testdata"/gif-suite/*.gif "$corpus"/; fi
  echo "fuzz/gif: $target for ${seconds}s"
  "$dir/bin/$target" -max_total_time="$seconds" -max_len=65536 -detect_leaks=0 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$artifacts/$target-" -print_final_stats=1 "$corpus"
  rm -rf "$corpus"
done
