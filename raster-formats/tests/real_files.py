#!/usr/bin/python3
"""Writes and decodes the real-file corpus of the import tests with PIL.

  real_files.py sources DIR        the source pictures the other tools convert
  real_files.py make NAME DIR      one file written by PIL with its everyday settings
  real_files.py decode FILE MODE OUT
                                   PIL's decoding of FILE as MODE (RGB, RGBA, L,
                                   LA, CMYK) written as a PAM file
  real_files.py tfdecode FILE OUT  tifffile's decoding of a TIFF as a PAM file
                                   (grey black at 0, CMYK as ink, bilevel 0/255)
  real_files.py psdtree FILE OUT   psd-tools' reading of a PSD or PSB: the
                                   layer tree as JSON, each pixel layer's
                                   channels as PAM files beside OUT, the
                                   alpha channel names listed
  real_files.py gimptree FILE OUT  the same as GIMP reads a PSD: the tree,
                                   its merge of the visible layers, the alpha
                                   channels with their colours
  real_files.py imtree FILE OUT    the same as ImageMagick reads a PSD: its
                                   layers

Run with Debian's python3, which has PIL and numpy.
"""
import io
import json
import os
import subprocess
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
    try:
        import tifffile
    except ImportError:  # python3-tifffile missing: the TIFF sources are left out
        tifffile = None
    if tifffile:
        tifffile.imwrite(os.path.join(folder, "src.tif"), rgb, photometric="rgb")
        tifffile.imwrite(os.path.join(folder, "src16.tif"), wide, photometric="rgb")
        tifffile.imwrite(os.path.join(folder, "src_alpha.tif"), np.dstack([rgb, a]), photometric="rgb",
                         extrasamples=["unassalpha"])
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
    elif name == "pil_gray.bmp":
        im.convert("L").save(out)
    elif name == "pil_1bit.bmp":
        im.convert("1").save(out)
    elif name == "pil_palette.bmp":
        im.quantize(colors=200).save(out)
    elif name == "pil_rgba.bmp":
        Image.fromarray(np.dstack([rgb, np.maximum(alpha(), 1)]), "RGBA").save(out)
    elif name in ("gimp_rle4.bmp", "gimp_rle8.bmp"):
        make_gimp_rle_bmp(folder, out, 16 if name == "gimp_rle4.bmp" else 256)
    elif name.startswith("tf_"):
        make_tifffile(name, out, rgb)
    elif name == "gimp_layers.psd":
        make_gimp_psd(folder, out)
    elif name == "gimp_channels.psd":
        make_gimp_channels_psd(folder, out)
    elif name.startswith("pt_"):
        make_psd_tools_psd(name, folder, out)
    else:
        sys.exit("unknown file " + name)


def make_tifffile(name, out, rgb):
    """TIFFs as python3-tifffile writes them with the options a script would pick
    (Debian's tifffile has no imagecodecs: zlib or no compression)."""
    import tifffile
    a = alpha()
    gray = np.asarray(Image.fromarray(rgb, "RGB").convert("L"))
    if name == "tf_zlib_predictor.tif":
        tifffile.imwrite(out, rgb, photometric="rgb", compression="zlib", predictor=True)
    elif name == "tf_planar_zlib.tif":
        tifffile.imwrite(out, np.moveaxis(rgb, -1, 0), photometric="rgb", planarconfig="separate",
                         compression="zlib", rowsperstrip=16)
    elif name == "tf_tiled_deflate.tif":
        tifffile.imwrite(out, rgb, photometric="rgb", tile=(32, 32), compression="zlib")
    elif name == "tf_16bit_alpha_zlib.tif":
        tifffile.imwrite(out, np.dstack([deep(rgb), a.astype(np.uint16) * 257]), photometric="rgb",
                         extrasamples=["unassalpha"], compression="zlib", predictor=True)
    elif name == "tf_cmyk.tif":
        ink = np.dstack([255 - rgb, np.minimum(np.minimum(255 - rgb[..., 0], 255 - rgb[..., 1]), 255 - rgb[..., 2])])
        tifffile.imwrite(out, ink.astype(np.uint8), photometric="separated")
    elif name == "tf_miniswhite.tif":
        tifffile.imwrite(out, 255 - gray, photometric="miniswhite", rowsperstrip=7)
    elif name == "tf_bilevel.tif":
        tifffile.imwrite(out, gray > 128, photometric="minisblack")
    elif name == "tf_bigtiff.tif":
        tifffile.imwrite(out, rgb, photometric="rgb", bigtiff=True)
    elif name == "tf_planar_16bit.tif":
        tifffile.imwrite(out, np.moveaxis(deep(rgb), -1, 0), photometric="rgb", planarconfig="separate",
                         compression="zlib", rowsperstrip=32)
    elif name == "tf_tiled_cmyk_16bit.tif":
        ink = np.dstack([255 - rgb, np.minimum(np.minimum(255 - rgb[..., 0], 255 - rgb[..., 1]), 255 - rgb[..., 2])])
        tifffile.imwrite(out, deep(ink.astype(np.uint8)), photometric="separated", tile=(32, 32), compression="zlib")
    elif name == "tf_grey_tiled.tif":
        tifffile.imwrite(out, gray, photometric="minisblack", tile=(48, 48), compression="zlib", predictor=True)
    elif name == "tf_bigtiff_tiled_16bit.tif":
        tifffile.imwrite(out, deep(rgb), photometric="rgb", bigtiff=True, tile=(32, 32), compression="zlib")
    elif name == "tf_planar_tiled_alpha.tif":
        tifffile.imwrite(out, np.moveaxis(np.dstack([rgb, a]), -1, 0), photometric="rgb", planarconfig="separate",
                         extrasamples=["unassalpha"], tile=(32, 32), compression="zlib")
    else:
        sys.exit("unknown file " + name)


