#!/usr/bin/env bash
# Runs the decoder fuzz targets for longer than the test suite does (which
# gives each a few seconds). Needs clang with libFuzzer (setup.sh installs it).
# Usage: scripts/fuzz.sh [SECONDS per target, default 600]
# Inputs that crash are kept in fuzz-artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
cmake -S fuzz -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"$(nproc 2>/dev/null || echo 2)"
mkdir -p fuzz-artifacts
for target in snap_index shortcut_table; do
    echo "== fuzz_$target for ${seconds}s"
    VELKIN_FUZZ_ARTIFACTS="$PWD/fuzz-artifacts/" fuzz/run_fuzzer.sh "build-fuzz/fuzz_$target" "fuzz/corpus/$target" "$seconds"
done
