/*
 * Recognises a file's format from its first bytes through a constant table, whose rows tie a
 * signature test and extensions to the function that opens a codec. `sniff_system_format` tries
 * the signatures in table order and then lets the hint pick among rows that have none. The tests
 * check the length of the head before they read, so a short head simply fails to match. The answer
 * points into the table and stays valid for the whole run, which lets codecs keep a reference to
 * their row.
 */
#include "raster-formats/decode/system_formats.h"

#include <cstring>
#include <string>

#include "platform/byte_order.h"
#include "raster-formats/import/name_tests.h"

namespace photodoc {

namespace {

using Head = std::span<const std::uint8_t>;

// The length is passed in because several signatures contain zero bytes, where a C string would
// end. `at` moves the comparison: DICM at 128 needs a head of at least 132 bytes.
bool starts_with(Head h, const void* magic, std::size_t n, std::size_t at = 0) {
  return h.size() >= at + n && std::memcmp(h.data() + at, magic, n) == 0;
}

bool is_png(Head h) { return starts_with(h, "\x89PNG\r\n\x1a\n", 8); }
bool is_jpeg(Head h) { return starts_with(h, "\xFF\xD8\xFF", 3); }
bool is_gif(Head h) { return starts_with(h, "GIF87a", 6) || starts_with(h, "GIF89a", 6); }
bool is_webp(Head h) { return starts_with(h, "RIFF", 4) && starts_with(h, "WEBP", 4, 8); }
// The `*` forms are classic TIFF and the `+` forms BigTIFF, each in both byte orders.
bool is_tiff(Head h) {
  return starts_with(h, "II*\0", 4) || starts_with(h, "MM\0*", 4) || starts_with(h, "II+\0", 4) ||
         starts_with(h, "MM\0+", 4);
}
// Either a bare codestream or the boxed container form.
bool is_jxl(Head h) {
  return starts_with(h, "\xFF\x0A", 2) || starts_with(h, "\0\0\0\x0CJXL \x0D\x0A\x87\x0A", 12);
}

// The brands of an ISO base media file's leading 'ftyp' box: major first.
bool has_brand(Head h, std::initializer_list<const char*> brands) {
  if (h.size() < 16 || !starts_with(h, "ftyp", 4, 4)) return false;
  std::size_t box = platform::load_be32(h.data());
  // A box below 16 bytes has no room for size, type, major brand and version. This also turns away
  // the special sizes 0 and 1.
  if (box < 16) return false;
  // The box may reach past the sniffed head, so only the brands inside the head are compared.
  box = std::min(box, h.size());
  // The first step is 8 to jump over the minor version at 12, which is no brand. A 24-byte box is
  // compared at 8, 16 and 20.
  for (std::size_t at = 8; at + 4 <= box; at += (at == 8 ? 8 : 4)) {
    for (const char* b : brands) {
      if (std::memcmp(h.data() + at, b, 4) == 0) return true;
    }
  }
  return false;
}
bool is_avif(Head h) { return has_brand(h, {"avif", "avis"}); }
bool is_heic(Head h) { return !is_avif(h) && has_brand(h, {"heic", "heix", "hevc", "hevx", "heim", "heis"}); }
// `mif1` is a general brand that AVIF and HEIC files commonly list as well, so the narrower
// formats are ruled out first; otherwise one file would match several rows.
bool is_heif(Head h) { return !is_avif(h) && !is_heic(h) && has_brand(h, {"mif1", "msf1"}); }

bool is_bmp(Head h) {
  // Two letters could begin any text, so the little-endian size at offset 14 must also be one of
  // those listed. 18 bytes is the least that holds it: 14 + 4.
  if (!starts_with(h, "BM", 2) || h.size() < 18) return false;
  const std::uint32_t header = platform::load_u32(h.data() + 14, true);
  return header == 12 || header == 40 || header == 52 || header == 56 || header == 64 || header == 108 ||
         header == 124;
}
bool is_icon_dir(Head h, std::uint8_t type) {
  // 22 bytes are the 6-byte directory and its first 16-byte entry. The type tells icons (1) from
  // cursors (2), the image count at 4 and 5 must not be zero, and byte 9 is the first entry's
  // reserved byte. The magic is mostly zeros, so these extra tests keep other files from matching.
  return h.size() >= 22 && h[0] == 0 && h[1] == 0 && h[2] == type && h[3] == 0 && (h[4] | h[5]) != 0 && h[9] == 0;
}
bool is_ico(Head h) { return is_icon_dir(h, 1); }
bool is_cur(Head h) { return is_icon_dir(h, 2); }
bool is_exr(Head h) { return starts_with(h, "\x76\x2F\x31\x01", 4); }
bool is_psd(Head h) { return starts_with(h, "8BPS\0\x01", 6) || starts_with(h, "8BPS\0\x02", 6); }
bool is_radiance(Head h) { return starts_with(h, "#?RADIANCE", 10) || starts_with(h, "#?RGBE", 6); }
bool is_pnm(Head h) {
  // The whitespace after the two-character magic is required, so text such as "P50" does not
  // match.
  return h.size() >= 3 && h[0] == 'P' &&
         ((h[1] >= '1' && h[1] <= '7') || h[1] == 'F' || h[1] == 'f') &&
         (h[2] == ' ' || h[2] == '\n' || h[2] == '\r' || h[2] == '\t');
}
bool is_jpeg2000(Head h) {
  return starts_with(h, "\0\0\0\x0CjP  \x0D\x0A\x87\x0A", 12) || starts_with(h, "\xFF\x4F\xFF\x51", 4);
}
bool is_dpx(Head h) { return starts_with(h, "SDPX", 4) || starts_with(h, "XPDS", 4); }
bool is_cineon(Head h) { return starts_with(h, "\x80\x2A\x5F\xD7", 4) || starts_with(h, "\xD7\x5F\x2A\x80", 4); }
bool is_dicom(Head h) { return starts_with(h, "DICM", 4, 128); }

// OpenImageIO's readers of DDS, SGI, FITS, Softimage and RLA files are left
// out: damaged files crash them or open as garbage.
constexpr SystemFormat kFormats[] = {
    {"public.png", "PNG", is_png, ".png .apng", open_png_codec, true, nullptr},
    {"public.jpeg", "JPEG", is_jpeg, ".jpg .jpeg .jpe .jfif", open_jpeg_codec, false, nullptr},
    {"com.compuserve.gif", "GIF", is_gif, ".gif", open_gif_codec, false, nullptr},
    {"org.webmproject.webp", "WebP", is_webp, ".webp", open_webp_codec, false, nullptr},
    {"public.tiff", "TIFF", is_tiff, ".tif .tiff", open_tiff_codec, false, nullptr},
    {"public.avif", "AVIF", is_avif, ".avif .avifs", open_heif_codec, false, nullptr},
    {"public.heic", "HEIC", is_heic, ".heic .heics", open_heif_codec, false, nullptr},
    {"public.heif", "HEIF", is_heif, ".heif .heifs .hif", open_heif_codec, false, nullptr},
    {"public.jpeg-xl", "JPEG XL", is_jxl, ".jxl", open_jxl_codec, false, nullptr},
    {"com.microsoft.bmp", "BMP", is_bmp, ".bmp .dib", open_oiio_codec, true, "bmp", check_bmp_header},
    {"com.microsoft.ico", "ICO", is_ico, ".ico", open_oiio_codec, true, "ico", check_ico_header},
    {"com.microsoft.cur", "CUR", is_cur, ".cur", open_oiio_codec, true, "ico", check_ico_header},
    {"com.ilm.openexr-image", "OpenEXR", is_exr, ".exr", open_oiio_codec, true, "openexr"},
    {"com.adobe.photoshop-image", "PSD", is_psd, ".psd .psb", open_oiio_codec, true, "psd", check_psd_header},
    {"public.radiance", "Radiance HDR", is_radiance, ".hdr .rgbe", open_oiio_codec, true, "hdr"},
    {"public.pbm", "PNM", is_pnm, ".pbm .pgm .ppm .pnm .pam .pfm", open_oiio_codec, true, "pnm", check_pnm_header},
    {"public.jpeg-2000", "JPEG 2000", is_jpeg2000, ".jp2 .j2k .j2c", open_oiio_codec, true, "jpeg2000"},
    {"org.korvi.dpx", "DPX", is_dpx, ".dpx", open_oiio_codec, true, "dpx", check_dpx_header},
    {"org.korvi.cineon", "Cineon", is_cineon, ".cin", open_oiio_codec, true, "cineon", check_cineon_header},
    {"org.nema.dicom", "DICOM", is_dicom, ".dcm .dicom", open_oiio_codec, true, "dicom"},
    {"com.truevision.tga-image", "TGA", nullptr, ".tga .tpic .icb .vda .vst", open_oiio_codec, true, "targa", check_tga_header},
};

}  // namespace

std::span<const SystemFormat> system_formats() { return kFormats; }

// Accepts a hint that is exactly the type identifier, or one that ends in a listed extension, so a
// full path works too.
bool hint_names_format(std::string_view hint, const SystemFormat& format) {
  if (hint.empty()) return false;
  if (hint == format.type_identifier) return true;
  std::string_view exts(format.extensions);
  while (!exts.empty()) {
    const std::size_t end = std::min(exts.find(' '), exts.size());
    const std::string ext(exts.substr(0, end));
    if (ends_with_nocase(hint, ext.c_str())) return true;
    // Steps over the extension and its space, but not past the end. For ".tif .tiff" it removes 5
    // characters, then the remaining 5, and the loop stops.
    exts.remove_prefix(std::min(end + 1, exts.size()));
  }
  return false;
}

const SystemFormat* sniff_system_format(std::span<const std::uint8_t> head, std::string_view hint) {
  // Content beats the name: PNG data in a file called picture.tga is opened as PNG.
  for (const SystemFormat& f : kFormats) {
    if (f.signature && f.signature(head)) return &f;
  }
  for (const SystemFormat& f : kFormats) {
    // Only rows without a signature may match by name, which here means TGA. A .png file whose
    // signature is broken therefore stays unrecognised.
    if (!f.signature && hint_names_format(hint, f)) return &f;
  }
  return nullptr;
}

}  // namespace photodoc