# GIMP's Script-Fu: three layers of the source picture, offset, half opaque,
# in Multiply and Screen, one with a mask, one inside a layer group.
GIMP_SCRIPT = """
(let* ((image (car (file-png-load RUN-NONINTERACTIVE "%(src)s" "%(src)s")))
       (base (car (gimp-image-get-active-layer image)))
       (group (car (gimp-layer-group-new image)))
       (top (car (gimp-layer-copy base TRUE)))
       (inner (car (gimp-layer-copy base TRUE))))
  (gimp-item-set-name base "Base")
  (gimp-image-insert-layer image group 0 -1)
  (gimp-item-set-name group "Group")
  (gimp-image-insert-layer image inner group -1)
  (gimp-item-set-name inner "Inner")
  (gimp-layer-set-mode inner LAYER-MODE-SCREEN-LEGACY)
  (gimp-layer-set-offsets inner 9 -5)
  (gimp-image-insert-layer image top 0 0)
  (gimp-item-set-name top "Top half")
  (gimp-layer-set-opacity top 50)
  (gimp-layer-set-mode top LAYER-MODE-MULTIPLY-LEGACY)
  (gimp-layer-set-offsets top 20 30)
  (let ((mask (car (gimp-layer-create-mask top ADD-MASK-WHITE))))
    (gimp-layer-add-mask top mask)
    (gimp-drawable-fill mask FILL-BACKGROUND)
    (gimp-image-select-rectangle image CHANNEL-OP-REPLACE 25 35 20 20)
    (gimp-drawable-edit-fill mask FILL-WHITE)
    (gimp-selection-none image))
  (file-psd-save RUN-NONINTERACTIVE image base "%(out)s" "%(out)s" 0 0)
  (gimp-image-delete image))
(gimp-quit 0)
"""


def make_gimp_psd(folder, out):
    src = os.path.join(folder, "src_alpha.png")
    run_gimp(folder, GIMP_SCRIPT % {"src": src, "out": out})
    if not os.path.exists(out):
        sys.exit("GIMP wrote nothing")


# A layer with transparency and two alpha channels with their colours and
# opacities.
GIMP_CHANNELS_SCRIPT = """
(let* ((image (car (file-png-load RUN-NONINTERACTIVE "%(src)s" "%(src)s")))
       (base (car (gimp-image-get-active-layer image)))
       (first (car (gimp-channel-new image %(width)d %(height)d "Sky" 60 '(0 255 0))))
       (second (car (gimp-channel-new image %(width)d %(height)d "Shadow" 30 '(0 0 255)))))
  (gimp-item-set-name base "Photo")
  (gimp-image-insert-channel image first 0 0)
  (gimp-image-insert-channel image second 0 1)
  (gimp-image-select-rectangle image CHANNEL-OP-REPLACE 10 10 30 40)
  (gimp-drawable-edit-fill first FILL-WHITE)
  (gimp-selection-none image)
  (file-psd-save RUN-NONINTERACTIVE image base "%(out)s" "%(out)s" 0 0)
  (gimp-image-delete image))
(gimp-quit 0)
"""


