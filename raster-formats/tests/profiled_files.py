#!/usr/bin/python3
"""Files that embed a colour profile, as PIL, ImageMagick and GIMP write them,
and lcms2's conversion of each to sRGB, for the import's profile checks.

  profiled_files.py make SRC DIR   writes PIL's and ImageMagick's files into DIR
                                   from the RGB picture SRC; DIR holds gray22.icc,
                                   a gray profile of gamma 2.2
  profiled_files.py gimp DIR       writes GIMP's files into DIR, from two of
                                   PIL's that make left there
  profiled_files.py lcms FILE OUT  the file converted by lcms2 (PIL.ImageCms) from
                                   its embedded profile to lcms2's sRGB, as an RGB
                                   PAM at OUT, and the embedded profile at OUT.icc
                                   (empty for an untagged file)

Run with Debian's python3, which has PIL.
"""
import io
import os
import subprocess
import sys

from PIL import Image, ImageCms

ADOBE = "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc"
LINEAR_GRAY = "/usr/share/color/icc/Gray.icc"
CMYK = "/usr/share/color/icc/ghostscript/default_cmyk.icc"

# GIMP opens two of PIL's files, keeping their profiles, and exports them as
# PNG: one at 16 bits per channel.
GIMP_SCRIPT = """
(begin
  (define (korvi-export src out precision)
    (let* ((image (car (gimp-file-load RUN-NONINTERACTIVE src src))))
      (if (not (= (car (gimp-image-get-precision image)) precision))
          (gimp-image-convert-precision image precision))
      (file-png-save2 RUN-NONINTERACTIVE image (car (gimp-image-get-active-drawable image)) out out
                      0 9 0 0 0 1 0 0 0)
      (gimp-image-delete image)))
  (korvi-export "%(dir)s/pil_adobe.jpg" "%(dir)s/gimp_adobe16.png" PRECISION-U16-GAMMA)
  (korvi-export "%(dir)s/pil_gray22.png" "%(dir)s/gimp_gray.png" PRECISION-U8-GAMMA))
"""


def profile_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def make(src, folder):
    rgb = Image.open(src).convert("RGB")
    srgb = ImageCms.ImageCmsProfile(ImageCms.createProfile("sRGB")).tobytes()
    gray22 = profile_bytes(os.path.join(folder, "gray22.icc"))
    out = lambda name: os.path.join(folder, name)
    rgb.save(out("pil_srgb.jpg"), icc_profile=srgb)
    rgb.save(out("pil_adobe.jpg"), icc_profile=profile_bytes(ADOBE))
    rgb.convert("L").save(out("pil_gray22.png"), icc_profile=gray22)
    rgb.convert("CMYK").save(out("pil_cmyk.jpg"), icc_profile=profile_bytes(CMYK))
    with open(out("srgb.icc"), "wb") as f:
        f.write(srgb)
    convert = ["/usr/bin/convert", src]
    # A first -profile assigns, a second converts.
    for args in [
        ["-profile", ADOBE, "-depth", "16", "PNG48:" + out("im_adobe16.png")],
        ["-depth", "16", "PNG48:" + out("im_untagged16.png")],
        ["-profile", out("srgb.icc"), "-profile", CMYK, out("im_cmyk.jpg")],
        ["-colorspace", "Gray", "-type", "Grayscale", "-profile", LINEAR_GRAY, out("im_gray_linear.png")],
    ]:
        subprocess.run(convert + args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def gimp(folder):
    out = lambda name: os.path.join(folder, name)
    script = GIMP_SCRIPT % {"dir": folder}
    env = dict(os.environ, HOME=folder, GIMP2_DIRECTORY=os.path.join(folder, "gimp-profile"))
    subprocess.run(["gimp-console", "-i", "-d", "-f", "-b", script, "-b", "(gimp-quit 0)"], env=env, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
    for name in ("gimp_adobe16.png", "gimp_gray.png"):
        if not os.path.exists(out(name)):
            sys.exit("GIMP wrote no " + name)


def lcms(path, out):
    im = Image.open(path)
    im.load()
    icc = im.info.get("icc_profile") or b""
    with open(out + ".icc", "wb") as f:
        f.write(icc)
    if icc:
        source = ImageCms.ImageCmsProfile(io.BytesIO(icc))
        srgb = ImageCms.ImageCmsProfile(ImageCms.createProfile("sRGB"))
        if im.mode not in ("RGB", "L", "CMYK"):
            im = im.convert("RGB")
        im = ImageCms.profileToProfile(im, source, srgb, outputMode="RGB")
    else:
        im = im.convert("RGB")
    width, height = im.size
    head = "P7\nWIDTH %d\nHEIGHT %d\nDEPTH 3\nMAXVAL 255\nTUPLTYPE RGB\nENDHDR\n" % (width, height)
    with open(out, "wb") as f:
        f.write(head.encode("ascii") + im.tobytes())


def main(argv):
    if len(argv) == 4 and argv[1] == "make":
        make(argv[2], argv[3])
    elif len(argv) == 3 and argv[1] == "gimp":
        gimp(argv[2])
    elif len(argv) == 4 and argv[1] == "lcms":
        lcms(argv[2], argv[3])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
