#pragma once

// The formats the system decoder reads: one row each, with the type
// identifier it reports, how its content is recognised, the names that hint
// at it, and the back-end that decodes it.

#include <cstdint>
#include <span>
#include <string_view>

#include "raster-formats/decode/fallback_headers.h"
#include "raster-formats/decode/image_codec.h"

namespace photodoc {

struct SystemFormat {
  const char* type_identifier;
  const char* name;  // for sentences: "PNG", "JPEG", ...
  // Recognises the format from the first bytes of the data (at most
  // kSniffBytes); null for formats known only by name.
  bool (*signature)(std::span<const std::uint8_t> head);
  const char* extensions;  // lower case, blank separated: ".tif .tiff"
  CodecOpener open;
  // The back-end reads files itself; it is handed bytes only for data in memory.
  bool reads_files;
  // OpenImageIO's name for the format, for rows it decodes.
  const char* oiio_format;
  // Korvi's own check of the header before OpenImageIO opens the file.
  FallbackCheck header_check = nullptr;
};

inline constexpr std::size_t kSniffBytes = 4096;

std::span<const SystemFormat> system_formats();

// The format of data whose first bytes are `head`: by content first, then,
// for formats without a signature, by `hint` (a file name or a type
// identifier). Null when nothing matches.
const SystemFormat* sniff_system_format(std::span<const std::uint8_t> head, std::string_view hint);

// True when `hint` is the row's type identifier or ends with one of its
// extensions (ignoring case).
bool hint_names_format(std::string_view hint, const SystemFormat& format);

}  // namespace photodoc
