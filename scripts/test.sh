#!/usr/bin/env bash
# Builds the project and runs every test.
#   scripts/test.sh            normal build in build/
#   scripts/test.sh --asan     AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/
#   scripts/test.sh --tsan     ThreadSanitizer build in build-tsan/
# Extra arguments after -- go to ctest (for example -- -R Gif).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

dir=build
opts=()
case "${1:-}" in
  --asan) dir=build-asan; opts=(-DKOVAW_ASAN=ON -DKOVAW_BENCH=OFF); shift ;;
  --tsan) dir=build-tsan; export TSAN_OPTIONS="halt_on_error=1 ${TSAN_OPTIONS:-}"; opts=(-DKOVAW_TSAN=ON -DKOVAW_BENCH=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++); shift ;;
esac
[ "${1:-}" = "--" ] && shift

jobs=$(nproc)
cmake -S . -B "$dir" -G Ninja "${opts[@]}" >/dev/null
cmake --build "$dir" -j "$jobs"
ctest --test-dir "$dir" --output-on-failure -j "$jobs" "$@"
