#!/usr/bin/env bash
# Runs one fuzz target for SECONDS on a copy of its seed corpus (libFuzzer
# adds what it finds to the first corpus folder; the seeds stay as they are).
# Usage: run_fuzzer.sh BINARY SEED_FOLDER SECONDS
set -euo pipefail
binary=$1 seeds=$2 seconds=$3
work=$(mktemp -d /tmp/velkin-fuzz.XXXXXX)
trap 'rm -rf "$work"' EXIT
cp -r "$seeds"/. "$work/"
# The decoders never need much; a runaway input is a finding.
"$binary" -max_total_time="$seconds" -rss_limit_mb=1024 -max_len=65536 -timeout=10 \
    -artifact_prefix="${VELKIN_FUZZ_ARTIFACTS:-$work/}" "$work"
