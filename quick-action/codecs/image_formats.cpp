#include "quick-action/codecs/image_formats.h"

#include <algorithm>
#include <cstring>

namespace quickaction {

namespace {

using Head = std::span<const std::uint8_t>;

bool has(Head h, std::string_view magic, std::size_t at = 0) {
  return h.size() >= at + magic.size() && std::memcmp(h.data() + at, magic.data(), magic.size()) == 0;
}

bool png(Head h) { return has(h, "\x89PNG\r\n\x1a\n"); }
bool jpeg(Head h) { return has(h, "\xFF\xD8\xFF"); }
bool gif(Head h) { return has(h, "GIF87a") || has(h, "GIF89a"); }
bool webp(Head h) { return has(h, "RIFF") && has(h, "WEBP", 8); }
bool tiff(Head h) {
  using namespace std::string_view_literals;
  return has(h, "II*\0"sv) || has(h, "MM\0*"sv) || has(h, "II+\0"sv) || has(h, "MM\0+"sv);
}
bool jxl(Head h) {
  using namespace std::string_view_literals;
  return has(h, "\xFF\x0A"sv) || has(h, "\0\0\0\x0CJXL \x0D\x0A\x87\x0A"sv);
}
bool bmp(Head h) { return has(h, "BM") && h.size() >= 18 && h[15] == 0 && h[16] == 0 && h[17] == 0 && h[14] >= 12; }

// An ISO media file whose 'ftyp' box lists one of `brands` (major or compatible).
bool ftyp_lists(Head h, std::initializer_list<std::string_view> brands) {
  if (h.size() < 16 || !has(h, "ftyp", 4)) return false;
  const std::size_t box = std::min<std::size_t>(
      (std::size_t(h[0]) << 24) | (std::size_t(h[1]) << 16) | (std::size_t(h[2]) << 8) | h[3], h.size());
  for (std::size_t at = 8; at + 4 <= box; at += at == 8 ? 8 : 4) {
    for (std::string_view b : brands) {
      if (has(h, b, at)) return true;
    }
  }
  return false;
}
bool avif(Head h) { return ftyp_lists(h, {"avif", "avis"}); }
bool heic(Head h) { return !avif(h) && ftyp_lists(h, {"heic", "heix", "hevc", "hevx", "heim", "heis"}); }
bool heif(Head h) { return !avif(h) && !heic(h) && ftyp_lists(h, {"mif1", "msf1"}); }

bool ico(Head h) {
  using namespace std::string_view_literals;
  return has(h, "\0\0\1\0"sv) && h.size() >= 22 && (h[4] | h[5]) != 0;
}
bool qoi(Head h) { return has(h, "qoif") && h.size() >= 14; }
bool exr(Head h) { return has(h, "\x76\x2F\x31\x01"); }
bool psd(Head h) {
  using namespace std::string_view_literals;
  return has(h, "8BPS\0\x01"sv) || has(h, "8BPS\0\x02"sv);
}
bool radiance(Head h) { return has(h, "#?RADIANCE") || has(h, "#?RGBE"); }
bool pnm(Head h) {
  return h.size() >= 3 && h[0] == 'P' && std::strchr("1234567Ff", h[1]) && h[1] != 0 &&
         std::strchr(" \t\r\n", h[2]) && h[2] != 0;
}
bool jp2(Head h) {
  using namespace std::string_view_literals;
  return has(h, "\0\0\0\x0CjP  \x0D\x0A\x87\x0A"sv) || has(h, "\xFF\x4F\xFF\x51"sv);
}

constexpr const char* kRawExtensions =
    ".dng .cr2 .cr3 .crw .nef .nrw .arw .srf .sr2 .orf .rw2 .raf .pef .srw .3fr .erf .kdc .dcr .mrw .mos .iiq "
    ".rwl .x3f";

constexpr ImageFormat kFormats[] = {
    {"public.camera-raw-image", "Camera RAW", nullptr, kRawExtensions, count_with_oiio, decode_with_oiio, nullptr,
     false, false},
    {kJpegType, "JPEG", jpeg, ".jpg .jpeg .jpe .jfif .mpo", count_jpeg, decode_jpeg, encode_jpeg, true, false},
    {kPngType, "PNG", png, ".png .apng", count_png, decode_png, encode_png, false, false},
    {"public.tiff", "TIFF", tiff, ".tiff .tif", count_tiff, decode_tiff, encode_tiff, false, false},
    {"com.compuserve.gif", "GIF", gif, ".gif", count_gif, decode_gif, encode_gif, false, true},
    {"com.microsoft.bmp", "BMP", bmp, ".bmp .dib", count_bmp, decode_bmp, encode_bmp, false, true},
    {"org.webmproject.webp", "WebP", webp, ".webp", count_webp, decode_webp, encode_webp, false, false},
    {"public.heic", "HEIC", heic, ".heic .heics", count_heif, decode_heif, encode_heic, true, true},
    {"public.heif", "HEIF", heif, ".heif .heifs .hif", count_heif, decode_heif, encode_heic, true, true},
    {"public.avif", "AVIF", avif, ".avif", count_heif, decode_heif, encode_avif, true, true},
    {"public.jpeg-xl", "JPEG XL", jxl, ".jxl", count_jxl, decode_jxl, encode_jxl, false, true},
    {"com.microsoft.ico", "ICO", ico, ".ico", count_with_oiio, decode_with_oiio, nullptr, false, false},
    {"com.ilm.openexr-image", "OpenEXR", exr, ".exr", count_with_oiio, decode_with_oiio, nullptr, false, false},
    {"com.adobe.photoshop-image", "PSD", psd, ".psd", count_with_oiio, decode_with_oiio, nullptr, false, false},
    {"public.radiance", "Radiance HDR", radiance, ".hdr", count_with_oiio, decode_with_oiio, nullptr, false, false},
    {"public.pbm", "PNM", pnm, ".pnm .pbm .pgm .ppm", count_with_oiio, decode_with_oiio, nullptr, false, false},
    {"public.jpeg-2000", "JPEG 2000", jp2, ".jp2 .j2k", count_with_oiio, decode_with_oiio, nullptr, false, false},
    {"org.korvi.qoi", "QOI", qoi, ".qoi", count_qoi, decode_qoi, nullptr, false, false},
    {"com.truevision.tga-image", "TGA", nullptr, ".tga", count_with_oiio, decode_with_oiio, nullptr, false, false},
};

bool names_extension(std::string_view file_name, const char* extensions) {
  std::string lower(file_name);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  const std::size_t dot = lower.rfind('.');
  if (dot == std::string::npos) return false;
  const std::string ext = lower.substr(dot);
  std::string_view list = extensions;
  while (!list.empty()) {
    const std::size_t end = std::min(list.find(' '), list.size());
    if (list.substr(0, end) == ext) return true;
    list.remove_prefix(std::min(end + 1, list.size()));
  }
  return false;
}

std::set<std::string> types_where(bool (*keep)(const ImageFormat&)) {
  std::set<std::string> out;
  for (const ImageFormat& f : kFormats) {
    if (keep(f)) out.insert(f.type_identifier);
  }
  return out;
}

}  // namespace

std::span<const ImageFormat> image_formats() { return kFormats; }

const ImageFormat* identify_format(std::span<const std::uint8_t> head, std::string_view file_name) {
  if (names_extension(file_name, kFormats[0].extensions)) return &kFormats[0];
  for (const ImageFormat& f : kFormats) {
    if (f.signature && f.signature(head)) return &f;
  }
  for (const ImageFormat& f : kFormats) {
    if (!f.signature && names_extension(file_name, f.extensions)) return &f;
  }
  return nullptr;
}

const ImageFormat* format_for_type(std::string_view type_identifier) {
  for (const ImageFormat& f : kFormats) {
    if (type_identifier == f.type_identifier) return &f;
  }
  return nullptr;
}

const std::set<std::string>& writable_types() {
  static const std::set<std::string> types = types_where([](const ImageFormat& f) { return f.encode != nullptr; });
  return types;
}

const std::set<std::string>& lossy_types() {
  static const std::set<std::string> types = types_where([](const ImageFormat& f) { return f.lossy; });
  return types;
}

bool conforms_to_jpeg(std::string_view type_identifier) { return type_identifier == kJpegType; }

}  // namespace quickaction
