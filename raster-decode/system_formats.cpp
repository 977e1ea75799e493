#include "raster-decode/system_formats.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/byte_order.h"
#include "raster-decode/zip_signature.h"

namespace photodoc {

namespace {

using Head = std::span<const std::uint8_t>;

bool starts_with(Head h, const void* magic, std::size_t n, std::size_t at = 0) {
  return h.size() >= at + n && std::memcmp(h.data() + at, magic, n) == 0;
}

bool is_png(Head h) { return starts_with(h, "\x89PNG\r\n\x1a\n", 8); }
bool is_jpeg(Head h) { return starts_with(h, "\xFF\xD8\xFF", 3); }
bool is_gif(Head h) { return starts_with(h, "GIF87a", 6) || starts_with(h, "GIF89a", 6); }
bool is_webp(Head h) { return starts_with(h, "RIFF", 4) && starts_with(h, "WEBP", 4, 8); }
bool is_tiff(Head h) {
  return starts_with(h, "II*\0", 4) || starts_with(h, "MM\0*", 4) || starts_with(h, "II+\0", 4) ||
         starts_with(h, "MM\0+", 4);
}
bool is_jxl(Head h) {
  return starts_with(h, "\xFF\x0A", 2) || starts_with(h, "\0\0\0\x0CJXL \x0D\x0A\x87\x0A", 12);
}

// The brands of an ISO base media file's leading 'ftyp' box: major first.
bool has_brand(Head h, std::initializer_list<const char*> brands) {
  if (h.size() < 16 || !starts_with(h, "ftyp", 4, 4)) return false;
  std::size_t box = platform::load_be32(h.data());
  if (box < 16) return false;
  box = std::min(box, h.size());
  for (std::size_t at = 8; at + 4 <= box; at += (at == 8 ? 8 : 4)) {
    for (const char* b : brands) {
      if (std::memcmp(h.data() + at, b, 4) == 0) return true;
    }
  }
  return false;
}
bool is_avif(Head h) { return has_brand(h, {"avif", "avis"}); }
bool is_heic(Head h) { return !is_avif(h) && has_brand(h, {"heic", "heix", "hevc", "hevx", "heim", "heis"}); }
bool is_heif(Head h) { return !is_avif(h) && !is_heic(h) && has_brand(h, {"mif1", "msf1"}); }

bool is_bmp(Head h) {
  if (!starts_with(h, "BM", 2) || h.size() < 18) return false;
  const std::uint32_t header = platform::load_u32(h.data() + 14, true);
  return header == 12 || header == 40 || header == 52 || header == 56 || header == 64 || header == 108 ||
         header == 124;
}
bool is_icon_dir(Head h, std::uint8_t type) {
  return h.size() >= 22 && h[0] == 0 && h[1] == 0 && h[2] == type && h[3] == 0 && (h[4] | h[5]) != 0 && h[9] == 0;
}
bool is_ico(Head h) { return is_icon_dir(h, 1); }
bool is_cur(Head h) { return is_icon_dir(h, 2); }
bool is_exr(Head h) { return starts_with(h, "\x76\x2F\x31\x01", 4); }
bool is_psd(Head h) { return starts_with(h, "8BPS\0\x01", 6) || starts_with(h, "8BPS\0\x02", 6); }
bool is_radiance(Head h) { return starts_with(h, "#?RADIANCE", 10) || starts_with(h, "#?RGBE", 6); }
bool is_pnm(Head h) {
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
// The own readers' byte tests, on the whole buffer.
bool is_xcf(Head h) { return h.size() >= 14 && starts_with(h, "gimp xcf ", 9); }
bool is_psp(Head h) { return h.size() >= 36 && starts_with(h, "Paint Shop Pro Image File\n\x1a", 27); }
bool is_pdn(Head h) { return h.size() >= 8 && starts_with(h, "PDN3", 4); }
bool is_ora(Head h) { return zip_first_mimetype(h.data(), h.size()) == "image/openraster"; }
bool is_kra(Head h) { return zip_first_mimetype(h.data(), h.size()) == "application/x-krita"; }

bool is_separator(std::uint8_t c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }
bool is_pfm(Head h) { return h.size() >= 3 && h[0] == 'P' && (h[1] == 'F' || h[1] == 'f') && is_separator(h[2]); }
bool is_qoi(Head h) { return starts_with(h, "qoif", 4); }
bool is_sgi(Head h) { return starts_with(h, "\x01\xDA", 2); }
bool is_dds(Head h) { return starts_with(h, "DDS ", 4); }
bool is_icns(Head h) { return starts_with(h, "icns", 4); }
bool is_pvr(Head h) { return starts_with(h, "PVR\x03", 4) || starts_with(h, "\x03RVP", 4); }
bool is_ktx(Head h) { return starts_with(h, "\xABKTX", 4); }
bool is_astc(Head h) { return starts_with(h, "\x13\xAB\xA1\x5C", 4); }
bool is_sun_raster(Head h) { return starts_with(h, "\x59\xA6\x6A\x95", 4); }
// A PCX header whose reserved byte is 0; with it set, only the text tests
// may still take the file.
bool is_pcx(Head h) {
  if (h.size() <= 127 || h[0] != 0x0A) return false;
  const unsigned version = h[1], encoding = h[2], bits = h[3], reserved = h[64], planes = h[65];
  if (encoding > 1) return false;
  if (version != 0 && (version == 1 || version >= 6)) return false;
  if (bits != 1 && bits != 2 && bits != 4 && bits != 8) return false;
  if (planes < 1 || planes > 4) return false;
  return reserved == 0;
}
// XPM and XBM are text: after blanks, a comment naming XPM, or a #define of
// the width, within the first 4096 bytes.
std::string_view leading_text(Head h) {
  std::string_view text(reinterpret_cast<const char*>(h.data()), std::min<std::size_t>(h.size(), 4096));
  std::size_t first = 0;
  while (first < text.size() && is_separator(static_cast<std::uint8_t>(text[first]))) ++first;
  return text.substr(first);
}
bool is_xpm(Head h) {
  const std::string_view text = leading_text(h);
  return text.starts_with("/*") && text.substr(0, 256).find("XPM") != std::string_view::npos;
}
bool is_xbm(Head h) {
  const std::string_view text = leading_text(h);
  return text.starts_with("#define") && text.find("_width") != std::string_view::npos;
}

// The system decoder sniffs the rows it reads in table order; the own
// readers are tried in table order. OpenImageIO's readers of DDS, SGI, FITS,
// Softimage and RLA files are left out: damaged files crash them or open as
// garbage.
constexpr SystemFormat kFormats[] = {
    {.type_identifier = "public.png",
     .name = "PNG",
     .signature = is_png,
     .extensions = ".png .apng",
     .open = open_png_codec,
     .reads_files = true,
     .mime_types = "image/png",
     .save = {.title = "PNG", .extensions = "png"},
     .quick_action = {.extensions = ".png .apng"},
     .smart_object_extensions = "png"},
    {.type_identifier = "public.jpeg",
     .name = "JPEG",
     .signature = is_jpeg,
     .extensions = ".jpg .jpeg .jpe .jfif",
     .open = open_jpeg_codec,
     .road_extensions = "mpo",
     .mime_types = "image/jpeg image/x-mpo",
     .defines_mime = {.type = "image/x-mpo", .comment = "Multi-picture JPEG image", .sub_class_of = "image/jpeg", .globs = "mpo"},
     .save = {.title = "JPEG", .extensions = "jpg jpeg jpe jfif"},
     .quick_action = {.extensions = ".jpg .jpeg .jpe .jfif .mpo", .lossy = true},
     .smart_object_extensions = "jpg jpeg jpe"},
    {.type_identifier = "com.compuserve.gif",
     .name = "GIF",
     .signature = is_gif,
     .extensions = ".gif",
     .open = open_gif_codec,
     .mime_types = "image/gif",
     .save = {.title = "GIF", .extensions = "gif"},
     .quick_action = {.extensions = ".gif", .stores_metadata = true},
     .smart_object_extensions = "gif"},
    {.type_identifier = "org.webmproject.webp",
     .name = "WebP",
     .signature = is_webp,
     .extensions = ".webp",
     .open = open_webp_codec,
     .mime_types = "image/webp",
     .save = {.title = "WebP", .extensions = "webp"},
     .quick_action = {.extensions = ".webp"},
     .smart_object_extensions = "webp"},
    {.type_identifier = "public.tiff",
     .name = "TIFF",
     .signature = is_tiff,
     .extensions = ".tif .tiff",
     .open = open_tiff_codec,
     .own = OwnRule::Plain,
     .mime_types = "image/tiff",
     .save = {.title = "TIFF", .extensions = "tiff tif"},
     .quick_action = {.extensions = ".tiff .tif"},
     .smart_object_extensions = "tif tiff"},
    {.type_identifier = "public.avif",
     .name = "AVIF",
     .signature = is_avif,
     .extensions = ".avif .avifs",
     .open = open_heif_codec,
     .mime_types = "image/avif",
     .save = {.title = "AVIF", .extensions = "avif"},
     .quick_action = {.extensions = ".avif", .lossy = true, .stores_metadata = true},
     .smart_object_extensions = "avif"},
    {.type_identifier = "public.heic",
     .name = "HEIC",
     .signature = is_heic,
     .extensions = ".heic .heics",
     .open = open_heif_codec,
     .save = {.title = "HEIC", .extensions = "heic heif hif"},
     .quick_action = {.extensions = ".heic .heics", .lossy = true, .stores_metadata = true},
     .smart_object_extensions = "heic"},
    {.type_identifier = "public.heif",
     .name = "HEIF",
     .signature = is_heif,
     .extensions = ".heif .heifs .hif",
     .open = open_heif_codec,
     .mime_types = "image/heif",
     .quick_action = {.extensions = ".heif .heifs .hif", .lossy = true, .stores_metadata = true},
     .smart_object_extensions = "heif"},
    {.type_identifier = "public.jpeg-xl",
     .name = "JPEG XL",
     .signature = is_jxl,
     .extensions = ".jxl",
     .open = open_jxl_codec,
     .road_extensions = "jxl",
     .mime_types = "image/jxl",
     .save = {.title = "JPEG XL", .extensions = "jxl"},
     .quick_action = {.extensions = ".jxl", .stores_metadata = true}},
    {.type_identifier = "com.microsoft.bmp",
     .name = "BMP",
     .signature = is_bmp,
     .extensions = ".bmp .dib",
     .open = open_bmp_codec,
     .mime_types = "image/bmp",
     .save = {.title = "BMP", .extensions = "bmp dib"},
     .quick_action = {.extensions = ".bmp .dib", .stores_metadata = true},
     .smart_object_extensions = "bmp"},
    {.type_identifier = "com.microsoft.ico",
     .name = "ICO",
     .signature = is_ico,
     .extensions = ".ico",
     .open = open_ico_codec,
     .own = OwnRule::Plain,
     .road_extensions = "ico",
     .mime_types = "image/vnd.microsoft.icon",
     .quick_action = {.extensions = ".ico"}},
    {.type_identifier = "com.microsoft.cur",
     .name = "CUR",
     .signature = is_cur,
     .extensions = ".cur",
     .open = open_ico_codec,
     .own = OwnRule::Plain,
     .road_extensions = "cur",
     .mime_types = "image/x-win-bitmap"},
    {.type_identifier = "com.ilm.openexr-image",
     .name = "OpenEXR",
     .signature = is_exr,
     .extensions = ".exr",
     .open = open_oiio_codec,
     .reads_files = true,
     .oiio_format = "openexr",
     .mime_types = "image/x-exr",
     .save = {.title = "OpenEXR", .extensions = "exr"},
     .quick_action = {.extensions = ".exr"}},
    {.type_identifier = "com.adobe.photoshop-image",
     .name = "PSD",
     .signature = is_psd,
     .extensions = ".psd .psb",
     .open = open_oiio_codec,
     .reads_files = true,
     .oiio_format = "psd",
     .header_check = check_psd_header,
     .own = OwnRule::Plain,
     .mime_types = "image/vnd.adobe.photoshop",
     .save = {.title = "PSD", .extensions = "psd"},
     .quick_action = {.extensions = ".psd"}},
    {.type_identifier = "public.radiance",
     .name = "Radiance HDR",
     .signature = is_radiance,
     .extensions = ".hdr .rgbe",
     .open = open_oiio_codec,
     .reads_files = true,
     .oiio_format = "hdr",
     .road_extensions = "hdr",
     .mime_types = "image/x-hdr",
     .quick_action = {.extensions = ".hdr"}},
    {.type_identifier = "public.pbm",
     .name = "PNM",
     .signature = is_pnm,
     .extensions = ".pbm .pgm .ppm .pnm .pam .pfm",
     .open = open_oiio_codec,
     .reads_files = true,
     .oiio_format = "pnm",
     .header_check = check_pnm_header,
     .road_extensions = "pbm pgm ppm pnm",
     .mime_types = "image/x-portable-bitmap image/x-portable-graymap image/x-portable-pixmap image/x-portable-anymap",
     .save = {.title = "PNM", .extensions = "ppm pgm pbm pnm"},
     .quick_action = {.extensions = ".pnm .pbm .pgm .ppm"}},
    {.type_identifier = "public.jpeg-2000",
     .name = "JPEG 2000",
     .signature = is_jpeg2000,
     .extensions = ".jp2 .j2k .j2c",
     .open = open_oiio_codec,
     .reads_files = true,
     .oiio_format = "jpeg2000",
     .road_extensions = "jp2 j2k jpf jpx",
     .mime_types = "image/jp2 image/jpx image/x-jp2-codestream",
     .save = {.title = "JPEG 2000", .extensions = "jp2 j2k jpf jpx"},
     .quick_action = {.extensions = ".jp2 .j2k"},
     .smart_object_extensions = "jp2 j2k"},
    {.type_identifier = "org.nema.dicom",
     .name = "DICOM",
     .signature = is_dicom,
     .extensions = ".dcm .dicom",
     .open = open_oiio_codec,
     .reads_files = true,
     .oiio_format = "dicom",
     .header_check = check_dicom_header,
     .own = OwnRule::Dicom,
     .road_extensions = "dcm dicom",
     .mime_types = "application/dicom"},
    {.type_identifier = "org.gimp.xcf",
     .name = "GIMP XCF",
     .signature = is_xcf,
     .extensions = ".xcf",
     .own = OwnRule::Plain,
     .road_extensions = "xcf",
     .mime_types = "image/x-xcf"},
    {.type_identifier = "org.korvi.qoi",
     .name = "QOI",
     .signature = is_qoi,
     .extensions = ".qoi",
     .own = OwnRule::Plain,
     .road_extensions = "qoi",
     .mime_types = "image/qoi",
     .defines_mime = {.type = "image/qoi", .comment = "QOI image",
                      .magic = "<match type=\"string\" value=\"qoif\" offset=\"0\"/>", .globs = "qoi"},
     .save = {.title = "QOI", .type_identifier = "org.korvi.brenlow.qoi", .extensions = "qoi"},
     .quick_action = {.extensions = ".qoi"}},
    {.type_identifier = "org.korvi.dpx",
     .name = "DPX",
     .signature = is_dpx,
     .extensions = ".dpx",
     .open = open_oiio_codec,
     .reads_files = true,
     .oiio_format = "dpx",
     .header_check = check_dpx_header,
     .own = OwnRule::Plain,
     .road_extensions = "dpx",
     .mime_types = "image/dpx",
     .save = {.title = "DPX", .type_identifier = "org.korvi.brenlow.dpx", .extensions = "dpx"}},
    {.type_identifier = "org.korvi.cineon",
     .name = "Cineon",
     .signature = is_cineon,
     .extensions = ".cin",
     .open = open_oiio_codec,
     .reads_files = true,
     .oiio_format = "cineon",
     .header_check = check_cineon_header,
     .own = OwnRule::Plain,
     .road_extensions = "cin",
     .mime_types = "image/x-cineon",
     .defines_mime = {.type = "image/x-cineon", .comment = "Cineon image",
                      .magic = "<match type=\"big32\" value=\"0x802a5fd7\" offset=\"0\"/>\n"
                               "<match type=\"little32\" value=\"0x802a5fd7\" offset=\"0\"/>", .globs = "cin"},
     .save = {.title = "Cineon", .type_identifier = "org.korvi.brenlow.cineon", .extensions = "cin"}},
    {.type_identifier = "org.korvi.pfm",
     .name = "PFM",
     .signature = is_pfm,
     .extensions = ".pfm",
     .own = OwnRule::Plain,
     .road_extensions = "pfm",
     .mime_types = "image/x-portable-floatmap",
     .defines_mime = {.type = "image/x-portable-floatmap", .comment = "PFM image",
                      .magic = "<match type=\"string\" value=\"PF\\n\" offset=\"0\"/>\n"
                               "<match type=\"string\" value=\"Pf\\n\" offset=\"0\"/>", .globs = "pfm"},
     .save = {.title = "Portable Float Map", .type_identifier = "org.korvi.brenlow.pfm", .extensions = "pfm"}},
    {.type_identifier = "org.openraster.ora",
     .name = "OpenRaster",
     .signature = is_ora,
     .extensions = ".ora",
     .own = OwnRule::Plain,
     .road_extensions = "ora",
     .mime_types = "image/openraster",
     .save = {.title = "OpenRaster", .extensions = "ora"}},
    {.type_identifier = "org.krita.kra",
     .name = "Krita",
     .signature = is_kra,
     .extensions = ".kra",
     .own = OwnRule::Plain,
     .road_extensions = "kra",
     .mime_types = "application/x-krita"},
    {.type_identifier = "com.corel.paintshoppro.image",
     .name = "Paint Shop Pro",
     .signature = is_psp,
     .extensions = ".psp .pspimage .pspbrush .tub",
     .own = OwnRule::PspComposite,
     .exact_identifiers = true,
     .road_extensions = "psp pspimage tub",
     .mime_types = "image/x-paintshoppro",
     .defines_mime = {.type = "image/x-paintshoppro", .comment = "Paint Shop Pro image",
                      .magic = "<match type=\"string\" value=\"Paint Shop Pro Image File\\n\\032\" offset=\"0\"/>", .globs = "psp pspimage"}},
    {.type_identifier = "com.getpaint.pdn",
     .name = "Paint.NET",
     .signature = is_pdn,
     .extensions = ".pdn",
     .own = OwnRule::Plain,
     .identifiers = "org.korvi.pdn",
     .exact_identifiers = true,
     .road_extensions = "pdn",
     .mime_types = "image/x-paintnet",
     .defines_mime = {.type = "image/x-paintnet", .comment = "Paint.NET image",
                      .magic = "<match type=\"string\" value=\"PDN3\" offset=\"0\"/>", .globs = "pdn"}},
    {.type_identifier = "com.zsoft.pcx",
     .name = "PCX",
     .signature = is_pcx,
     .extensions = ".pcx",
     .own = OwnRule::Plain,
     .identifiers = "org.korvi.pcx",
     .exact_identifiers = true,
     .road_extensions = "pcx",
     .mime_types = "image/vnd.zbrush.pcx",
     .save = {.title = "PCX", .type_identifier = "org.korvi.brenlow.pcx", .extensions = "pcx"}},
    {.type_identifier = "org.korvi.sunraster",
     .name = "Sun Raster",
     .signature = is_sun_raster,
     .extensions = ".ras .sun .im1 .im8 .im24 .im32",
     .own = OwnRule::Plain,
     .exact_identifiers = true,
     .road_extensions = "ras sun im1 im8 im24 im32",
     .mime_types = "image/x-cmu-raster image/x-sun-raster",
     .save = {.title = "Sun Raster", .type_identifier = "org.korvi.brenlow.sunraster", .extensions = "ras sun im1 im8 im24 im32"}},
    {.type_identifier = "org.korvi.xpm",
     .name = "XPM",
     .signature = is_xpm,
     .extensions = ".xpm .pm",
     .own = OwnRule::Plain,
     .exact_identifiers = true,
     .road_extensions = "xpm",
     .mime_types = "image/x-xpixmap",
     .save = {.title = "X PixMap", .type_identifier = "org.korvi.brenlow.xpm", .extensions = "xpm pm"}},
    {.type_identifier = "public.xbitmap-image",
     .name = "XBM",
     .signature = is_xbm,
     .extensions = ".xbm",
     .own = OwnRule::XbmUnlessXpm,
     .identifiers = "org.korvi.xbm",
     .exact_identifiers = true,
     .road_extensions = "xbm",
     .mime_types = "image/x-xbitmap",
     .save = {.title = "X BitMap", .extensions = "xbm"}},
    {.type_identifier = "org.korvi.wbmp",
     .name = "WBMP",
     .extensions = ".wbmp",
     .own = OwnRule::WbmpByName,
     .exact_identifiers = true,
     .road_extensions = "wbmp",
     .mime_types = "image/vnd.wap.wbmp",
     .save = {.title = "Wireless Bitmap", .type_identifier = "org.korvi.brenlow.wbmp", .extensions = "wbmp"}},
    {.type_identifier = "com.truevision.tga-image",
     .name = "TGA",
     .extensions = ".tga .tpic .icb .vda .vst",
     .own = OwnRule::NameOnly,
     .historical_extensions = "tga targa",
     .mime_types = "image/x-tga",
     .save = {.title = "Targa", .extensions = "tga icb vda vst"},
     .quick_action = {.extensions = ".tga", .oiio_reader = "targa"}},
    {.type_identifier = "com.sgi.sgi-image",
     .name = "SGI",
     .signature = is_sgi,
     .road_extensions = "sgi rgb rgba bw",
     .mime_types = "image/x-sgi"},
    {.type_identifier = "com.microsoft.dds", .name = "DDS", .signature = is_dds, .road_extensions = "dds",
     .mime_types = "image/x-dds"},
    {.type_identifier = "com.apple.icns",
     .name = "ICNS",
     .signature = is_icns,
     .extensions = ".icns",
     .own = OwnRule::Plain,
     .road_extensions = "icns",
     .mime_types = "image/x-icns"},
    {.type_identifier = "com.imgtec.pvr", .name = "PVR", .signature = is_pvr, .road_extensions = "pvr atx"},
    {.type_identifier = "org.khronos.ktx", .name = "KTX", .signature = is_ktx, .road_extensions = "ktx ktx2",
     .mime_types = "image/ktx image/ktx2"},
    {.type_identifier = "org.khronos.astc", .name = "ASTC", .signature = is_astc, .road_extensions = "astc",
     .mime_types = "image/astc"},
    {.type_identifier = "com.apple.pict", .name = "PICT", .historical_extensions = "pct pict",
     .mime_types = "image/x-pict",
     .save = {.title = "PICT", .extensions = "pct pict"}},
    {.type_identifier = "com.ea.iff-ilbm", .name = "IFF", .historical_extensions = "iff ilbm lbm",
     .mime_types = "image/x-ilbm",
     .save = {.title = "IFF / ILBM", .type_identifier = "org.korvi.brenlow.iff", .extensions = "iff ilbm lbm"}},
    {.type_identifier = "com.apple.macpaint-image", .name = "MacPaint", .historical_extensions = "mac pntg macpaint",
     .mime_types = "image/x-macpaint",
     .save = {.title = "MacPaint", .extensions = "pntg mac macpaint"}},
    {.type_identifier = "org.korvi.pixelpaint", .name = "PixelPaint", .historical_extensions = "pxr px01 pixelpaint",
     .save = {.title = "PixelPaint", .type_identifier = "org.korvi.brenlow.pixelpaint", .extensions = "px01 pixelpaint"}},
    {.type_identifier = "org.korvi.scitex-ct", .name = "Scitex CT", .historical_extensions = "ct sct scan",
     .save = {.title = "Scitex CT", .type_identifier = "org.korvi.brenlow.scitex", .extensions = "ct sct"}},
    // Vector documents: the vector road opens them and placing one makes a
    // smart object.
    {.type_identifier = "public.svg-image",
     .name = "SVG",
     .vector_extensions = "svg svgz",
     .smart_object_extensions = "svg svgz"},
    {.type_identifier = "com.adobe.illustrator.ai-image", .name = "Illustrator", .smart_object_extensions = "ai"},
    // Formats the raster road saves and never opens, and those only the
    // Quick Action takes (by name: camera raw files are often TIFF inside).
    {.type_identifier = "com.adobe.photoshop-large-image",
     .name = "PSB",
     .save = {.title = "PSB (Large Document Format)", .extensions = "psb"}},
    {.type_identifier = "com.adobe.pdf",
     .name = "PDF",
     .save = {.title = "Raster PDF", .extensions = "pdf"},
     .vector_extensions = "pdf",
     .smart_object_extensions = "pdf"},
    {.type_identifier = "org.korvi.brenlow.pixar", .name = "Pixar", .save = {.title = "Pixar", .extensions = "pxr"}},
    {.type_identifier = "com.adobe.encapsulated-postscript",
     .name = "EPS",
     .save = {.title = "EPS", .extensions = "eps epsf"},
     .smart_object_extensions = "eps"},
    {.type_identifier = "org.korvi.brenlow.raw",
     .name = "Raw pixel data",
     .save = {.title = "Raw pixel data", .extensions = "raw"}},
    {.type_identifier = "org.korvi.brenlow.thunderscan",
     .name = "ThunderScan",
     .save = {.title = "ThunderScan", .extensions = "scan"}},
    {.type_identifier = "public.camera-raw-image",
     .name = "Camera RAW",
     .quick_action = {.extensions = ".dng .cr2 .cr3 .crw .nef .nrw .arw .srf .sr2 .orf .rw2 .raf .pef .srw .3fr .erf "
                                    ".kdc .dcr .mrw .mos .iiq .rwl .x3f",
                      .oiio_reader = "raw"}},
};

// Calls `each` with every word of a blank separated list until it answers true.
template <typename Each>
bool any_word(std::string_view words, Each each) {
  while (!words.empty()) {
    const std::size_t end = std::min(words.find(' '), words.size());
    if (end > 0 && each(words.substr(0, end))) return true;
    words.remove_prefix(std::min(end + 1, words.size()));
  }
  return false;
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_nocase(std::string_view text, std::string_view lower_id) {
  if (text.size() != lower_id.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (lower(text[i]) != lower_id[i]) return false;
  }
  return true;
}

bool has_suffix_nocase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && equals_nocase(text.substr(text.size() - suffix.size()), suffix);
}

}  // namespace

std::span<const SystemFormat> system_formats() { return kFormats; }

const SystemFormat* format_with_identifier(std::string_view identifier) {
  for (const SystemFormat& f : kFormats) {
    if (identifier == f.type_identifier ||
        any_word(f.identifiers, [&](std::string_view id) { return id == identifier; })) {
      return &f;
    }
  }
  return nullptr;
}

bool ends_with_nocase(std::string_view text, const char* suffix) {
  return has_suffix_nocase(text, suffix ? suffix : "");
}

bool bytes_contain(std::string_view bytes, std::string_view pattern) {
  if (pattern.size() > bytes.size()) return false;
  return bytes.find(pattern) != std::string_view::npos;
}

bool hint_names_format(std::string_view hint, const SystemFormat& format) {
  if (hint.empty()) return false;
  if (hint == format.type_identifier) return true;
  return any_word(format.extensions, [&](std::string_view ext) { return has_suffix_nocase(hint, ext); });
}

bool own_name_test(std::string_view name, const SystemFormat& format) {
  if (any_word(format.extensions, [&](std::string_view ext) { return has_suffix_nocase(name, ext); })) return true;
  const auto same = [&](std::string_view id) {
    return format.exact_identifiers ? name == id : equals_nocase(name, id);
  };
  return same(format.type_identifier) || any_word(format.identifiers, same);
}

const SystemFormat* sniff_system_format(std::span<const std::uint8_t> head, std::string_view hint) {
  for (const SystemFormat& f : kFormats) {
    if (f.open && f.signature && f.signature(head)) return &f;
  }
  for (const SystemFormat& f : kFormats) {
    if (f.open && !f.signature && hint_names_format(hint, f)) return &f;
  }
  return nullptr;
}

std::vector<std::string_view> blank_separated(std::string_view list) {
  std::vector<std::string_view> out;
  any_word(list, [&](std::string_view word) {
    out.push_back(word);
    return false;
  });
  return out;
}

std::vector<std::string> known_extensions() {
  std::vector<std::string> out;
  const auto add = [&](std::string_view word) {
    if (!word.empty() && word.front() == '.') word.remove_prefix(1);
    if (std::find(out.begin(), out.end(), word) == out.end()) out.emplace_back(word);
    return false;
  };
  for (const SystemFormat& f : kFormats) {
    any_word(f.extensions, add);
    any_word(f.road_extensions, add);
    any_word(f.historical_extensions, add);
  }
  return out;
}

namespace {

std::vector<std::string> words_of_rows(const char* SystemFormat::*list) {
  std::vector<std::string> out;
  for (const SystemFormat& f : kFormats) {
    any_word(f.*list, [&](std::string_view word) {
      if (std::find(out.begin(), out.end(), word) == out.end()) out.emplace_back(word);
      return false;
    });
  }
  return out;
}

}  // namespace

std::vector<std::string> vector_document_extensions() { return words_of_rows(&SystemFormat::vector_extensions); }

std::vector<std::string> smart_object_extensions() { return words_of_rows(&SystemFormat::smart_object_extensions); }

bool format_signature_holds(std::string_view identifier, const std::uint8_t* bytes, std::uint64_t length) {
  const SystemFormat* row = format_with_identifier(identifier);
  return bytes && row && row->signature && row->signature({bytes, static_cast<std::size_t>(length)});
}

}  // namespace photodoc
