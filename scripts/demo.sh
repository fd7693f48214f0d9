#!/usr/bin/env bash
# The main job: opens a frame on the QN stand-in's desktop, paints every
# primitive, plays a short scripted session of device input and writes a PNG
# screenshot and an event log to awt-demo-out/. Arguments go to awt-demo
# (awt-demo --help lists them).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build" -G Ninja >/dev/null
cmake --build "$root/build" -j "$(nproc)" --target awt-demo
exec "$root/build/bin/awt-demo" "$@"
