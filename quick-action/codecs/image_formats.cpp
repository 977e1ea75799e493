/*
 * Joins the decoder's format catalogue with the Quick Action's own readers and writers into one
 * table, and answers lookups from it. The table is built on first use and not changed afterwards,
 * so the pointers and spans handed out stay valid while the program runs. Lookups walk it in
 * catalogue order and the first match wins. The sets of writable and lossy types are derived from
 * the same table, once each.
 */
#include "quick-action/codecs/image_formats.h"

#include <string>
#include <vector>

#include "raster-decode/system_formats.h"

namespace quickaction {

namespace {

// The writers of the catalogue rows the Quick Action rewrites in place.
struct Writer {
  const char* type_identifier;
  EncodeImage encode;
};

// A type missing here can be read but not written. Both public.heic and public.heif go to
// encode_heic, so either is written with HEVC.
constexpr Writer kWriters[] = {
    {kJpegType, encode_jpeg},
    {kPngType, encode_png},
    {"public.tiff", encode_tiff},
    {"com.compuserve.gif", encode_gif},
    {"com.microsoft.bmp", encode_bmp},
    {"org.webmproject.webp", encode_webp},
    {"public.heic", encode_heic},
    {"public.heif", encode_heic},
    {"public.avif", encode_avif},
    {"public.jpeg-xl", encode_jxl},
};

constexpr const char* kQoiType = "org.korvi.qoi";

EncodeImage writer_of(std::string_view type_identifier) {
  for (const Writer& w : kWriters) {
    if (type_identifier == w.type_identifier) return w.encode;
  }
  return nullptr;
}

// The catalogue's rows with a Quick Action use, in its order, each read
// through the system decoder (QOI by its own reader) and with its writer.
std::vector<ImageFormat> build_formats() {
  std::vector<ImageFormat> out;
  for (const photodoc::SystemFormat& row : photodoc::system_formats()) {
    // An empty extension list marks a catalogue row that the Quick Action does not take.
    if (!*row.quick_action.extensions) continue;
    // The string_view makes this a comparison of text; two bare pointers would compare addresses.
    const bool qoi = std::string_view(row.type_identifier) == kQoiType;
    // The values follow the member order of ImageFormat, so a change there must be repeated here.
    // The text members are plain pointers into the catalogue, which must outlive the table.
    out.push_back({row.type_identifier, row.name, row.signature, row.quick_action.extensions,
                   qoi ? count_qoi : count_with_decoder, qoi ? decode_qoi : decode_with_decoder,
                   writer_of(row.type_identifier), row.quick_action.lossy, row.quick_action.stores_metadata});
  }
  return out;
}

const std::vector<ImageFormat>& formats() {
  static const std::vector<ImageFormat> rows = build_formats();
  return rows;
}

bool names_extension(std::string_view file_name, const char* extensions) {
  for (std::string_view ext : photodoc::blank_separated(extensions)) {
    // A piece of the list is not zero-terminated, so it is copied into a string before c_str() is
    // taken.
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
    // Rows with a signature are skipped: their content has already failed to match, and a matching
    // name does not override that.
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
