#!/usr/bin/python3
"""Layered files from GIMP, Krita, ImageMagick and psd-tools and their
composites by other programs, for the Flatten and Merge checks of the raster
facade.

  layer_merge_check.py gimp DIR        DIR/gimp.psd: GIMP's Normal, Multiply and
                                       Screen layers, a mask and a group
  layer_merge_check.py krita DIR       DIR/krita.psd and Krita's own flattened
                                       export DIR/krita.png of the same stack
  layer_merge_check.py imagemagick DIR DIR/imagemagick.psd: convert's everyday
                                       PSD of two pictures, ZIP-compressed
  layer_merge_check.py psdtools DIR    DIR/psdtools.psd: GIMP's layers stored
                                       again by psd-tools as ZIP with prediction
  layer_merge_check.py psdtools16 DIR  DIR/psdtools16.psd: the same of
                                       ImageMagick's 16-bit layers
  layer_merge_check.py composite PSD OUT
                                       psd-tools' composite over white as raw RGB
  layer_merge_check.py gimpmerge PSD OUT
                                       GIMP's merge of the visible layers, over
                                       white as raw RGB
  layer_merge_check.py imflatten PSD OUT
                                       ImageMagick's flatten of the layers, over
                                       white as raw RGB
  layer_merge_check.py flat PNG OUT    a PNG over white as raw RGB
  layer_merge_check.py tree PSD OUT    psd-tools' layer tree as JSON (bottom first)

Run with Debian's python3, which has PIL, numpy and psd-tools.
"""
import io
import json
import os
import subprocess
import sys
import zipfile

import numpy as np
from PIL import Image

# Krita needs a display; this runs it on a server of its own.
XVFB_EXEC = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "testing", "xvfb-exec")

HERE = os.path.dirname(os.path.abspath(__file__))
REAL_FILES = os.path.join(HERE, "..", "..", "raster-formats", "tests", "real_files.py")
W, H = 96, 64


def gimp(folder):
    subprocess.run([sys.executable, REAL_FILES, "sources", folder], check=True)
    subprocess.run([sys.executable, REAL_FILES, "make", "gimp_layers.psd", folder], check=True)
    os.replace(os.path.join(folder, "gimp_layers.psd"), os.path.join(folder, "gimp.psd"))


def imagemagick(folder):
    subprocess.run([sys.executable, REAL_FILES, "sources", folder], check=True)
    src, top = os.path.join(folder, "src.png"), os.path.join(folder, "src_alpha.png")
    # The first picture becomes the composite, the others the layers.
    subprocess.run(["convert", top, src, top, os.path.join(folder, "imagemagick.psd")], check=True)


def psd_tools_file(folder, name, out):
    subprocess.run([sys.executable, REAL_FILES, "sources", folder], check=True)
    subprocess.run([sys.executable, REAL_FILES, "make", name, folder], check=True)
    os.replace(os.path.join(folder, name), os.path.join(folder, out))


def psdtools(folder):
    psd_tools_file(folder, "pt_zip_predicted_layers.psd", "psdtools.psd")


def psdtools16(folder):
    psd_tools_file(folder, "pt_zip_predicted16_layers.psd", "psdtools16.psd")


def png_bytes(a):
    b = io.BytesIO()
    Image.fromarray(a).save(b, "PNG")
    return b.getvalue()


