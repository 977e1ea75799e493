#pragma once

// The one road by which a file or a block of bytes becomes a document. The
// content and the name are sniffed; a matching one of the program's own
// readers runs, everything else goes to the system decoder. Every road runs
// under the import guard: files nest at most a few levels deep, and declared
// image sizes are checked against the data and a pixel allowance before
// anything is allocated (see raster-formats/decode/decode_limits.h).

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "raster-engine/document/divuz_document.h"

namespace photodoc {

// Where a Paint Shop Pro file keeps a composite image its reader can point at.
struct CompositeRange {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
};

// What the dispatcher tells an own reader beyond the bytes.
struct ReaderCall {
  bool name_matched = false;           // DICOM: the name test held
  CompositeRange* composite = nullptr;  // Paint Shop Pro: filled by the reader
};

using ByteTest = bool (*)(const std::uint8_t* bytes, std::uint64_t length);
using NameTest = bool (*)(std::string_view name);
using OwnReader = std::unique_ptr<DivuzDocument> (*)(const std::uint8_t* bytes, std::uint64_t length,
                                                     std::string* error, ReaderCall& call);

enum class OwnRule : std::uint8_t { None, Dicom, PspComposite, XbmUnlessXpm, WbmpByName };

// One row of the own formats, in the order they are tried. A row is in force
// once its reader is set; until then its files go on to the system decoder,
// or are reported as not supported yet when that cannot read them either.
struct OwnFormat {
  const char* name;  // for sentences
  ByteTest byte_test;
  NameTest name_test;
  OwnReader reader;
  OwnRule rule;
  ByteTest shape_test;  // WBMP only: the test run on the whole buffer
  // Holds layers or other images (archives, layered documents): never opened
  // as an image inside another file.
  bool layered = false;
};

std::span<const OwnFormat> own_formats();

// Opens a file by path (UTF-8).
std::unique_ptr<DivuzDocument> open_file(const std::string& path, std::string* error);
// Bytes the facade or a container reader holds, with a name or type hint.
std::unique_ptr<DivuzDocument> open_image_forward(const std::uint8_t* bytes, std::uint64_t length,
                                                  const std::string& hint, std::string* error);
// Pasted bytes with their pasteboard type.
std::unique_ptr<DivuzDocument> paste_kind_forward(const std::uint8_t* bytes, std::uint64_t length,
                                                  const std::string& hint, std::string* error);
std::unique_ptr<DivuzDocument> open_bytes(const std::uint8_t* bytes, std::uint64_t length, const std::string& hint,
                                          std::string* error, bool file_open);
// An image inside another file (an OpenRaster layer, a Krita merged image, a
// Paint Shop Pro composite): as open_image_forward, but the layered formats
// are refused, so containers never nest.
std::unique_ptr<DivuzDocument> open_embedded_image(const std::uint8_t* bytes, std::uint64_t length,
                                                   const std::string& hint, std::string* error);
// Runs the own readers in table order; `claimed` tells whether one took the input.
std::unique_ptr<DivuzDocument> decode_with_own_readers(const std::uint8_t* bytes, std::uint64_t length,
                                                       const std::string& name, std::string* error, bool* claimed);
// Opens bytes as the format the user chose; the system decoder is never tried.
std::unique_ptr<DivuzDocument> open_forced_format(const std::uint8_t* bytes, std::uint64_t length,
                                                  const std::string& type_identifier, std::string* error);

// True exactly when the bytes are at least 132 long and hold "DICM" at offset 128.
bool is_dicom(const std::uint8_t* bytes, std::uint64_t length);

}  // namespace photodoc
