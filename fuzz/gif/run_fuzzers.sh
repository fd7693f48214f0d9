#!/usr/bin/env bash
# Builds the GIF fuzz targets with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each for a bounded time on a seed
# corpus made of the GIF decoder test suite's files.
#
#   fuzz/gif/run_fuzzers.sh [SECONDS] [BUILD_DIR]     (defaults: 60, build-fuzz)
#
# Exits non-zero when a target finds a crash, a memory error or undefined
# behaviour; the reproducer is left in BUILD_DIR/fuzz-gif-artifacts/. In a
# build configured this way, `ctest -L fuzz` runs the same two bounded runs
# (KOVAW_FUZZ_SECONDS each, 60 by default).
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-60}
dir=${2:-build-fuzz}

cmake --preset fuzz -B "$dir" >/dev/null
cmake --build "$dir" -j "$(nproc)" --target fuzz_parse_image fuzz_gif_reader KOVAW_G

testdata=$(sed -n 's/^KOVAW_TESTDATA:PATH=//p' "$dir/CMakeCache.txt")
for target in fuzz_parse_image fuzz_gif_reader; do
  fuzz/gif/fuzz_one.sh "$dir/bin/$target" "$seconds" "$testdata/gif-suite" "$dir/fuzz-gif-artifacts"
done
