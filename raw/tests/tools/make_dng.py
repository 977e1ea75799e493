#!/usr/bin/python3
"""Writes a camera-raw DNG from an ordinary photograph, as a camera would have
recorded it: the picture is made linear, exposed, taken into the camera's own
colour through its colour matrix, divided by the as-shot white balance,
clipped at the sensor's white level and sampled through a colour filter
mosaic (Bayer RGGB or X-Trans). Beside it, the expected linear sRGB picture
of the developed area is written as "<out>.truth": two little-endian 32-bit
integers (width, height) and width x height x 3 little-endian 32-bit floats,
rows top down, before any clipping.

Usage: make_dng.py PHOTO OUT.dng [--cfa rggb|xtrans|mono] [--scale N]
       [--gain G] [--black B] [--white W] [--orientation O] [--margin M]
       [--crop X Y W H] [--preview] [--make S] [--model S]
       [--exposure T] [--fnumber F] [--focal L] [--iso I]
"""

import argparse
import io
import struct
import sys

import numpy as np
from PIL import Image
import tifffile

# XYZ (D65) to camera RGB of a typical full-frame body, rows R, G, B.
CAMERA_MATRIX = np.array([[0.4716, 0.0603, -0.0830],
                          [-0.7798, 1.5474, 0.2480],
                          [-0.1496, 0.1937, 0.6651]])
SRGB_TO_XYZ = np.array([[0.4124564, 0.3575761, 0.1804375],
                        [0.2126729, 0.7151522, 0.0721750],
                        [0.0193339, 0.1191920, 0.9503041]])
XTRANS = [[1, 1, 0, 1, 1, 2],
          [1, 1, 2, 1, 1, 0],
          [2, 0, 1, 0, 2, 1],
          [1, 1, 2, 1, 1, 0],
          [1, 1, 0, 1, 1, 2],
          [0, 2, 1, 2, 0, 1]]


def srgb_decode(v):
    return np.where(v <= 0.04045, v / np.float32(12.92), ((v + np.float32(0.055)) / np.float32(1.055)) ** np.float32(2.4))


