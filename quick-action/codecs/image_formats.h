#pragma once

// The formats the Quick Action reads: the format catalogue's rows it takes
// (type identifier, name, how the content is recognised, its extensions)
// with their reader (the system decoder; QOI's own) and its own writer. A
// row with a writer is one of the writable types.

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "quick-action/codecs/codec.h"

namespace quickaction {

struct ImageFormat {
  const char* type_identifier;
  const char* name;  // for dialogs: "JPEG", "PNG", ...
  // Recognises the content from the file's first bytes; null for formats
  // known by name only.
  bool (*signature)(std::span<const std::uint8_t> head);
  const char* extensions;  // lower case, blank separated, preferred first: ".jpg .jpeg"
  CountImages count;
  DecodeFirst decode;
  EncodeImage encode;  // null: not writable
  bool lossy;          // the writer takes the engine's lossy quality
  // The writer stores Exif and XMP itself (or, for GIF and BMP, has no
  // place for them); the others' files get them from exiv2 once encoded.
  bool stores_metadata;
};

inline constexpr const char* kJpegType = "public.jpeg";
inline constexpr const char* kPngType = "public.png";
inline constexpr const char* kCameraRawType = "public.camera-raw-image";

std::span<const ImageFormat> image_formats();

// The format of a file: camera raw files by name first (many of them are
// TIFF inside, and must never be rewritten as TIFF), then by content, then
// by name for formats without a signature. Null when nothing matches.
const ImageFormat* identify_format(std::span<const std::uint8_t> head, std::string_view file_name);

const ImageFormat* format_for_type(std::string_view type_identifier);

// Type identifiers of the rows with a writer, and of the lossy ones.
const std::set<std::string>& writable_types();
const std::set<std::string>& lossy_types();

// Whether the type is JPEG or a kind of it.
bool conforms_to_jpeg(std::string_view type_identifier);

}  // namespace quickaction
