#!/bin/sh
# Makes the seeds of the image readers' fuzz target: a 7 x 5 picture as
# ImageMagick writes TIFFs, in every layout the readers take (grey,
# grey+alpha, palette, RGB, RGBA at 1, 2, 4, 8 and 16 bits), uncompressed,
# PackBits and LZW, with the predictor where libtiff allows it (8 and 16
# bits), in both byte orders. A layout that ImageMagick refuses is skipped. The seeds
# are committed; run this from the tree's root to make them again.
set -eu
out=tests/fuzz/tiff-corpus
./cmake/install-packages imagemagick
mkdir -p "$out"
picture=$(mktemp --suffix=.png)
trap 'rm -f "$picture"' EXIT
# Colour and alpha that change across the picture, so that every sample differs.
convert -size 7x5 gradient:'#ff2000ff'-'#10a0ff30' -rotate 90 -resize 7x5! "$picture"
for type in Grayscale GrayscaleAlpha Palette TrueColor TrueColorAlpha; do
    for depth in 1 2 4 8 16; do
        for compression in None RLE LZW LZW-predictor; do
            for endian in lsb msb; do
                predictor=
                case $compression in LZW-predictor) predictor="-define tiff:predictor=2" ;; esac
                # libtiff differences 8- and 16-bit samples only.
                if [ -n "$predictor" ] && [ "$depth" -lt 8 ]; then continue; fi
                name="$out/$(echo "$type" | tr 'A-Z' 'a-z')-$depth-$(echo "$compression" | tr 'A-Z' 'a-z')-$endian.tif"
                convert "$picture" -type "$type" -depth "$depth" -compress "${compression%-predictor}" \
                    $predictor -define tiff:endian=$endian \
                    -define tiff:rows-per-strip=2 "$name" 2>/dev/null ||
                    { rm -f "$name"; echo "skipped: $name"; }
            done
        done
    done
done
