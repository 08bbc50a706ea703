#!/usr/bin/env bash
# Renders the application icons from icon.svg (our own artwork).
# Needs ImageMagick's convert (/usr/bin/convert) and python3.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
/usr/bin/convert -background none -density 96 icon.svg -resize 1024x1024 "PNG32:$tmp/1024.png"
for size in 32 128 256 512; do
  /usr/bin/convert "$tmp/1024.png" -resize "${size}x${size}" "PNG32:$tmp/$size.png"
done
cp "$tmp/32.png" 32x32.png
cp "$tmp/128.png" 128x128.png
cp "$tmp/256.png" 128x128@2x.png
/usr/bin/convert "$tmp/256.png" -define icon:auto-resize=256,128,48,32,16 icon.ico
# icns: a header and one PNG entry per size (ic07 128, ic08 256, ic09 512).
python3 - "$tmp" <<'PY'
import struct, sys
entries = b''
for kind, size in ((b'ic07', 128), (b'ic08', 256), (b'ic09', 512)):
    data = open(f'{sys.argv[1]}/{size}.png', 'rb').read()
    entries += kind + struct.pack('>I', len(data) + 8) + data
open('icon.icns', 'wb').write(b'icns' + struct.pack('>I', len(entries) + 8) + entries)
PY
