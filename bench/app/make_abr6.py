#!/usr/bin/env python3
"""Writes a version 6.2 ABR library of sampled tips, about TARGET_MB large.

Usage: make_abr6.py OUT.abr [TARGET_MB]

Our own writer only writes version 2, so the version 6 library the import
benchmark reads is laid out here with struct: a "samp" section of tips
(a 36-character id, then the 264 bytes Photoshop puts before the header,
then top, left, bottom, right, depth 8 and the compression byte), every
other tip raw and the rest PackBits, followed by an empty "patt" section.
No "desc" section, so readers name the tips themselves.
"""

import math
import struct
import sys


def packbits_row(row):
    # Runs of one byte as repeats, the rest as literals of up to 128 bytes.
    out = bytearray()
    i, n = 0, len(row)
    while i < n:
        j = i
        while j < n and j - i < 128 and row[j] == row[i]:
            j += 1
        if j - i >= 3:
            out.append(257 - (j - i))
            out.append(row[i])
            i = j
            continue
        k = i
        while k < n and k - i < 128 and not (k + 2 < n and row[k] == row[k + 1] == row[k + 2]):
            k += 1
        out.append(k - i - 1)
        out += row[i:k]
        i = k
    return bytes(out)


def tip(side, seed):
    # A soft disc with rings, transparent corners: runs at the edges,
    # literals inside.
    rows = []
    c = (side - 1) / 2.0
    for y in range(side):
        dy = y - c
        row = bytearray(side)
        for x in range(side):
            d = math.hypot(x - c, dy) / c
            if d < 1.0:
                row[x] = int(255 * (1.0 - d) * (0.75 + 0.25 * math.sin(d * 20 + seed))) & 255
        rows.append(bytes(row))
    return rows


def entry(index, side, compressed):
    ident = ("%08x-0000-4000-8000-%012x" % (index, index)).encode("ascii")
    head = struct.pack(">B", len(ident)) + ident + bytes(264)
    head += struct.pack(">iiiiHB", 0, 0, side, side, 8, 1 if compressed else 0)
    rows = tip(side, index % 7)
    if compressed:
        packed = [packbits_row(r) for r in rows]
        body = b"".join(struct.pack(">H", len(p)) for p in packed) + b"".join(packed)
    else:
        body = b"".join(rows)
    data = head + body
    pad = (4 - len(data) % 4) % 4
    return struct.pack(">I", len(data)) + data + bytes(pad)


def main():
    out = sys.argv[1]
    target = int(float(sys.argv[2]) * 1024 * 1024) if len(sys.argv) > 2 else 30 * 1024 * 1024
    sides = [320, 480, 640, 760, 900]
    # The tips are the same five sizes over and over: make each once.
    cache = {}
    samp = bytearray()
    i = 0
    while len(samp) < target:
        side = sides[i % len(sides)]
        compressed = i % 2 == 1
        key = (side, compressed, i % 7)
        if key not in cache:
            cache[key] = entry(0, side, compressed)
        e = bytearray(cache[key])
        ident = ("%08x-0000-4000-8000-%012x" % (i, i)).encode("ascii")
        e[5:5 + len(ident)] = ident
        samp += e
        i += 1
    with open(out, "wb") as f:
        f.write(struct.pack(">HH", 6, 2))
        f.write(b"8BIMsamp" + struct.pack(">I", len(samp)))
        f.write(samp)
        f.write(b"8BIMpatt" + struct.pack(">I", 0))
    print(i)


if __name__ == "__main__":
    main()
