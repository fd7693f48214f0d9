#!/usr/bin/env bash
# The main job: opens a frame on the QN stand-in's desktop, paints every
# primitive, plays a short scripted session of device input and writes a PNG
# screenshot and an event log to awt-demo-out/. Arguments go to awt-demo
# (awt-demo --help lists them).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup.sh"
cd "$root"
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target awt-demo KOVAW_G
exec "$root/build/bin/awt-demo" "$@"
