#pragma once

// The one road by which a file or a block of bytes becomes a document. The
// content and the name are sniffed; a matching one of the program's own
// readers runs, everything else goes to the system decoder. Every road runs
// under the import guard: files nest at most a few levels deep, and declared
// image sizes are checked against the data and a pixel allowance before
// anything is allocated (see raster-decode/decode_limits.h).

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "raster-engine/document/divuz_document.h"
#include "raster-decode/system_formats.h"

namespace platform {
class MappedFile;
}

namespace photodoc {

struct CompositeRange;  // raster-formats/psp/psp_reader.h

// What the dispatcher tells an own reader beyond the bytes.
struct ReaderCall {
  bool name_matched = false;           // DICOM: the name test held
  CompositeRange* composite = nullptr;  // Paint Shop Pro: filled by the reader
  // Set by a reader that refused the file as damaged: no other decoder is tried.
  bool malformed = false;
  // The opened file's mapping when the bytes are it, so that a reader can
  // hand back the pages it has finished with.
  const platform::MappedFile* mapped = nullptr;
};

using NameTest = bool (*)(std::string_view name);
using OwnReader = std::unique_ptr<DivuzDocument> (*)(const std::uint8_t* bytes, std::uint64_t length,
                                                     std::string* error, ReaderCall& call);

// The own reader of a catalogue row (raster-decode/system_formats.h);
// null until that reader is built, and while it is null the row's files go on
// to the system decoder, or are reported as not supported yet when that
// cannot read them either.
OwnReader own_reader(const SystemFormat& format);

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

// The own readers' name tests: the catalogue row's own name test.
bool name_is_dicom(std::string_view name);
bool name_is_xcf(std::string_view name);
bool name_is_qoi(std::string_view name);
bool name_is_dpx(std::string_view name);
bool name_is_cineon(std::string_view name);
bool name_is_pfm(std::string_view name);
bool name_is_ora(std::string_view name);
bool name_is_kra(std::string_view name);
bool name_is_psp(std::string_view name);
bool name_is_pdn(std::string_view name);
bool name_is_pcx(std::string_view name);
bool name_is_sun_raster(std::string_view name);
bool name_is_xpm(std::string_view name);
bool name_is_xbm(std::string_view name);
bool name_is_wbmp(std::string_view name);

}  // namespace photodoc
