#!/usr/bin/env bash
# Fails when a room of src/ includes a header of a room above it, naming the
# offending line. The room order, lowest first, is written here and in
# src/CMakeLists.txt (whose room targets make the compiler refuse the same
# includes); a widgets/ folder belongs to its feature's room, and the platform
# bundles (platform/x11, platform/portal, platform/sway) to the platform room.
#
# Every form of include is followed to the file it names: "room/file.h" and
# <room/file.h> from src/, and a relative one ("../editor/file.h",
# "widgets/file.h") from the including file's folder when it climbs or names
# a file there.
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
root=${root%/}

declare -A rank
for i in "${!rooms[@]}"; do
    rank[${rooms[$i]}]=$i
done

# Prints PATH with "." and ".." folded away; fails when it climbs above its start.
normalise() {
    local -a parts=() kept=()
    local part
    IFS=/ read -r -a parts <<<"$1"
    for part in "${parts[@]}"; do
        case $part in
        '' | .) ;;
        ..)
            ((${#kept[@]} > 0)) || return 1
            unset 'kept[-1]'
            ;;
        *) kept+=("$part") ;;
        esac
    done
    local IFS=/
    echo "${kept[*]}"
}

failures=0
report() {
    echo "$1:$2: $3"
    echo "    $4"
    failures=$((failures + 1))
}

while IFS= read -r -d '' file; do
    relative=${file#"$root"/}
    room=${relative%%/*}
    folder=${relative%/*}
    if [[ -z ${rank[$room]+set} ]]; then
        echo "$file: not in any room (${rooms[*]})"
        failures=$((failures + 1))
        continue
    fi
    line_number=0
    while IFS= read -r line || [[ -n $line ]]; do
        line_number=$((line_number + 1))
        if [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]]; then
            quoted=1
        elif [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<([^\>]+)\> ]]; then
            quoted=0
        else
            continue
        fi
        included=${BASH_REMATCH[1]}
        # A quoted include is looked up beside the including file first.
        if [[ $included == ./* || $included == ../* ]] || { ((quoted)) && [[ -e $root/$folder/$included ]]; }; then
            if ! resolved=$(normalise "$folder/$included"); then
                report "$file" "$line_number" "$line" "climbs out of $root"
                continue
            fi
        elif [[ $included == */* ]]; then
            resolved=$included
            if [[ $resolved == */./* || $resolved == */../* ]]; then
                resolved=$(normalise "$resolved") || continue
            fi
        else
            continue # a header beside the file, or a system one
        fi
        target=${resolved%%/*}
        [[ $resolved == */* && -n ${rank[$target]+set} ]] || continue # not one of ours
        if ((rank[$target] > rank[$room])); then
            report "$file" "$line_number" "$line" \
                "$room may not include $target (rooms, lowest first: ${rooms[*]})"
            continue
        fi
        for private in "${private_folders[@]}"; do
            user=${private_folder_user[$private]:-}
            [[ -n $user && $relative == "$user"/* ]] && continue
            if [[ $resolved == "$private"/* && $relative != "$private"/* && $room != app ]]; then
                report "$file" "$line_number" "$line" "only $private itself${user:+, $user} and app may include $private"
            fi
        done
    done <"$file"
done < <(find "$root" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)

if ((failures > 0)); then
    echo "check_layers: $failures include(s) run up the layers"
    exit 1
fi
echo "check_layers: every include stays in its room or below"
