#!/usr/bin/env bash
# Renders the icon's PNG sizes from jp.corvane.cv7f.svg. The PNGs are committed; run this again
# after changing the drawing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bash "$here/../../scripts/install-deps.sh" librsvg2-bin
for size in 16 24 32 48 64 128 256; do
    mkdir -p "$here/${size}x${size}"
    rsvg-convert -w "$size" -h "$size" "$here/jp.corvane.cv7f.svg" -o "$here/${size}x${size}/jp.corvane.cv7f.png"
done
