#!/usr/bin/env python3
"""A GRD gradient library peer written from the format's public layout.

  grd_peer.py write 3|5 OUT   writes the two sample gradients in that version
  grd_peer.py read IN         prints a version 5 library's gradients as JSON
"""
import json
import struct
import sys

SAMPLES = [
    ("Sunset", [(0, (255, 0, 0), 50), (2048, (255, 128, 0), 25), (4096, (0, 0, 255), 50)], [(0, 100), (4096, 40)]),
    ("Grass", [(0, (0, 64, 0), 50), (4096, (128, 255, 128), 50)], [(0, 100), (4096, 100)]),
]


def u16(v): return struct.pack(">H", v)
def u32(v): return struct.pack(">I", v)
def key(k): return u32(0) + k.encode() if len(k) == 4 else u32(len(k)) + k.encode()
def ustr(s): return u32(len(s) + 1) + "".join(s).encode("utf-16-be") + b"\0\0"
def doub(v): return b"doub" + struct.pack(">d", v)
def long(v): return b"long" + u32(v)
def enum(t, v): return b"enum" + key(t) + key(v)


def obj(cls, items):
    out = ustr("") + key(cls) + u32(len(items))
    for k, v in items:
        out += key(k) + v
    return b"Objc" + out


def write3(out):
    data = b"8BGR" + u16(3) + u16(len(SAMPLES))
    for name, colours, opacities in SAMPLES:
        raw = name.encode()
        pas = bytes([len(raw)]) + raw
        if len(pas) % 2:
            pas += b"\0"
        data += pas + u16(len(colours))
        for loc, (r, g, b), mid in colours:
            data += u32(loc) + u32(mid) + u16(0) + u16(r * 257) + u16(g * 257) + u16(b * 257) + u16(0) + u16(2)
        data += u16(len(opacities))
        for loc, pct in opacities:
            data += u32(loc) + u32(50) + u16(pct)
    out.write(data)


def write5(out):
    grads = b""
    for name, colours, opacities in SAMPLES:
        clrs = b"".join(obj("Clrt", [("Clr ", obj("RGBC", [("Rd  ", doub(r)), ("Grn ", doub(g)), ("Bl  ", doub(b))])),
                                     ("Type", enum("Clry", "UsrS")), ("Lctn", long(loc)), ("Mdpn", long(mid))])
                        for loc, (r, g, b), mid in colours)
        trns = b"".join(obj("TrnS", [("Opct", b"UntF#Prc" + struct.pack(">d", pct)), ("Lctn", long(loc)),
                                     ("Mdpn", long(50))]) for loc, pct in opacities)
        grad = obj("Grdn", [("Nm  ", b"TEXT" + ustr(name)), ("GrdF", enum("GrdF", "CstS")), ("Intr", doub(4096)),
                            ("Clrs", b"VlLs" + u32(len(colours)) + clrs), ("Trns", b"VlLs" + u32(len(opacities)) + trns)])
        grads += obj("Grdn", [("Nm  ", b"TEXT" + ustr(name)), ("Grad", grad)])
    root = ustr("") + key("null") + u32(1) + key("GrdL") + b"VlLs" + u32(len(SAMPLES)) + grads
    out.write(b"8BGR" + u16(5) + u32(16) + root)


class Reader:
    def __init__(self, data, pos):
        self.d, self.p = data, pos

    def take(self, n):
        if self.p + n > len(self.d):
            raise ValueError("cut short")
        v = self.d[self.p:self.p + n]
        self.p += n
        return v

    def u32(self): return struct.unpack(">I", self.take(4))[0]
    def ustr(self): return self.take(2 * self.u32()).decode("utf-16-be").rstrip("\0")

    def key(self):
        n = self.u32()
        return self.take(4 if n == 0 else n).decode("latin-1")

    def desc(self):
        self.ustr()
        self.key()
        return {self.key(): self.value(self.take(4).decode()) for _ in range(self.u32())}

    def value(self, t):
        if t in ("Objc", "GlbO"):
            return self.desc()
        if t == "VlLs":
            return [self.value(self.take(4).decode()) for _ in range(self.u32())]
        if t == "doub":
            return struct.unpack(">d", self.take(8))[0]
        if t == "UntF":
            self.take(4)
            return struct.unpack(">d", self.take(8))[0]
        if t == "TEXT":
            return self.ustr()
        if t == "enum":
            return (self.key(), self.key())
        if t == "long":
            return struct.unpack(">i", self.take(4))[0]
        if t == "bool":
            return self.take(1) != b"\0"
        raise ValueError("type " + t)


def read(path):
    data = open(path, "rb").read()
    assert data[:4] == b"8BGR" and struct.unpack(">H", data[4:6])[0] == 5
    pos = 10 if data[6:10] == b"\0\0\0\x10" else 6
    root = Reader(data, pos).desc()
    out = []
    for entry in next(v for v in root.values() if isinstance(v, list)):
        g = entry["Grad"]
        out.append({"name": g["Nm  "],
                    "colors": [[c["Lctn"] / 4096, c["Clr "]["Rd  "], c["Clr "]["Grn "], c["Clr "]["Bl  "]]
                               for c in g["Clrs"]],
                    "opacities": [[t["Lctn"] / 4096, t["Opct"] / 100] for t in g["Trns"]]})
    json.dump(out, sys.stdout)


if __name__ == "__main__":
    if sys.argv[1] == "write":
        with open(sys.argv[3], "wb") as f:
            (write3 if sys.argv[2] == "3" else write5)(f)
    else:
        read(sys.argv[2])