def run_gimp(folder, script):
    env = dict(os.environ, HOME=folder, GIMP2_DIRECTORY=os.path.join(folder, "gimp-profile"))
    subprocess.run(["gimp-console", "-i", "-d", "-f", "-b", script], env=env, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)


def make_gimp_channels_psd(folder, out):
    run_gimp(folder, GIMP_CHANNELS_SCRIPT % {"src": os.path.join(folder, "src_alpha.png"), "out": out,
                                             "width": WIDTH, "height": HEIGHT})
    if not os.path.exists(out):
        sys.exit("GIMP wrote nothing")


def recompress_psd(source, out, compression):
    """psd-tools' own encoders: every layer channel and the merged image
    stored again with `compression`."""
    from psd_tools.psd import PSD
    with open(source, "rb") as f:
        psd = PSD.read(f)
    header = psd.header
    info = psd.layer_and_mask_information.layer_info
    if info is not None and info.layer_records:
        for record, channels in zip(info.layer_records, info.channel_image_data):
            for (width, height), channel in zip(record.channel_sizes, channels):
                if width == 0 or height == 0:
                    continue
                raw = channel.get_data(width, height, header.depth, header.version)
                channel.compression = compression
                channel.set_data(raw, width, height, header.depth, header.version)
    merged = psd.image_data.get_data(header)
    psd.image_data.compression = compression
    psd.image_data.set_data(merged, header)
    with open(out, "wb") as f:
        psd.write(f)


