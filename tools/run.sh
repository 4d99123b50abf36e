#!/usr/bin/env bash
# Sets up, builds (release) and starts the main program.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/setup.sh

build=${VP_RUN_BUILD_DIR:-build/release}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
# -O2, the level Debian builds its packages with: CMake's Release default,
# -O3, compiles longer.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DVP_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"

exec tools/launch.sh "$build" "$@"
