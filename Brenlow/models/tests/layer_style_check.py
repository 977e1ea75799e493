#!/usr/bin/python3
"""References for layer styles set in the Layer Style dialog: ImageMagick's
shadow and numpy's overlay of one layer over white, each
compared with Korvi's flattened image. Inputs are raw: the layer as RGBA
(W x H x 4) and Korvi's flattened image as RGB (W x H x 3).

  layer_style_check.py shadow LAYER KORVI W H SIGMA DX DY
      prints the PSNR in dB against the layer over convert -shadow's
      black shadow over white
  layer_style_check.py overlay LAYER KORVI W H R G B
      prints the largest difference from the colour over white at the
      layer's alpha where the layer is opaque or clear, then where its
      alpha is partial

Run with Debian's python3, which has PIL and numpy.
"""
import os
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image


def load(path, w, h, depth):
    with open(path, "rb") as f:
        return np.frombuffer(f.read(), np.uint8).reshape(h, w, depth).astype(np.float64)


def over_white(rgb, alpha):
    a = alpha[..., None] / 255.0
    return rgb * a + 255.0 * (1 - a)


def shadow(layer, korvi, w, h, sigma, dx, dy):
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "layer.png")
        Image.fromarray(layer.astype(np.uint8), "RGBA").save(source)
        out = os.path.join(folder, "shadow.png")
        subprocess.run(["convert", source, "-background", "black", "-shadow", "100x%s+0+0" % sigma, out],
                       check=True)
        offset = subprocess.run(["identify", "-format", "%X %Y", out], check=True, capture_output=True, text=True)
        ox, oy = (int(v) for v in offset.stdout.split())
        cast = np.asarray(Image.open(out).convert("RGBA")).astype(np.float64)
    alpha = np.zeros((h, w))
    for y in range(cast.shape[0]):
        ty = y + oy + dy
        if 0 <= ty < h:
            for x in range(cast.shape[1]):
                tx = x + ox + dx
                if 0 <= tx < w:
                    alpha[ty, tx] = cast[y, x, 3]
    under = over_white(np.zeros((h, w, 3)), alpha)
    a = layer[..., 3:4] / 255.0
    expected = layer[..., :3] * a + under * (1 - a)
    mse = np.mean((np.rint(expected) - korvi) ** 2)
    print("inf" if mse == 0 else "%.2f" % (10 * np.log10(255.0 ** 2 / mse)))


def overlay(layer, korvi, w, h, colour):
    expected = np.rint(over_white(np.broadcast_to(np.array(colour, np.float64), (h, w, 3)), layer[..., 3]))
    diff = np.abs(expected - korvi).max(axis=2)
    hard = (layer[..., 3] == 0) | (layer[..., 3] == 255)
    print(int(diff[hard].max()), int(diff[~hard].max()) if (~hard).any() else 0)


def main(argv):
    if len(argv) < 6:
        sys.exit(__doc__)
    w, h = int(argv[4]), int(argv[5])
    layer = load(argv[2], w, h, 4)
    korvi = load(argv[3], w, h, 3)
    if argv[1] == "shadow" and len(argv) == 9:
        shadow(layer, korvi, w, h, argv[6], int(argv[7]), int(argv[8]))
    elif argv[1] == "overlay" and len(argv) == 9:
        overlay(layer, korvi, w, h, [int(v) for v in argv[6:9]])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
