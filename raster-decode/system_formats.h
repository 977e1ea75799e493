#pragma once

// The image formats Korvi knows: one row each, with the type identifier,
// how the content is recognised, the names that hint at it, and who reads
// it (a back-end of the system decoder, the program's own reader, or both).
// The system decoder's sniffing, the import dispatcher's own readers and
// name tests, the open road's tests and the Open panel's filters all read
// this one table.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "raster-decode/fallback_headers.h"
#include "raster-decode/image_codec.h"

namespace photodoc {

// How the program's own reader takes a format; the dispatcher tries the rows
// that have one in table order.
enum class OwnRule : std::uint8_t {
  NotOwn,
  Plain,
  Dicom,         // the reader is also told whether the name test held
  PspComposite,  // the reader may point at a composite image to open instead
  XbmUnlessXpm,  // the byte test counts only when the XPM test does not hold
  WbmpByName,    // tried on the name alone; the row's signature is a shape test
  NameOnly,      // tried on the name alone, and its refusal is the answer
};

struct SystemFormat {
  const char* type_identifier;
  const char* name;  // for sentences: "PNG", "JPEG", ...
  // Recognises the format from the first bytes of the data: the system
  // decoder's sniffing (at most kSniffBytes), the own reader's byte test and
  // the open road's test (the whole buffer); null for formats known only by
  // name.
  bool (*signature)(std::span<const std::uint8_t> head) = nullptr;
  // Lower case, blank separated: ".tif .tiff". The name tests' suffixes.
  const char* extensions = "";
  // The system decoder's back-end; null for formats it does not read.
  CodecOpener open = nullptr;
  // The back-end reads files itself; it is handed bytes only for data in memory.
  bool reads_files = false;
  // OpenImageIO's name for the format, for rows it decodes.
  const char* oiio_format = nullptr;
  // Korvi's own check of the header before OpenImageIO opens the file.
  FallbackCheck header_check = nullptr;

  // The program's own reader.
  OwnRule own = OwnRule::NotOwn;
  // Whole names besides the type identifier that the own name test takes,
  // blank separated.
  const char* identifiers = "";
  // The own name test compares whole names unchanged rather than lower-cased.
  bool exact_identifiers = false;

  // The open road: the further raster extensions it sends to the image
  // readers whatever the bytes say, and the extensions only the historical
  // readers open (both without dots, blank separated).
  const char* road_extensions = "";
  const char* historical_extensions = "";
};

inline constexpr std::size_t kSniffBytes = 4096;

std::span<const SystemFormat> system_formats();

// The row whose type identifier or further identifiers hold `identifier`
// exactly; null when none does.
const SystemFormat* format_with_identifier(std::string_view identifier);

// The format of data whose first bytes are `head`, among the rows the system
// decoder reads: by content first, then, for formats without a signature, by
// `hint` (a file name or a type identifier). Null when nothing matches.
const SystemFormat* sniff_system_format(std::span<const std::uint8_t> head, std::string_view hint);

// The signature of the row named `identifier` over the whole of `bytes`;
// false without such a row or signature. The own readers' byte tests.
bool format_signature_holds(std::string_view identifier, const std::uint8_t* bytes, std::uint64_t length);

// True when `hint` is the row's type identifier or ends with one of its
// extensions (ignoring case).
bool hint_names_format(std::string_view hint, const SystemFormat& format);

// The own reader's name test: a suffix of the row's (ignoring case), or the
// whole name one of its identifiers, lower-cased unless the row compares
// exactly.
bool own_name_test(std::string_view name, const SystemFormat& format);

// True when `text`, lower-cased (A to Z only), ends with `suffix` (given in lower case).
bool ends_with_nocase(std::string_view text, const char* suffix);

// True when `pattern` occurs in `bytes` with all its bytes inside.
bool bytes_contain(std::string_view bytes, std::string_view pattern);

// Every extension a row names, without the dot, each once, in table order:
// the files an Open panel offers.
std::vector<std::string> known_extensions();

}  // namespace photodoc
