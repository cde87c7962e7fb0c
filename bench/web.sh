#!/usr/bin/env bash
# The page's speed: ready time, mirvex.run both ways on the longest UTF-8
# text, and the WebAssembly core beside the native one (bench/web.mjs).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset web > /dev/null
cmake --build --preset web --target mirvex_page core_throughput_wasm -j "$(nproc)" > /dev/null
cmake -S . -B build-bench -DMIRVEX_BENCHMARKS=ON -DMIRVEX_TESTS=OFF -DMIRVEX_STATIC=ON > /dev/null
cmake --build build-bench --target mirvex core_throughput -j "$(nproc)" > /dev/null
MIRVEX_PAGE="$PWD/build-web/mirvex.html" MIRVEX_BINARY="$PWD/build-bench/mirvex" \
  node bench/web.mjs build-web/core_throughput.wasm build-bench/bench/core_throughput