def rational(x, den=1000000):
    return (int(round(x * den)), den)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("photo")
    p.add_argument("out")
    p.add_argument("--cfa", default="rggb")
    p.add_argument("--scale", type=int, default=1)
    p.add_argument("--gain", type=float, default=1.0)
    p.add_argument("--black", type=int, default=512)
    p.add_argument("--white", type=int, default=15000)
    p.add_argument("--orientation", type=int, default=1)
    p.add_argument("--margin", type=int, default=0)
    p.add_argument("--crop", type=int, nargs=4)
    p.add_argument("--preview", action="store_true")
    p.add_argument("--make", default="Korvi")
    p.add_argument("--model", default="Test Camera")
    p.add_argument("--exposure", type=float, default=1 / 125)
    p.add_argument("--fnumber", type=float, default=5.6)
    p.add_argument("--focal", type=float, default=35.0)
    p.add_argument("--iso", type=int, default=200)
    p.add_argument("--no-truth", action="store_true")
    a = p.parse_args()

    img = Image.open(a.photo).convert("RGB")
    if a.scale > 1:
        img = img.resize((img.width * a.scale, img.height * a.scale), Image.LANCZOS)
    # Single precision keeps large sensors (60 Mpixels and more) in memory.
    enc = np.asarray(img, dtype=np.float32) / np.float32(255.0)
    linear = (srgb_decode(enc) * np.float32(a.gain)).astype(np.float32)
    del enc
    h, w = linear.shape[:2]
    h -= h % 6
    w -= w % 6
    linear = linear[:h, :w]

    cam_matrix = CAMERA_MATRIX / (CAMERA_MATRIX @ SRGB_TO_XYZ @ np.ones(3)).max()
    neutral = cam_matrix @ SRGB_TO_XYZ @ np.ones(3)
    camera = linear @ (cam_matrix @ SRGB_TO_XYZ).T.astype(np.float32)
    if a.cfa == "mono":
        camera = np.repeat((linear @ np.array([0.2126729, 0.7151522, 0.0721750]))[..., None], 3, axis=2)
        neutral = np.ones(3)

    m = a.margin
    full_h, full_w = h + 2 * m, w + 2 * m
    span = a.white - a.black
    sensor = np.full((full_h, full_w), a.black, dtype=np.float32)
    rows = np.arange(h)[:, None]
    cols = np.arange(w)[None, :]
    if a.cfa == "rggb":
        colour = (rows % 2) + (cols % 2)
    elif a.cfa == "xtrans":
        colour = np.array(XTRANS)[rows % 6, cols % 6]
    else:
        colour = np.zeros((h, w), dtype=int)
    picked = np.take_along_axis(camera, colour[..., None], axis=2)[..., 0]
    del camera
    sensor[m:m + h, m:m + w] = a.black + np.clip(picked, 0, 1) * np.float32(span)
    del picked
    sensor = np.round(sensor).astype(np.uint16)

    ifd = []
    if a.cfa == "rggb":
        ifd += [(33421, "H", 2, (2, 2)), (33422, "B", 4, (0, 1, 1, 2))]
    elif a.cfa == "xtrans":
        ifd += [(33421, "H", 2, (6, 6)), (33422, "B", 36, tuple(v for r in XTRANS for v in r))]
    if a.cfa != "mono":
        ifd += [(50710, "B", 3, (0, 1, 2)), (50711, "H", 1, 1)]
    ifd += [
        (50714, "I", 1, a.black),
        (50717, "I", 1, a.white),
        (50829, "I", 4, (m, m, m + h, m + w)),
    ]
    if a.crop:
        x, y, cw, ch = a.crop
        ifd += [(50719, "I", 2, (x, y)), (50720, "I", 2, (cw, ch))]
    main = [
        (50706, "B", 4, (1, 4, 0, 0)),
        (50707, "B", 4, (1, 1, 0, 0)),
        (271, "s", 0, a.make),
        (272, "s", 0, a.model),
        (50708, "s", 0, a.make + " " + a.model),
        (274, "H", 1, a.orientation),
        (33434, "2I", 1, rational(a.exposure)),
        (33437, "2I", 1, rational(a.fnumber, 100)),
        (34855, "H", 1, a.iso),
        (37386, "2I", 1, rational(a.focal, 100)),
    ]
    if a.cfa != "mono":
        main += [
            (50721, "2i", 9, tuple(v for x in cam_matrix.flatten() for v in rational(x, 10000))),
            (50778, "H", 1, 21),
            (50728, "2I", 3, tuple(v for x in neutral / neutral[1] for v in rational(x))),
        ]

    # tifffile wants three samples for LinearRaw: a one-sample picture is
    # written as grey and given its photometric afterwards.
    photometric = 32803 if a.cfa != "mono" else "minisblack"
    with tifffile.TiffWriter(a.out, bigtiff=False) as tif:
        if a.preview:
            # A one-pixel stand-in whose strip is replaced by the JPEG below.
            tif.write(np.zeros((1, 1, 3), np.uint8), photometric="rgb", subfiletype=1, subifds=1,
                      extratags=main, compression=None)
            tif.write(sensor, photometric=photometric, subfiletype=0, extratags=ifd, compression=None)
        else:
            tif.write(sensor, photometric=photometric, subfiletype=0, extratags=main + ifd, compression=None)
    if a.cfa == "mono":
        with tifffile.TiffFile(a.out, mode="r+b") as t:
            page = t.pages[0] if not a.preview else t.pages[0].pages[0]
            page.tags["PhotometricInterpretation"].overwrite(34892)
    if a.preview:
        jpeg = io.BytesIO()
        img.crop((0, 0, w, h)).save(jpeg, "JPEG", quality=90)
        jpeg = jpeg.getvalue()
        with open(a.out, "ab") as f:
            start = f.seek(0, 2)
            f.write(jpeg)
        with tifffile.TiffFile(a.out, mode="r+b") as t:
            tags = t.pages[0].tags
            tags["ImageWidth"].overwrite(w)
            tags["ImageLength"].overwrite(h)
            tags["RowsPerStrip"].overwrite(h)
            tags["StripOffsets"].overwrite(start)
            tags["StripByteCounts"].overwrite(len(jpeg))
            tags["Compression"].overwrite(7)
            tags["PhotometricInterpretation"].overwrite(6)
        with open(a.out + ".jpg", "wb") as f:
            f.write(jpeg)

    if a.no_truth:
        return 0
    truth = linear
    if a.cfa == "mono":
        truth = np.repeat((linear @ np.array([0.2126729, 0.7151522, 0.0721750], dtype=np.float32))[..., None], 3, axis=2)
    if a.crop:
        x, y, cw, ch = a.crop
        truth = truth[y:y + ch, x:x + cw]
    with open(a.out + ".truth", "wb") as f:
        f.write(struct.pack("<ii", truth.shape[1], truth.shape[0]))
        f.write(truth.astype("<f4").tobytes())
    return 0


if __name__ == "__main__":
    sys.exit(main())
