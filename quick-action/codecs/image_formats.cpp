#include "quick-action/codecs/image_formats.h"

#include <string>
#include <vector>

#include "raster-decode/system_formats.h"

namespace quickaction {

namespace {

// The Quick Action's reader and writer of each catalogue row it takes.
struct Codec {
  const char* type_identifier;
  CountImages count;
  DecodeFirst decode;
  EncodeImage encode;  // null: not writable
};

constexpr Codec kCodecs[] = {
    {kCameraRawType, count_with_oiio, decode_with_oiio, nullptr},
    {kJpegType, count_jpeg, decode_jpeg, encode_jpeg},
    {kPngType, count_png, decode_png, encode_png},
    {"public.tiff", count_tiff, decode_tiff, encode_tiff},
    {"com.compuserve.gif", count_gif, decode_gif, encode_gif},
    {"com.microsoft.bmp", count_bmp, decode_bmp, encode_bmp},
    {"org.webmproject.webp", count_webp, decode_webp, encode_webp},
    {"public.heic", count_heif, decode_heif, encode_heic},
    {"public.heif", count_heif, decode_heif, encode_heic},
    {"public.avif", count_heif, decode_heif, encode_avif},
    {"public.jpeg-xl", count_jxl, decode_jxl, encode_jxl},
    {"com.microsoft.ico", count_with_oiio, decode_with_oiio, nullptr},
    {"com.ilm.openexr-image", count_with_oiio, decode_with_oiio, nullptr},
    {"com.adobe.photoshop-image", count_with_oiio, decode_with_oiio, nullptr},
    {"public.radiance", count_with_oiio, decode_with_oiio, nullptr},
    {"public.pbm", count_with_oiio, decode_with_oiio, nullptr},
    {"public.jpeg-2000", count_with_oiio, decode_with_oiio, nullptr},
    {"org.korvi.qoi", count_qoi, decode_qoi, nullptr},
    {"com.truevision.tga-image", count_with_oiio, decode_with_oiio, nullptr},
};

// The catalogue's rows with a Quick Action use, in its order, each with its codec.
std::vector<ImageFormat> build_formats() {
  std::vector<ImageFormat> out;
  for (const photodoc::SystemFormat& row : photodoc::system_formats()) {
    if (!*row.quick_action.extensions) continue;
    for (const Codec& codec : kCodecs) {
      if (std::string_view(codec.type_identifier) != row.type_identifier) continue;
      out.push_back({row.type_identifier, row.name, row.signature, row.quick_action.extensions, codec.count,
                     codec.decode, codec.encode, row.quick_action.lossy, row.quick_action.stores_metadata});
    }
  }
  return out;
}

const std::vector<ImageFormat>& formats() {
  static const std::vector<ImageFormat> rows = build_formats();
  return rows;
}

bool names_extension(std::string_view file_name, const char* extensions) {
  for (std::string_view ext : photodoc::blank_separated(extensions)) {
    if (photodoc::ends_with_nocase(file_name, std::string(ext).c_str())) return true;
  }
  return false;
}

std::set<std::string> types_where(bool (*keep)(const ImageFormat&)) {
  std::set<std::string> out;
  for (const ImageFormat& f : formats()) {
    if (keep(f)) out.insert(f.type_identifier);
  }
  return out;
}

}  // namespace

std::span<const ImageFormat> image_formats() { return formats(); }

const ImageFormat* identify_format(std::span<const std::uint8_t> head, std::string_view file_name) {
  const ImageFormat* raw = format_for_type(kCameraRawType);
  if (raw && names_extension(file_name, raw->extensions)) return raw;
  for (const ImageFormat& f : formats()) {
    if (f.signature && f.signature(head)) return &f;
  }
  for (const ImageFormat& f : formats()) {
    if (!f.signature && names_extension(file_name, f.extensions)) return &f;
  }
  return nullptr;
}

const ImageFormat* format_for_type(std::string_view type_identifier) {
  for (const ImageFormat& f : formats()) {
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
