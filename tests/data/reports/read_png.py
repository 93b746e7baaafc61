#!/usr/bin/env python3
"""Checks a palette PNG file (signature, every chunk's CRC, the zlib stream) and prints its size and
the number of pixels of each palette colour used: "size W H", then "colour RRGGBB COUNT" lines."""
import struct
import sys
import zlib
from collections import Counter

data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG file"
pos, idat, palette = 8, b"", []
width = height = 0
while pos < len(data):
    length, tag = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
    assert zlib.crc32(tag + body) & 0xFFFFFFFF == crc, "bad CRC in " + tag.decode()
    if tag == b"IHDR":
        width, height, depth, kind = struct.unpack(">IIBB", body[:10])
        assert depth == 8 and kind == 3, "only 8-bit palette pictures"
    elif tag == b"PLTE":
        palette = [body[i:i + 3].hex() for i in range(0, len(body), 3)]
    elif tag == b"IDAT":
        idat += body
    pos += 12 + length
raw = zlib.decompress(idat)
assert len(raw) == (width + 1) * height, "wrong amount of picture data"
counts = Counter()
for y in range(height):
    assert raw[y * (width + 1)] == 0, "unexpected filter"
    counts.update(raw[y * (width + 1) + 1:(y + 1) * (width + 1)])
print("size", width, height)
for index, n in sorted(counts.items()):
    print("colour", palette[index], n)
