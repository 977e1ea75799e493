#!/usr/bin/python3
"""A layered PSD's composite computed with numpy from what psd-tools reads:
every visible pixel layer in normal mode over the one below, its pixels at
opacity x fill opacity, as raw 8-bit RGB.

  layer_fill_check.py PSD OUT

Run with Debian's python3, which has numpy and psd-tools.
"""
import sys

import numpy as np
from psd_tools import PSDImage
from psd_tools.constants import Tag


def fill_of(layer):
    block = layer.tagged_blocks.get_data(Tag.BLEND_FILL_OPACITY) if layer.tagged_blocks else None
    return 255 if block is None else int(block)


def main(argv):
    if len(argv) != 3:
        sys.exit(__doc__)
    psd = PSDImage.open(argv[1])
    out = np.zeros((psd.height, psd.width, 3), np.float64)
    for layer in psd:
        if not layer.visible or layer.is_group():
            continue
        pixels = layer.numpy()
        if pixels is None:
            continue
        rgb = pixels[..., :3] * 255.0
        alpha = pixels[..., 3] if pixels.shape[2] > 3 else np.ones(pixels.shape[:2])
        a = (alpha * layer.opacity / 255.0 * fill_of(layer) / 255.0)[..., None]
        left, top, right, bottom = layer.bbox
        region = out[top:bottom, left:right]
        out[top:bottom, left:right] = rgb * a + region * (1 - a)
    with open(argv[2], "wb") as f:
        f.write(np.clip(np.rint(out), 0, 255).astype(np.uint8).tobytes())


if __name__ == "__main__":
    main(sys.argv)
