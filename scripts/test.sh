#!/usr/bin/env bash
# Builds the project and runs every test, through the CMake presets
# (CMakePresets.json):
#   scripts/test.sh            normal build in build/             (preset default)
#   scripts/test.sh --asan     AddressSanitizer + UBSan in build-asan/  (preset asan)
#   scripts/test.sh --tsan     ThreadSanitizer (clang) in build-tsan/   (preset tsan)
# Extra arguments after -- go to ctest (for example -- -R Gif).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

preset=default
case "${1:-}" in
  --asan) preset=asan; shift ;;
  --tsan) preset=tsan; shift ;;
esac
[ "${1:-}" = "--" ] && shift

jobs=$(nproc)
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$jobs"
ctest --preset "$preset" -j "$jobs" "$@"
