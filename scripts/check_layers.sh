#!/usr/bin/env bash
# Fails when a room of src/ includes a header of a room above it, naming the
# offending line. The room order, lowest first, is written here and nowhere
# else; a widgets/ folder belongs to its feature's room, and the platform
# bundles (platform/x11, platform/portal, platform/sway) to the platform room.
#
# Usage: scripts/check_layers.sh [SOURCE_ROOT]   (default: the repository's src/)
set -euo pipefail

rooms=(support platform library recognition sensitive appearance capture shortcuts editor app)

# Implementation folders: only their own files and the app (the composition
# root) may include them, so that callers never depend on one bundle.
private_folders=(platform/x11 platform/portal platform/sway recognition/tesseract)
# The one other folder each may be included by, where one bundle builds on another.
declare -A private_folder_user=([platform/sway]=platform/portal)

root=${1:-"$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/src"}

declare -A rank
for i in "${!rooms[@]}"; do
    rank[${rooms[$i]}]=$i
done

failures=0
while IFS= read -r -d '' file; do
    relative=${file#"$root"/}
    room=${relative%%/*}
    if [[ -z ${rank[$room]+set} ]]; then
        echo "$file: not in any room (${rooms[*]})"
        failures=$((failures + 1))
        continue
    fi
    line_number=0
    while IFS= read -r line; do
        line_number=$((line_number + 1))
        [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]] || continue
        included=${BASH_REMATCH[1]}
        [[ $included == */* ]] || continue # a header beside the file
        target=${included%%/*}
        [[ -n ${rank[$target]+set} ]] || continue # not one of ours
        if ((rank[$target] > rank[$room])); then
            echo "$file:$line_number: $line"
            echo "    $room may not include $target (rooms, lowest first: ${rooms[*]})"
            failures=$((failures + 1))
            continue
        fi
        for folder in "${private_folders[@]}"; do
            user=${private_folder_user[$folder]:-}
            [[ -n $user && $relative == "$user"/* ]] && continue
            if [[ $included == "$folder"/* && $relative != "$folder"/* && $room != app ]]; then
                echo "$file:$line_number: $line"
                echo "    only $folder itself${user:+, $user} and app may include $folder"
                failures=$((failures + 1))
            fi
        done
    done <"$file"
done < <(find "$root" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)

if ((failures > 0)); then
    echo "check_layers: $failures include(s) run up the layers"
    exit 1
fi
echo "check_layers: every include stays in its room or below"
