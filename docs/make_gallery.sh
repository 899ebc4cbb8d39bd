#!/usr/bin/env bash
# Renders the demo scene through a grid of settings and lays the pictures out
# as labelled contact sheets in docs/ (ImageMagick's montage):
#   gallery-size-strength.png   sizes against strengths, the same over life
#   gallery-curves.png          the three curve shapes on each of the curves
#   gallery-colour-source.png   material colour against user colours
#   gallery-presets.png         every preset that comes with glowhost
# usage: docs/make_gallery.sh   (after make windows)
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
glowhost() { "$top/bin/glowhost" "$@"; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
size=480x270
tile=0

# render LABEL SETTINGS...: one tile, glowed with the defaults changed by SETTINGS
# (NAME=VALUE, or --preset NAME).
render() {
    local label=$1
    shift
    local assignments=() preset=()
    for setting in "$@"; do
        case $setting in
            --preset=*) preset=(--preset "${setting#--preset=}") ;;
            *) assignments+=("$setting") ;;
        esac
    done
    tile=$((tile + 1))
    local name
    name=$(printf '%s/%03d' "$work" "$tile")
    glowhost settings "${preset[@]}" "${assignments[@]}" --out "$name.bin" >/dev/null
    glowhost render --demo --size "$size" --settings "$name.bin" --quiet --out "$name.png" >/dev/null
    printf '%s\n' "$label" >"$name.label"
}

# sheet FILE COLUMNS: the tiles rendered since the last sheet, in order.
sheet() {
    local args=()
    for picture in "$work"/*.png; do
        args+=(-label "$(cat "${picture%.png}.label")" "$picture")
    done
    montage "${args[@]}" -tile "$2x" -geometry +4+4 -background '#202020' -fill white \
        -pointsize 13 "$top/docs/$1"
    rm -f "$work"/*.png "$work"/*.label "$work"/*.bin
    echo "docs/$1"
}

flat() { echo "birthSize=$1" "deathSize=$1" "birthStrength=$2" "deathStrength=$2"; }

for s in 3 8 16 32; do
    for k in 0.5 1 2 4; do
        # shellcheck disable=SC2046
        render "size $s, strength $k" $(flat "$s" "$k")
    done
done
sheet gallery-size-strength.png 4

# Each curve in turn runs from its birth value to its death value in three
# shapes; the other two stay flat.
user="colorSource=user birthColor=65535,60000,30000,65535 deathColor=50000,6000,1000,65535"
for shape in smooth ease-out ease-in; do
    render "sizeCurve $shape: 16 to 2" birthSize=16 deathSize=2 birthStrength=2 deathStrength=2 \
        "sizeCurve=0,$shape,1"
    render "strengthCurve $shape: 3 to 0" birthSize=10 deathSize=10 birthStrength=3 \
        deathStrength=0 "strengthCurve=0,$shape,1"
    # shellcheck disable=SC2086
    render "colorCurve $shape: yellow to red" birthSize=10 deathSize=10 birthStrength=2 \
        deathStrength=2 $user "colorCurve=0,$shape,1"
done
sheet gallery-curves.png 3

render "material: each particle's own colour" birthSize=12 deathSize=12 birthStrength=2 deathStrength=2
# shellcheck disable=SC2086
render "user: birth and death colours" birthSize=12 deathSize=12 birthStrength=2 deathStrength=2 $user
sheet gallery-colour-source.png 2

for preset in $(glowhost settings --presets | tr -d '\r'); do
    render "preset $preset" "--preset=$preset"
done
sheet gallery-presets.png 3
