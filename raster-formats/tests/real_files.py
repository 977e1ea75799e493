#!/usr/bin/python3
"""Writes and decodes the real-file corpus of the import tests with PIL.

  real_files.py sources DIR        the source pictures the other tools convert
  real_files.py make NAME DIR      one file written by PIL with its everyday settings
  real_files.py decode FILE MODE OUT
                                   PIL's decoding of FILE as MODE (RGB, RGBA, L,
                                   LA, CMYK) written as a PAM file

Run with Debian's python3, which has PIL and numpy.
"""
import io
import os
import sys

import numpy as np
from PIL import Image, ImageCms

WIDTH, HEIGHT = 83, 141


def picture():
    """A photograph-like picture: smooth gradients, grain and hard edges."""
    y, x = np.mgrid[0:HEIGHT, 0:WIDTH].astype(np.float64)
    rng = np.random.default_rng(7)
    r = 128 + 100 * np.sin(x / 9.0) * np.cos(y / 23.0)
    g = 40 + 180 * y / HEIGHT
    b = 230 - 200 * x / WIDTH + 20 * np.sin((x + y) / 5.0)
    rgb = np.stack([r, g, b], axis=-1) + rng.normal(0, 6, (HEIGHT, WIDTH, 3))
    rgb[30:60, 20:45] = (250, 20, 30)  # a saturated block with sharp edges
    rgb[90:95, :] = (255, 255, 255)
    return np.clip(np.rint(rgb), 0, 255).astype(np.uint8)


def alpha():
    """Every level from clear to opaque, in rings about the middle."""
    y, x = np.mgrid[0:HEIGHT, 0:WIDTH].astype(np.float64)
    d = np.hypot(x - WIDTH / 2, y - HEIGHT / 2) / np.hypot(WIDTH / 2, HEIGHT / 2)
    a = np.clip(np.rint(255 * (1.4 - 1.6 * d)), 0, 255).astype(np.uint8)
    a[0:8, 0:8] = 0
    return a


def deep(rgb8):
    """16-bit samples whose low bytes matter."""
    rng = np.random.default_rng(11)
    return (rgb8.astype(np.uint16) * 257 + rng.integers(0, 200, rgb8.shape)).astype(np.uint16)


def write_pam(path, samples, tupltype, maxval):
    height, width = samples.shape[:2]
    depth = 1 if samples.ndim == 2 else samples.shape[2]
    head = "P7\nWIDTH %d\nHEIGHT %d\nDEPTH %d\nMAXVAL %d\nTUPLTYPE %s\nENDHDR\n" % (
        width, height, depth, maxval, tupltype)
    data = samples.astype(">u2").tobytes() if maxval > 255 else samples.astype(np.uint8).tobytes()
    with open(path, "wb") as f:
        f.write(head.encode("ascii") + data)


def sources(folder):
    rgb = picture()
    a = alpha()
    Image.fromarray(rgb, "RGB").save(os.path.join(folder, "src.png"))
    Image.fromarray(np.dstack([rgb, a]), "RGBA").save(os.path.join(folder, "src_alpha.png"))
    wide = deep(rgb)
    write_pam(os.path.join(folder, "src16.pam"), wide, "RGB", 65535)
    write_pam(os.path.join(folder, "src16_alpha.pam"),
              np.dstack([wide, a.astype(np.uint16) * 257]), "RGB_ALPHA", 65535)
    srgb = ImageCms.ImageCmsProfile(ImageCms.createProfile("sRGB"))
    with open(os.path.join(folder, "srgb.icc"), "wb") as f:
        f.write(srgb.tobytes())


def palette_with_trns(rgb):
    """64 colours; a few entries clear or half clear, as a paint program leaves them."""
    im = Image.fromarray(rgb, "RGB").quantize(colors=64, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    alphas = bytes(0 if i % 16 == 3 else 128 if i % 16 == 9 else 255 for i in range(64))
    return im, alphas


def make(name, folder):
    rgb = picture()
    out = os.path.join(folder, name)
    im = Image.fromarray(rgb, "RGB")
    if name == "pil_default.jpg":
        im.save(out)
    elif name == "pil_progressive.jpg":
        im.save(out, progressive=True)
    elif name == "pil_optimize.jpg":
        im.save(out, optimize=True)
    elif name == "pil_palette_trns.png":
        pal, alphas = palette_with_trns(rgb)
        pal.save(out, transparency=alphas)
    elif name == "pil_gray_alpha.png":
        Image.fromarray(np.dstack([np.asarray(im.convert("L")), alpha()]), "LA").save(out)
    elif name == "pil.tga":
        im.save(out)
    elif name == "pil_rle.tga":
        im.save(out, compression="tga_rle")
    elif name == "pil.bmp":
        im.save(out)
    else:
        sys.exit("unknown file " + name)


def decode(path, mode, out):
    im = Image.open(path)
    im.load()
    im = im.convert(mode)
    samples = np.asarray(im)
    tupltype = {"RGB": "RGB", "RGBA": "RGB_ALPHA", "L": "GRAYSCALE", "LA": "GRAYSCALE_ALPHA", "CMYK": "CMYK"}[mode]
    write_pam(out, samples, tupltype, 255)


def main(argv):
    if len(argv) == 3 and argv[1] == "sources":
        sources(argv[2])
    elif len(argv) == 4 and argv[1] == "make":
        make(argv[2], argv[3])
    elif len(argv) == 5 and argv[1] == "decode":
        decode(argv[2], argv[3], argv[4])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
