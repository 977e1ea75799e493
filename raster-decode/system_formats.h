#pragma once

// The image formats Korvi knows: one row each, with the type identifier,
// how the content is recognised, the names that hint at it, who reads it (a
// back-end of the system decoder, the program's own reader, or both), its
// MIME types, how Korvi saves it and how the Quick Action takes it. The
// system decoder's sniffing, the import dispatcher's own readers and name
// tests, the open road's tests, the Open panel's filters, the raster save
// formats, the desktop entry's types, the Quick Action's formats, the Open
// panel's vector documents and the placing of smart objects all read this
// one table; a format is added here and in its codec.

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

// A MIME type the shared database lacks, defined by Korvi's own type file.
struct MimeDefinition {
  const char* type = nullptr;  // null: the row defines none
  const char* comment = "";
  const char* sub_class_of = nullptr;
  // The <match> elements of its magic, one per line; empty for none.
  const char* magic = "";
  const char* globs = "";  // blank separated, without dots
};

// Korvi's raster save of the format; the writer and what the format holds
// are the save table's.
struct SaveUse {
  const char* title = nullptr;  // null: Korvi does not save the format
  // The save's type identifier when it is not the row's own.
  const char* type_identifier = nullptr;
  const char* extensions = "";  // without dots, blank separated, preferred first
};

// How the Quick Action takes the format. Its writer is its own; it reads
// through the system decoder (ImageSource::open_as).
struct QuickActionUse {
  // Its name test, lower case, blank separated, preferred first (".jpg
  // .jpeg"); empty for formats the Quick Action does not read.
  const char* extensions = "";
  bool lossy = false;  // its writer takes the lossy quality
  // Its writer stores Exif and XMP itself, or has no place for them.
  bool stores_metadata = false;
  // OpenImageIO's reader for a row the system decoder does not sniff
  // (camera raw files, Targa): opened only when the row is named.
  const char* oiio_reader = nullptr;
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

  // The types the desktop entry offers Korvi for, blank separated.
  const char* mime_types = "";
  MimeDefinition defines_mime = {};
  SaveUse save = {};
  QuickActionUse quick_action = {};

  // The extensions the vector road opens as a vector document, the Open
  // panel's "SVG and PDF" files (without dots, blank separated).
  const char* vector_extensions = "";
  // The extensions that make a smart object when a file is placed by name
  // (without dots, blank separated).
  const char* smart_object_extensions = "";
};

// The type identifier a save of the row writes.
inline const char* saved_type(const SystemFormat& format) {
  return format.save.type_identifier ? format.save.type_identifier : format.type_identifier;
}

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

// The words of one of the rows' blank separated lists, in order.
std::vector<std::string_view> blank_separated(std::string_view list);

// Every extension a row names, without the dot, each once, in table order:
// the files an Open panel offers.
std::vector<std::string> known_extensions();

// The rows' vector document extensions and smart-object extensions, each
// once, in table order.
std::vector<std::string> vector_document_extensions();
std::vector<std::string> smart_object_extensions();

}  // namespace photodoc