def krita(folder):
    y, x = np.mgrid[0:H, 0:W]
    base = np.zeros((H, W, 4), np.uint8)
    base[..., 0] = (x * 5) % 256
    base[..., 1] = (y * 7) % 256
    base[..., 2] = 128
    base[..., 3] = 255
    mul = np.zeros((H, W, 4), np.uint8)
    mul[10:50, 5:70] = (200, 120, 60, 255)
    scr = np.zeros((H, W, 4), np.uint8)
    scr[20:60, 30:90] = (40, 90, 200, 180)
    inner = np.zeros((H, W, 4), np.uint8)
    inner[0:30, 50:96] = (250, 250, 0, 200)
    stack = """<?xml version="1.0" encoding="UTF-8"?>
<image w="%d" h="%d" version="0.0.1"><stack>
<stack name="Group" composite-op="svg:src-over" opacity="1.0" isolation="isolate">
<layer name="Inner" src="data/inner.png" x="0" y="0" composite-op="svg:src-over" opacity="1.0"/>
</stack>
<layer name="Screen" src="data/scr.png" x="0" y="0" composite-op="svg:screen" opacity="1.0"/>
<layer name="Multiply" src="data/mul.png" x="0" y="0" composite-op="svg:multiply" opacity="0.8"/>
<layer name="Base" src="data/base.png" x="0" y="0" composite-op="svg:src-over" opacity="1.0"/>
</stack></image>""" % (W, H)
    ora = os.path.join(folder, "krita-source.ora")
    with zipfile.ZipFile(ora, "w") as z:
        z.writestr(zipfile.ZipInfo("mimetype"), "image/openraster")
        z.writestr("stack.xml", stack)
        for name, a in (("base", base), ("mul", mul), ("scr", scr), ("inner", inner)):
            z.writestr("data/%s.png" % name, png_bytes(a))
        z.writestr("mergedimage.png", png_bytes(base))
    env = dict(os.environ, HOME=folder, XDG_CONFIG_HOME=os.path.join(folder, "config"),
               XDG_DATA_HOME=os.path.join(folder, "data"), XDG_CACHE_HOME=os.path.join(folder, "cache"))
    for out in ("krita.psd", "krita.png"):
        # Krita now and then aborts (status 134) on a loaded machine; the file
        # it converts is this script's, not Korvi's, so it gets a second start.
        for attempt in (1, 2):
            done = subprocess.run([XVFB_EXEC, "krita", ora, "--export", "--export-filename", os.path.join(folder, out)],
                                  env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
            if done.returncode == 0 or attempt == 2:
                done.check_returncode()
                break
        if not os.path.exists(os.path.join(folder, out)):
            sys.exit("Krita wrote no " + out)


def over_white(rgba):
    rgba = rgba.astype(np.float64)
    if rgba.shape[2] == 3:
        return np.clip(np.rint(rgba), 0, 255).astype(np.uint8)
    a = rgba[..., 3:4] / 255.0
    return np.clip(np.rint(rgba[..., :3] * a + 255.0 * (1 - a)), 0, 255).astype(np.uint8)


def composite(path, out):
    from psd_tools import PSDImage
    im = PSDImage.open(path).composite(force=True)
    with open(out, "wb") as f:
        f.write(over_white(np.asarray(im.convert("RGBA"))).tobytes())


def flat(path, out):
    im = Image.open(path).convert("RGBA")
    with open(out, "wb") as f:
        f.write(over_white(np.asarray(im)).tobytes())


def read_pam(path):
    with open(path, "rb") as f:
        head, body = f.read().split(b"ENDHDR\n", 1)
    fields = dict(line.split(" ", 1) for line in head.decode("ascii").splitlines()[1:] if " " in line)
    return np.frombuffer(body, np.uint8).reshape(int(fields["HEIGHT"]), int(fields["WIDTH"]), int(fields["DEPTH"]))


def gimpmerge(path, out):
    tree_out = out + ".json"
    subprocess.run([sys.executable, REAL_FILES, "gimptree", path, tree_out], check=True)
    with open(tree_out) as f:
        pam = os.path.join(os.path.dirname(os.path.abspath(tree_out)), json.load(f)["composite"])
    with open(out, "wb") as f:
        f.write(over_white(read_pam(pam)).tobytes())


def imflatten(path, out):
    subprocess.run(["convert", path, "-delete", "0", "-background", "white", "-flatten", "-depth", "8",
                    "RGB:" + out], check=True)


def tree(path, out):
    from psd_tools import PSDImage
    psd = PSDImage.open(path)

    def node(layer):
        entry = {"name": layer.name, "kind": "group" if layer.is_group() else "pixel",
                 "bbox": list(layer.bbox), "blend": layer.blend_mode.name}
        if layer.is_group():
            entry["children"] = [node(child) for child in layer]
        return entry

    with open(out, "w") as f:
        json.dump({"width": psd.width, "height": psd.height, "layers": [node(l) for l in psd]}, f)


def main(argv):
    makers = {"gimp": gimp, "krita": krita, "imagemagick": imagemagick, "psdtools": psdtools, "psdtools16": psdtools16}
    readers = {"composite": composite, "gimpmerge": gimpmerge, "imflatten": imflatten, "flat": flat, "tree": tree}
    if len(argv) == 3 and argv[1] in makers:
        makers[argv[1]](argv[2])
    elif len(argv) == 4 and argv[1] in readers:
        readers[argv[1]](argv[2], argv[3])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
