#!/usr/bin/env bash
# Builds the fuzz targets of the other outside inputs with clang, libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer, and runs each for a
# bounded time on its seed corpus (corpus/<target>/ in this folder).
#
#   fuzz/inputs/run_fuzzers.sh [SECONDS] [BUILD_DIR]     (defaults: 30, build-fuzz)
#
# Exits non-zero when a target finds a crash, a memory error, undefined
# behaviour or a broken invariant; the reproducer is left in
# BUILD_DIR/fuzz-inputs-artifacts/.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds=${1:-30}
dir=${2:-build-fuzz}
targets=(fuzz_text_inputs fuzz_code_page fuzz_device_input)

cmake --preset fuzz -B "$dir" >/dev/null
cmake --build "$dir" -j "$(nproc)" --target "${targets[@]}" KOVAW_G
for target in "${targets[@]}"; do
  fuzz/inputs/fuzz_one.sh "$dir/bin/$target" "$seconds" fuzz/inputs/corpus/$target "$dir/fuzz-inputs-artifacts"
done
