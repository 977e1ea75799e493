#!/usr/bin/env python3
"""Writes small ABR brush libraries with struct, from the public layout.

Usage: abr_peer.py FOLDER

FOLDER/peer2.abr is version 2: two sampled brushes, "Peer Raw" (3 x 4,
raw) and "Peer Packed" (2 x 5, PackBits), spacings 30 and 60.
FOLDER/peer6.abr is version 6.2: a "samp" section of the same two tips
(36-character ids, as Photoshop writes and GIMP expects, then the 264-byte
layout), an empty "patt" section
and no "desc", so readers name the tips themselves.
"""

import struct
import sys

RAW = (3, 4, bytes([0, 64, 128, 192, 255, 10, 20, 30, 40, 50, 60, 70]))
PACKED = (2, 5, bytes([200, 200, 200, 200, 7, 1, 2, 3, 4, 5]))


def packbits_row(row):
    out = bytearray()
    i, n = 0, len(row)
    while i < n:
        j = i
        while j < n and j - i < 128 and row[j] == row[i]:
            j += 1
        if j - i >= 3:
            out += struct.pack(">bB", 1 - (j - i), row[i])
            i = j
            continue
        k = i
        while k < n and k - i < 128 and not (k + 2 < n and row[k] == row[k + 1] == row[k + 2]):
            k += 1
        out += struct.pack(">B", k - i - 1) + row[i:k]
        i = k
    return bytes(out)


def tip_image(rows, cols, data, packed):
    head = struct.pack(">iiiiHB", 0, 0, rows, cols, 8, 1 if packed else 0)
    if not packed:
        return head + data
    lines = [packbits_row(data[r * cols:(r + 1) * cols]) for r in range(rows)]
    return head + b"".join(struct.pack(">H", len(p)) for p in lines) + b"".join(lines)


def unicode_name(text):
    chars = text + "\0"
    return struct.pack(">I", len(chars)) + chars.encode("utf-16-be")


def v2_record(name, spacing, tip, packed):
    body = struct.pack(">IH", 0, spacing) + unicode_name(name)
    body += struct.pack(">B4h", 0, 0, 0, 0, 0) + tip_image(*tip, packed)
    return struct.pack(">HI", 2, len(body)) + body


def samp_entry(ident, tip, packed):
    data = struct.pack(">B", len(ident)) + ident.encode("ascii") + bytes(264) + tip_image(*tip, packed)
    pad = (4 - len(data) % 4) % 4
    return struct.pack(">I", len(data)) + data + bytes(pad)


def main():
    folder = sys.argv[1]
    with open(folder + "/peer2.abr", "wb") as f:
        f.write(struct.pack(">HH", 2, 2))
        f.write(v2_record("Peer Raw", 30, RAW, False))
        f.write(v2_record("Peer Packed", 60, PACKED, True))
    samp = samp_entry("00000001-0000-4000-8000-000000000001", RAW, False)
    samp += samp_entry("00000002-0000-4000-8000-000000000002", PACKED, True)
    with open(folder + "/peer6.abr", "wb") as f:
        f.write(struct.pack(">HH", 6, 2))
        f.write(b"8BIMsamp" + struct.pack(">I", len(samp)) + samp)
        f.write(b"8BIMpatt" + struct.pack(">I", 0))


if __name__ == "__main__":
    main()