def make_psd_tools_psd(name, folder, out):
    """Files psd-tools writes with ZIP: GIMP's layers, ImageMagick's 16-bit
    layers, and a picture without layers."""
    from psd_tools import PSDImage
    from psd_tools.constants import Compression
    compression = Compression.ZIP if "_zip_" in name and "predicted" not in name else Compression.ZIP_WITH_PREDICTION
    if name.startswith("pt_flat"):
        PSDImage.frompil(Image.open(os.path.join(folder, "src.png")), compression=compression).save(out)
        return
    source = out + ".source.psd"
    if "16" in name:
        src = os.path.join(folder, "src16_alpha.pam")
        subprocess.run(["convert", src, src, "-depth", "16", "-compress", "RLE", source], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    else:
        make_gimp_psd(folder, source)
    recompress_psd(source, out, compression)
    os.remove(source)


GIMP_RLE_BMP_SCRIPT = """
(let* ((image (car (file-png-load RUN-NONINTERACTIVE "%(src)s" "%(src)s"))))
  (gimp-image-convert-indexed image CONVERT-DITHER-NONE CONVERT-PALETTE-GENERATE %(colours)d FALSE FALSE "")
  (file-bmp-save2 RUN-NONINTERACTIVE image (car (gimp-image-get-active-layer image)) "%(out)s" "%(out)s" 1 1 0)
  (gimp-image-delete image))
"""


def make_gimp_rle_bmp(folder, out, colours):
    """GIMP's BMP export of an indexed image with run-length encoding on:
    RLE4 for 16 colours, RLE8 for more."""
    script = GIMP_RLE_BMP_SCRIPT % {"src": os.path.join(folder, "src.png"), "out": out, "colours": colours}
    env = dict(os.environ, HOME=folder, GIMP2_DIRECTORY=os.path.join(folder, "gimp-profile"))
    subprocess.run(["gimp-console", "-i", "-d", "-f", "-b", script, "-b", "(gimp-quit 0)"], env=env, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
    if not os.path.exists(out):
        sys.exit("GIMP wrote nothing")


def tfdecode(path, out):
    """tifffile's reading; Debian's tifffile has no LZW or PackBits decoder,
    so such files are first copied uncompressed by libtiff's tiffcp."""
    import tifffile
    try:
        with tifffile.TiffFile(path) as tif:
            page = tif.pages[0]
            samples = page.asarray()
            photometric = page.photometric
            planar = page.planarconfig
    except (KeyError, ValueError, NotImplementedError):
        plain = out + ".plain.tif"
        subprocess.run(["tiffcp", "-c", "none", path, plain], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with tifffile.TiffFile(plain) as tif:
            page = tif.pages[0]
            samples = page.asarray()
            photometric = page.photometric
            planar = page.planarconfig
    if planar == 2 and samples.ndim == 3 and samples.shape[0] < samples.shape[-1]:
        samples = np.moveaxis(samples, 0, -1)
    if samples.dtype == bool:
        samples = samples.astype(np.uint8) * 255
    maxval = 65535 if samples.dtype == np.uint16 else 255
    if photometric == 0:  # MINISWHITE: black at 0
        samples = maxval - samples
    depth = 1 if samples.ndim == 2 else samples.shape[2]
    tupltype = {1: "GRAYSCALE", 2: "GRAYSCALE_ALPHA", 3: "RGB", 4: "CMYK" if photometric == 5 else "RGB_ALPHA"}[depth]
    write_pam(out, samples, tupltype, maxval)


BLEND_NAMES = {
    "NORMAL": "normal", "PASS_THROUGH": "pass-through", "MULTIPLY": "multiply", "SCREEN": "screen",
    "OVERLAY": "overlay", "DARKEN": "darken", "LIGHTEN": "lighten", "DISSOLVE": "dissolve",
    "DIFFERENCE": "difference", "COLOR_DODGE": "color-dodge", "COLOR_BURN": "color-burn",
    "HARD_LIGHT": "hard-light", "SOFT_LIGHT": "soft-light", "EXCLUSION": "exclusion", "HUE": "hue",
    "SATURATION": "saturation", "COLOR": "color", "LUMINOSITY": "luminosity", "LINEAR_BURN": "linear-burn",
    "LINEAR_DODGE": "linear-dodge", "VIVID_LIGHT": "vivid-light", "LINEAR_LIGHT": "linear-light",
    "PIN_LIGHT": "pin-light", "HARD_MIX": "hard-mix", "SUBTRACT": "subtract", "DIVIDE": "divide",
    "DARKER_COLOR": "darker-color", "LIGHTER_COLOR": "lighter-color",
}


def adjustment_values(layer):
    """An adjustment layer as psd-tools reads it: its kind (the class name)
    and the values of the kinds Korvi writes a standard block for."""
    values = {"kind": layer.kind}
    if layer.kind == "huesaturation":
        values.update(colorize=layer.enable_colorization, colorization=list(layer.colorization),
                      master=list(layer.master), ranges=[list(item[0]) + list(item[1]) for item in layer.data])
    elif layer.kind == "colorbalance":
        values.update(levels=list(layer.shadows) + list(layer.midtones) + list(layer.highlights),
                      preserve=layer.luminosity)
    elif layer.kind == "levels":
        values["records"] = [[r.input_floor, r.input_ceiling, r.output_floor, r.output_ceiling, r.gamma]
                             for r in layer.data]
    elif layer.kind == "curves":
        values["curves"] = [[list(point) for point in curve] for curve in layer.data.data]
    elif layer.kind == "brightnesscontrast":
        values["values"] = [layer.brightness, layer.contrast, layer.mean, layer.use_legacy]
    elif layer.kind == "selectivecolor":
        values.update(method=layer.method, records=[list(r) for r in layer.data])
    elif layer.kind == "colorlookup":
        # The descriptor's texts and enumerations by key; the table as text.
        for key, value in layer._data.items():
            key = getattr(key, "value", key)
            key = key.decode("latin-1") if isinstance(key, bytes) else str(key)
            if hasattr(value, "enum"):
                enum = getattr(value.enum, "value", value.enum)
                values[key] = enum.decode("latin-1") if isinstance(enum, bytes) else str(enum)
            elif key == "LUT3DFileData":
                values["cube"] = bytes(value.value).decode("ascii")
            elif isinstance(getattr(value, "value", None), str):
                values[key] = value.value.rstrip("\0")
    return values


def psdtree(path, out):
    """The tree psd-tools reads, bottom of the stack first, and the stored
    channels of every pixel layer (alpha last when there is one); an
    adjustment layer says its kind and values and whether it has pixels."""
    from psd_tools import PSDImage
    from psd_tools.api.layers import AdjustmentLayer
    psd = PSDImage.open(path)
    folder = os.path.dirname(out)
    counter = [0]
    maxval = 65535 if psd.depth == 16 else 255

    def node(layer):
        entry = {
            "name": layer.name, "kind": "group" if layer.is_group() else "pixel",
            "bbox": list(layer.bbox), "opacity": int(layer.opacity), "visible": bool(layer.visible),
            "blend": BLEND_NAMES.get(layer.blend_mode.name, layer.blend_mode.name),
            "clipping": bool(layer.clipping_layer),
        }
        if isinstance(layer, AdjustmentLayer):
            entry["adjustment"] = adjustment_values(layer)
            entry["has_pixels"] = bool(layer.has_pixels())
        if layer.mask is not None and layer.mask.bbox != (0, 0, 0, 0):
            entry["mask"] = {"bbox": list(layer.mask.bbox), "disabled": bool(layer.mask.disabled),
                             "default": int(layer.mask.background_color)}
        if layer.is_group():
            entry["children"] = [node(child) for child in layer]
        elif layer.width > 0 and layer.height > 0:
            pixels = layer.numpy()
            if pixels is not None:
                counter[0] += 1
                name = "%s.layer%d.pam" % (os.path.basename(out), counter[0])
                samples = np.rint(pixels * maxval).astype(np.uint16 if maxval > 255 else np.uint8)
                depth = samples.shape[2] if samples.ndim == 3 else 1
                write_pam(os.path.join(folder, name), samples, "CHANNELS_%d" % depth, maxval)
                entry["pixels"] = name
        return entry

    tree = {"width": psd.width, "height": psd.height, "depth": psd.depth,
            "layers": [node(layer) for layer in psd]}
    from psd_tools.constants import Resource
    resources = psd.image_resources
    names = resources.get_data(Resource.ALPHA_NAMES_UNICODE) or resources.get_data(Resource.ALPHA_NAMES_PASCAL) or []
    # psd-tools has no alpha channels, only the names the resources list.
    tree["alpha_names"] = [str(n).rstrip("\0") for n in names]
    with open(out, "w") as f:
        json.dump(tree, f, indent=1)


# GIMP 2.10's layer modes by number (legacy and current) as Korvi's blend keys.
GIMP_MODES = {
    0: "normal", 28: "normal", 1: "dissolve", 3: "multiply", 30: "multiply", 4: "screen", 31: "screen",
    5: "overlay", 23: "overlay", 6: "difference", 32: "difference", 7: "linear-dodge", 33: "linear-dodge",
    8: "subtract", 34: "subtract", 9: "darken", 35: "darken", 10: "lighten", 36: "lighten", 11: "hue", 37: "hue",
    12: "saturation", 38: "saturation", 13: "color", 39: "color", 14: "luminosity", 40: "luminosity",
    15: "divide", 41: "divide", 16: "color-dodge", 42: "color-dodge", 17: "color-burn", 43: "color-burn",
    18: "hard-light", 44: "hard-light", 19: "soft-light", 45: "soft-light", 48: "vivid-light", 49: "pin-light",
    50: "linear-light", 51: "hard-mix", 52: "exclusion", 53: "linear-burn", 61: "pass-through",
}

# Loads a PSD, writes one line per layer (top first, a group's content after
# it), one per alpha channel, then merges the visible layers into a PNG.
GIMP_TREE_SCRIPT = """
(define (walk port items depth)
  (for-each
    (lambda (item)
      (let* ((group (= (car (gimp-item-is-group item)) 1))
             (offsets (gimp-drawable-offsets item))
             (mask (car (gimp-layer-get-mask item))))
        (display (string-append "L\t" (number->string depth) "\t" (car (gimp-item-get-name item)) "\t"
                                (number->string (car (gimp-layer-get-mode item))) "\t"
                                (number->string (car (gimp-layer-get-opacity item))) "\t"
                                (number->string (car (gimp-item-get-visible item))) "\t"
                                (if group "group" "pixel") "\t"
                                (number->string (car offsets)) "\t" (number->string (cadr offsets)) "\t"
                                (number->string (car (gimp-drawable-width item))) "\t"
                                (number->string (car (gimp-drawable-height item))) "\t"
                                (number->string (if (= mask -1) 0 1)) "\t"
                                (number->string (car (gimp-layer-get-apply-mask item))) "\n") port)
        (if group (walk port (vector->list (cadr (gimp-item-get-children item))) (+ depth 1)))))
    items))
(let* ((image (car (file-psd-load RUN-NONINTERACTIVE "%(psd)s" "%(psd)s")))
       (port (open-output-file "%(text)s")))
  (display (string-append "S\t" (number->string (car (gimp-image-width image))) "\t"
                          (number->string (car (gimp-image-height image))) "\n") port)
  (walk port (vector->list (cadr (gimp-image-get-layers image))) 0)
  (for-each
    (lambda (c)
      (let ((colour (car (gimp-channel-get-color c))))
        (display (string-append "C\t" (car (gimp-item-get-name c)) "\t"
                                (number->string (car colour)) "\t" (number->string (cadr colour)) "\t"
                                (number->string (caddr colour)) "\t"
                                (number->string (car (gimp-channel-get-opacity c))) "\n") port)))
    (vector->list (cadr (gimp-image-get-channels image))))
  (close-output-port port)
  (let ((flat (car (gimp-image-merge-visible-layers image CLIP-TO-IMAGE))))
    (file-png-save2 RUN-NONINTERACTIVE image flat "%(png)s" "%(png)s" 0 9 0 0 0 0 0 0 0))
  (gimp-image-delete image))
(gimp-quit 0)
"""


def gimptree(path, out):
    """GIMP's reading, in psdtree's form; GIMP's masks cover their layer,
    so a mask is only said to be there."""
    folder = os.path.dirname(os.path.abspath(out))
    text, png = out + ".txt", out + ".merged.png"
    run_gimp(folder, GIMP_TREE_SCRIPT % {"psd": os.path.abspath(path), "text": text, "png": png})
    with open(text, encoding="utf-8") as f:
        lines = [line.rstrip("\n").split("\t") for line in f]
    tree = {"layers": [], "channels": []}
    stack = [tree["layers"]]
    for fields in lines:
        if fields[0] == "S":
            tree["width"], tree["height"] = int(fields[1]), int(fields[2])
        elif fields[0] == "C":
            tree["channels"].append({"name": fields[1], "colour": [int(v) for v in fields[2:5]],
                                     "opacity": float(fields[5])})
        elif fields[0] == "L":
            depth = int(fields[1])
            del stack[depth + 1:]
            x, y, w, h = (int(v) for v in fields[7:11])
            entry = {"name": fields[2], "kind": fields[6], "blend": GIMP_MODES.get(int(fields[3]), fields[3]),
                     "opacity": int(round(float(fields[4]) * 255 / 100)), "visible": fields[5] == "1"}
            if fields[6] == "pixel":
                entry["bbox"] = [x, y, x + w, y + h]
            if fields[11] == "1":
                entry["mask"] = {"disabled": fields[12] == "0"}
            if fields[6] == "group":
                entry["children"] = []
            stack[depth].insert(0, entry)  # GIMP lists the top first
            if fields[6] == "group":
                stack.append(entry["children"])
    composite = os.path.basename(out) + ".composite.pam"
    write_pam(os.path.join(folder, composite), np.asarray(Image.open(png).convert("RGBA")), "RGB_ALPHA", 255)
    tree["composite"] = composite
    with open(out, "w") as f:
        json.dump(tree, f, indent=1)


# ImageMagick's compose operators as Korvi's blend keys.
IM_COMPOSE = {"Over": "normal", "Multiply": "multiply", "Screen": "screen", "Overlay": "overlay",
              "Darken": "darken", "Lighten": "lighten", "Difference": "difference", "ColorDodge": "color-dodge",
              "ColorBurn": "color-burn", "HardLight": "hard-light", "SoftLight": "soft-light",
              "Exclusion": "exclusion", "Hue": "hue", "Saturate": "saturation", "Colorize": "color",
              "Luminize": "luminosity", "LinearBurn": "linear-burn", "LinearDodge": "linear-dodge",
              "Dissolve": "dissolve"}


def imtree(path, out):
    """ImageMagick's reading: the first frame is the composite, the others
    the layers, bottom first; it knows no groups."""
    listing = subprocess.run(["identify", "-format", "%[label]\t%[compose]\t%X\t%Y\t%w\t%h\n", path],
                             check=True, capture_output=True, text=True).stdout
    frames = [line.split("\t") for line in listing.splitlines()]
    tree = {"width": int(frames[0][4]), "height": int(frames[0][5]), "layers": []}
    for label, compose, x, y, w, h in frames[1:]:
        x, y = int(x), int(y)
        tree["layers"].append({"name": label, "kind": "pixel", "blend": IM_COMPOSE.get(compose, compose),
                               "bbox": [x, y, x + int(w), y + int(h)]})
    with open(out, "w") as f:
        json.dump(tree, f, indent=1)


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
    elif len(argv) == 4 and argv[1] == "tfdecode":
        tfdecode(argv[2], argv[3])
    elif len(argv) == 4 and argv[1] == "psdtree":
        psdtree(argv[2], argv[3])
    elif len(argv) == 4 and argv[1] == "gimptree":
        gimptree(argv[2], argv[3])
    elif len(argv) == 4 and argv[1] == "imtree":
        imtree(argv[2], argv[3])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
