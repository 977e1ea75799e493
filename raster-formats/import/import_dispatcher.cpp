/*
 * Decides which reader opens a picture and runs it, whether the picture comes as a path or as
 * bytes. The catalogue rows marked for own readers are tried in order; a row either passes or
 * claims the input with a document or a refusal, and a claim ends the search. Input that no row
 * claims goes to the system decoder. Each road opens an ImportScope, which limits nested opening,
 * and runs under guarded, which turns exhausted memory into a refusal. Pictures found inside other
 * files come back through open_embedded_image, where layered formats are not opened.
 */
#include "raster-formats/import/import_dispatcher.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "platform/mapped_file.h"
#include "raster-decode/decode_limits.h"
#include "raster-decode/image_source.h"
#include "raster-formats/assembly/document_assembly.h"
#include "raster-formats/assembly/system_import.h"
#include "raster-formats/flat/dicom_reader.h"
#include "raster-formats/flat/film_reader.h"
#include "raster-formats/flat/pfm_format.h"
#include "raster-formats/flat/qoi_format.h"
#include "raster-formats/historical/historical_formats.h"
#include "raster-formats/historical/pcx_format.h"
#include "raster-formats/historical/sun_raster_format.h"
#include "raster-formats/historical/wbmp_format.h"
#include "raster-formats/historical/xbm_format.h"
#include "raster-formats/historical/xpm_format.h"
#include "raster-formats/icons/icon_reader.h"
#include "raster-formats/krita/kra_reader.h"
#include "raster-formats/openraster/ora_reader.h"
#include "raster-formats/paintnet/pdn_reader.h"
#include "raster-formats/import/layered_import.h"
#include "raster-formats/psd/psd_composite.h"
#include "raster-formats/psp/psp_reader.h"
#include "raster-formats/tiff/tiff_reader.h"
#include "raster-formats/xcf/xcf_reader.h"

namespace photodoc {

namespace {

// The catalogue rows the own readers take, in the order they are tried.
std::vector<const SystemFormat*> own_rows() {
  std::vector<const SystemFormat*> rows;
  // Catalogue order is kept, and it matters: the first row that claims a file ends the search.
  for (const SystemFormat& f : system_formats()) {
    if (f.own != OwnRule::NotOwn) rows.push_back(&f);
  }
  return rows;
}

const std::vector<const SystemFormat*>& own_formats() {
  // Built on the first call and shared afterwards; the language makes this initialisation happen
  // once even with several threads.
  static const std::vector<const SystemFormat*> rows = own_rows();
  return rows;
}

// The readers as the catalogue's rows call them. The layered TIFF and PSD
// readers give what they left out of an opened file as their message; it
// travels as the document's note.
std::unique_ptr<DivuzDocument> tiff_row_reader(const std::uint8_t* bytes, std::uint64_t length, std::string* error,
                                               ReaderCall& call) {
  std::string message;
  // call.mapped is set only when the file was opened by path and mapped; bytes from memory take
  // the other function.
  std::unique_ptr<DivuzDocument> doc = call.mapped ? phototiff::read_divuz_tiff_mapped(*call.mapped, &message)
                                                   : phototiff::read_divuz_tiff_bytes(bytes, length, &message);
  // A refused file gets a second try, which receives the refusal's message; error is written only
  // if that fails too.
  if (!doc) doc = phototiff::open_refused_tiff(bytes, length, message);
  if (!doc) set_error(error, message);
  return doc;
}
std::unique_ptr<DivuzDocument> psd_row_reader(const std::uint8_t* bytes, std::uint64_t length, std::string* error,
                                              ReaderCall&) {
  std::string message;
  std::unique_ptr<DivuzDocument> doc = phototiff::open_psd_or_layers(bytes, length, &message);
  if (!doc) {
    set_error(error, message);
  } else if (doc->open_note.empty()) {
    // A note the reader has already set is kept; its message fills the note only when that is
    // empty.
    doc->open_note = message;
  }
  return doc;
}
std::unique_ptr<DivuzDocument> xcf_row_reader(const std::uint8_t* bytes, std::uint64_t length, std::string* error,
                                              ReaderCall&) {
  return decode_xcf(bytes, length, error);
}
std::unique_ptr<DivuzDocument> ora_row_reader(const std::uint8_t* bytes, std::uint64_t length, std::string* error,
                                              ReaderCall&) {
  return decode_ora(bytes, length, open_embedded_image, error);
}
std::unique_ptr<DivuzDocument> kra_row_reader(const std::uint8_t* bytes, std::uint64_t length, std::string* error,
                                              ReaderCall&) {
  return decode_kra(bytes, length, open_embedded_image, error);
}
std::unique_ptr<DivuzDocument> psp_row_reader(const std::uint8_t* bytes, std::uint64_t length, std::string* error,
                                              ReaderCall& call) {
  // The last argument lets the reader report where the embedded composite lies, so the caller can
  // open that if the reader itself refuses the file.
  return decode_psp(bytes, length, error, call.composite);
}
std::unique_ptr<DivuzDocument> pdn_row_reader(const std::uint8_t* bytes, std::uint64_t length, std::string* error,
                                              ReaderCall&) {
  return decode_pdn(bytes, length, error);
}

std::unique_ptr<DivuzDocument> ico_row_reader(const std::uint8_t* bytes, std::uint64_t length, std::string* error,
                                              ReaderCall&) {
  // The opener passed here is the one for embedded images, so a picture inside the icon cannot
  // itself be a layered file.
  return decode_ico(bytes, length, open_embedded_image, error);
}
std::unique_ptr<DivuzDocument> icns_row_reader(const std::uint8_t* bytes, std::uint64_t length, std::string* error,
                                               ReaderCall&) {
  return decode_icns(bytes, length, open_embedded_image, error);
}

std::unique_ptr<DivuzDocument> qoi_row_reader(const std::uint8_t* bytes, std::uint64_t length, std::string* error,
                                              ReaderCall&) {
  return decode_qoi(bytes, length, error);
}

std::unique_ptr<DivuzDocument> pfm_row_reader(const std::uint8_t* bytes, std::uint64_t length, std::string* error,
                                              ReaderCall&) {
  return decode_pfm(bytes, length, error);
}

std::unique_ptr<DivuzDocument> dpx_row_reader(const std::uint8_t* bytes, std::uint64_t length, std::string* error,
                                              ReaderCall&) {
  return decode_dpx(bytes, length, error);
}
std::unique_ptr<DivuzDocument> cineon_row_reader(const std::uint8_t* bytes, std::uint64_t length, std::string* error,
                                                 ReaderCall&) {
  return decode_cineon(bytes, length, error);
}

std::unique_ptr<DivuzDocument> dicom_row_reader(const std::uint8_t* bytes, std::uint64_t length, std::string* error,
                                                ReaderCall& call) {
  // Besides the name match, the reader gets a flag to raise for a damaged file. A raised flag
  // makes try_format keep the refusal instead of passing the file on to the system decoder.
  return decode_dicom(bytes, length, call.name_matched, error, open_embedded_image, &call.malformed);
}

std::unique_ptr<DivuzDocument> pcx_row_reader(const std::uint8_t* bytes, std::uint64_t length, std::string* error,
                                              ReaderCall&) {
  return decode_pcx(bytes, length, error);
}
std::unique_ptr<DivuzDocument> sun_raster_row_reader(const std::uint8_t* bytes, std::uint64_t length,
                                                     std::string* error, ReaderCall&) {
  return decode_sun_raster(bytes, length, error);
}
std::unique_ptr<DivuzDocument> xpm_row_reader(const std::uint8_t* bytes, std::uint64_t length, std::string* error,
                                              ReaderCall&) {
  return decode_xpm(bytes, length, error);
}
std::unique_ptr<DivuzDocument> xbm_row_reader(const std::uint8_t* bytes, std::uint64_t length, std::string* error,
                                              ReaderCall&) {
  return decode_xbm(bytes, length, error);
}
// Tried on the name alone: only a file of the whole shape is read.
std::unique_ptr<DivuzDocument> wbmp_row_reader(const std::uint8_t* bytes, std::uint64_t length, std::string* error,
                                               ReaderCall&) {
  // open_forced_road calls this reader without going through try_format, so the shape has to be
  // tested here as well.
  if (!is_wbmp(bytes, length)) {
    set_error(error, "WBMP: the file does not have the shape of a type-0 wireless bitmap");
    return nullptr;
  }
  return decode_wbmp(bytes, length, error);
}
std::unique_ptr<DivuzDocument> targa_row_reader(const std::uint8_t* bytes, std::uint64_t length, std::string* error,
                                                ReaderCall&) {
  return decode_targa(bytes, length, error);
}

// The own readers built so far, by their catalogue row. A layered format
// holds layers or other images and is never opened inside another file.
// For a format with a composite image the system decoder reads that instead
// inside another file, and when the reader refuses a file.
struct OwnReaderRow {
  // The key that ties this row to the catalogue; the two spellings must match exactly.
  const char* type_identifier;
  OwnReader reader;
  bool layered;
  // Passed over inside another file, before layered is even looked at. For such a row a refusal
  // normally does not claim the file, even when the signature matched.
  bool composite = false;
  // Reads the file by its path, never holding it whole; for a file the row
  // takes by its name, in place of `reader` over the whole file's bytes.
  std::unique_ptr<DivuzDocument> (*file_reader)(const std::string& path, std::string* error) = nullptr;
};
// The order here does not affect which reader is tried first, since the catalogue sets that. A
// catalogue row marked as own but absent here counts as a format whose reader is not built yet.
constexpr OwnReaderRow kOwnReaders[] = {
    {"public.tiff", tiff_row_reader, true, true},
    {"com.adobe.photoshop-image", psd_row_reader, true, true},
    {"org.gimp.xcf", xcf_row_reader, true},
    {"org.openraster.ora", ora_row_reader, true},
    {"org.krita.kra", kra_row_reader, true},
    {"com.corel.paintshoppro.image", psp_row_reader, true},
    {"com.getpaint.pdn", pdn_row_reader, true},
    {"com.microsoft.ico", ico_row_reader, false},
    {"com.microsoft.cur", ico_row_reader, false},
    {"com.apple.icns", icns_row_reader, false},
    {"org.korvi.qoi", qoi_row_reader, false},
    {"org.korvi.pfm", pfm_row_reader, false},
    // A film scan or DICOM file the own reader refuses (float samples,
    // compressed pixel data) goes on to the system decoder, which read them
    // before; one it refused as damaged does not.
    {"org.korvi.dpx", dpx_row_reader, false, true},
    {"org.korvi.cineon", cineon_row_reader, false, true},
    {"org.nema.dicom", dicom_row_reader, false, true},
    {"com.zsoft.pcx", pcx_row_reader, false},
    {"org.korvi.sunraster", sun_raster_row_reader, false},
    {"org.korvi.xpm", xpm_row_reader, false},
    {"public.xbitmap-image", xbm_row_reader, false},
    {"org.korvi.wbmp", wbmp_row_reader, false},
    {"com.truevision.tga-image", targa_row_reader, false, false, open_targa_file},
};

const OwnReaderRow* own_reader_row(const SystemFormat& f) {
  for (const OwnReaderRow& row : kOwnReaders) {
    // One side is wrapped in a string_view so that the text is compared and not two pointers.
    if (std::string_view(f.type_identifier) == row.type_identifier) return &row;
  }
  return nullptr;
}

// Enough to reach the end of the DICM mark, the four bytes from offset 128 that is_dicom looks
// for.
constexpr std::size_t kGateBytes = 132;
constexpr std::string_view kPspCompositeHint = "psp-composite.jpg";

bool in_force(const SystemFormat& f) { return own_reader(f) != nullptr; }

bool byte_test(const SystemFormat& f, const std::uint8_t* bytes, std::uint64_t length) {
  // A null row or a row without a signature fails the test, so a format missing from the catalogue
  // needs no separate check.
  const auto test = [](const SystemFormat* row, const std::uint8_t* b, std::uint64_t n) {
    return row && row->signature && row->signature({b, static_cast<std::size_t>(n)});
  };
  if (!bytes) return false;
  // An XPM file is C source text as XBM is, so the XBM signature counts only when the XPM one does
  // not match.
  if (f.own == OwnRule::XbmUnlessXpm) {
    return test(&f, bytes, length) && !test(format_with_identifier("org.korvi.xpm"), bytes, length);
  }
  return test(&f, bytes, length);
}

std::string not_supported_yet(const SystemFormat& f) {
  return std::string("Opening ") + f.name + " files is not supported yet.";
}

// A named format whose reader is not built yet, when the name points at one.
const SystemFormat* missing_reader_for(std::string_view name) {
  for (const SystemFormat* f : own_formats()) {
    // Only rows without a reader are considered, so a file with a working reader never gets the
    // not-supported sentence.
    if (!in_force(*f) && own_name_test(name, *f)) return f;
  }
  return nullptr;
}

// The composite a Paint Shop Pro reader found, opened as an image of its own.
std::unique_ptr<DivuzDocument> open_composite(const std::uint8_t* bytes, std::uint64_t length,
                                              const CompositeRange& range) {
  // Subtracting only after the offset is known to lie inside the file avoids overflow. With 100
  // bytes, offset 90 and length 20, the test is 20 > 10 and the range is refused.
  if (range.length == 0 || range.offset > length || range.length > length - range.offset) return nullptr;
  // The failure text is thrown away; callers report the reader's own refusal instead.
  std::string ignored;
  return open_embedded_image(bytes + range.offset, range.length, std::string(kPspCompositeHint), &ignored);
}

// One try step; returns true when the step claims the input.
bool try_format(const SystemFormat& f, const std::uint8_t* bytes, std::uint64_t length, const std::string& name,
                std::string* error, std::unique_ptr<DivuzDocument>* result, bool flat_only,
                const platform::MappedFile* mapped = nullptr) {
  const OwnReader reader = own_reader(f);
  if (!reader) return false;
  // own_reader has just found this row, so the lookup cannot return null here.
  const bool composite = own_reader_row(f)->composite;
  // Inside another file, formats with a composite are left to the system decoder.
  if (composite && flat_only) return false;
  if (flat_only && own_reader_row(f)->layered) {
    // Inside another file a layered format is refused when its bytes say so
    // and passed over when only the name does.
    if (!byte_test(f, bytes, length)) return false;
    set_error(error, std::string(f.name) + " files cannot be opened inside another file");
    return true;
  }
  ReaderCall call;
  call.mapped = mapped;
  std::string reader_error;
  if (f.own == OwnRule::WbmpByName) {
    if (!own_name_test(name, f)) return false;
    // The name has already claimed the file, so a wrong shape ends in a refusal and no later row
    // is tried.
    if (f.signature && !f.signature({bytes, static_cast<std::size_t>(length)})) {
      set_error(error, "WBMP: the file does not have the shape of a type-0 wireless bitmap");
      return true;
    }
    *result = reader(bytes, length, &reader_error, call);
    if (!*result) set_error(error, reader_error);
    return true;
  }
  const bool named = own_name_test(name, f);
  // Certain means that the signature matched, or that the row goes by name alone and the name
  // fits. A name that fits any other row only earns an attempt.
  const bool certain = byte_test(f, bytes, length) || (f.own == OwnRule::NameOnly && named);
  if (!certain && !named) return false;
  call.name_matched = named;
  CompositeRange composite_range;
  // Filled in by the reader during the call below, and read afterwards only if it gave no
  // document.
  if (f.own == OwnRule::PspComposite) call.composite = &composite_range;
  *result = reader(bytes, length, &reader_error, call);
  if (*result) return true;
  // The layers could not be read, but the flat picture stored with them may still open.
  if (f.own == OwnRule::PspComposite) *result = open_composite(bytes, length, composite_range);
  if (*result) return true;
  // A certain refusal is final unless the row has a composite. A raised malformed flag is final in
  // either case, so a damaged file is not offered to the system decoder.
  if ((certain && !composite) || call.malformed) {
    set_error(error, reader_error);
    return true;
  }
  // The reader's sentence is dropped here, because a later row or the system decoder may still
  // open the file.
  return false;
}

// Runs one road into the import: memory running out anywhere on it, on
// this thread, is a refusal with a sentence.
template <typename Road>
std::unique_ptr<DivuzDocument> guarded(std::string* error, Road&& road) {
  try {
    return road();
  } catch (const std::bad_alloc&) {
    set_error(error, kNotEnoughMemory);
    return nullptr;
  }
}

bool make_location(const std::string& path) {
  // A path with a zero byte inside would be cut short by c_str, and a different file could then be
  // opened.
  return !path.empty() && std::memchr(path.data(), '\0', path.size()) == nullptr;
}

// The system decoder's answer, with a clearer sentence when the name points
// at an own format whose reader is not built yet.
std::unique_ptr<DivuzDocument> system_decode(ImageSource* source, const std::string& name, std::string* error,
                                             bool file_open) {
  std::string why;
  std::unique_ptr<DivuzDocument> doc = import_image_source(source, &why, file_open);
  if (!doc) {
    // A recognised file its back-end could not open says why.
    if (source && source->format() && source->image_count() == 0 && !source->open_failure().empty()) {
      why = source->open_failure();
    }
    // The name is consulted only when the system recognised no format; otherwise the decoder's own
    // reason is more exact.
    const SystemFormat* missing = (!source || !source->format()) ? missing_reader_for(name) : nullptr;
    set_error(error, missing ? not_supported_yet(*missing) : why);
  }
  return doc;
}

}  // namespace

OwnReader own_reader(const SystemFormat& format) {
  const OwnReaderRow* row = own_reader_row(format);
  // Null for a format without a row, which in_force and try_format take as not readable yet.
  return row ? row->reader : nullptr;
}

namespace {
bool own_name_test_of(const char* type_identifier, std::string_view name) {
  const SystemFormat* row = format_with_identifier(type_identifier);
  // False when the catalogue has no row with this identifier, so the name_is functions below need
  // no check of their own.
  return row && own_name_test(name, *row);
}
}  // namespace

bool name_is_dicom(std::string_view name) { return own_name_test_of("org.nema.dicom", name); }
bool name_is_xcf(std::string_view name) { return own_name_test_of("org.gimp.xcf", name); }
bool name_is_qoi(std::string_view name) { return own_name_test_of("org.korvi.qoi", name); }
bool name_is_dpx(std::string_view name) { return own_name_test_of("org.korvi.dpx", name); }
bool name_is_cineon(std::string_view name) { return own_name_test_of("org.korvi.cineon", name); }
bool name_is_pfm(std::string_view name) { return own_name_test_of("org.korvi.pfm", name); }
bool name_is_ora(std::string_view name) { return own_name_test_of("org.openraster.ora", name); }
bool name_is_kra(std::string_view name) { return own_name_test_of("org.krita.kra", name); }
bool name_is_psp(std::string_view name) { return own_name_test_of("com.corel.paintshoppro.image", name); }
bool name_is_pdn(std::string_view name) { return own_name_test_of("com.getpaint.pdn", name); }
bool name_is_pcx(std::string_view name) { return own_name_test_of("com.zsoft.pcx", name); }
bool name_is_sun_raster(std::string_view name) { return own_name_test_of("org.korvi.sunraster", name); }
bool name_is_xpm(std::string_view name) { return own_name_test_of("org.korvi.xpm", name); }
bool name_is_xbm(std::string_view name) { return own_name_test_of("public.xbitmap-image", name); }
bool name_is_wbmp(std::string_view name) { return own_name_test_of("org.korvi.wbmp", name); }

bool is_dicom(const std::uint8_t* bytes, std::uint64_t length) {
  // The mark follows a 128-byte preamble whose content is not looked at, so 132 bytes are the
  // least that can match.
  return bytes != nullptr && length >= 132 && std::memcmp(bytes + 128, "DICM", 4) == 0;
}

namespace {

std::unique_ptr<DivuzDocument> decode_own(const std::uint8_t* bytes, std::uint64_t length, const std::string& name,
                                          std::string* error, bool* claimed, bool flat_only,
                                          const platform::MappedFile* mapped = nullptr) {
  *claimed = false;
  std::unique_ptr<DivuzDocument> result;
  for (const SystemFormat* f : own_formats()) {
    // True with an empty result is a refusal, with its sentence already in error; claimed is what
    // tells it from no row having taken the file.
    if (try_format(*f, bytes, length, name, error, &result, flat_only, mapped)) {
      *claimed = true;
      return result;
    }
    result.reset();
  }
  // Nobody claimed the input, and claimed is still false, so the caller goes on to the system
  // decoder.
  return nullptr;
}

std::unique_ptr<DivuzDocument> open_bytes_road(const std::uint8_t* bytes, std::uint64_t length, const std::string& hint,
                                               std::string* error, bool file_open, bool flat_only) {
  if (!bytes || length == 0) {
    set_error(error, "no bytes");
    return nullptr;
  }
  // Lives until this function returns, so a picture that a reader opens from inside this one takes
  // its scope while this one is still held. That is how files nested in files come to an end.
  ImportScope scope;
  if (!scope.admitted()) {
    set_error(error, ImportScope::too_deep_sentence());
    return nullptr;
  }
  bool claimed = false;
  std::unique_ptr<DivuzDocument> doc = decode_own(bytes, length, hint, error, &claimed, flat_only);
  // Returned even when null: a claimed refusal must not get a second chance at the system decoder.
  if (claimed) return doc;
  std::unique_ptr<ImageSource> source = ImageSource::from_bytes({bytes, static_cast<std::size_t>(length)}, hint);
  return system_decode(source.get(), hint, error, file_open);
}

}  // namespace

std::unique_ptr<DivuzDocument> decode_with_own_readers(const std::uint8_t* bytes, std::uint64_t length,
                                                       const std::string& name, std::string* error, bool* claimed) {
  // This entry does not use guarded because it must also report the claim: running out of memory
  // counts as claimed, so the caller keeps the refusal.
  try {
    return decode_own(bytes, length, name, error, claimed, false);
  } catch (const std::bad_alloc&) {
    *claimed = true;
    set_error(error, kNotEnoughMemory);
    return nullptr;
  }
}

namespace {

// The row that reads the file at `path` itself: the first own format in
// table order that would take the file takes it by its name, and has a file
// reader. Null when the whole file's bytes are to be read instead.
const OwnReaderRow* streamed_reader_for(const std::string& path, const std::uint8_t* head, std::size_t n) {
  // Follows the order and the tests of open_file_road's gate, but stops at the first row that
  // matches by bytes or name, whether or not it has a file reader.
  for (const SystemFormat* f : own_formats()) {
    if (!in_force(*f)) continue;
    const bool bytes_match = f->own != OwnRule::WbmpByName && byte_test(*f, head, n);
    const bool named = own_name_test(path, *f);
    if (!bytes_match && !named) continue;
    const OwnReaderRow* row = own_reader_row(*f);
    // A refusal of a name-only row is the answer, so no later row is tried.
    const bool takes = f->own == OwnRule::NameOnly && named;
    // A matching signature also rules the file reader out; the file is then mapped and tried in
    // the usual way. A named row without a file reader gives null too.
    return takes && row->file_reader && !bytes_match ? row : nullptr;
  }
  return nullptr;
}

std::unique_ptr<DivuzDocument> open_file_road(const std::string& path, std::string* error) {
  ImportScope scope;
  if (!scope.admitted()) {
    set_error(error, ImportScope::too_deep_sentence());
    return nullptr;
  }
  // A file that cannot be opened here is not refused yet; it goes on to the system decoder below,
  // which gives the answer. The e in the mode closes the handle in any program this process
  // starts.
  if (std::FILE* file = make_location(path) ? std::fopen(path.c_str(), "rbe") : nullptr) {
    std::uint8_t head[kGateBytes];
    // n may be smaller than the buffer for a short file, and only n bytes are shown to the
    // signatures.
    const std::size_t n = std::fread(head, 1, sizeof head, file);
    bool gate = false;
    // A cheap test on the first bytes and the name, so a file that no own reader would look at is
    // never mapped. It only opens the way: decode_own repeats the tests on the whole content.
    for (const SystemFormat* f : own_formats()) {
      if (!in_force(*f)) continue;
      // The by-name WBMP row is left out of the byte test, as in try_format, so only its name can
      // open the gate.
      if ((f->own != OwnRule::WbmpByName && byte_test(*f, head, n)) || own_name_test(path, *f)) {
        gate = true;
        break;
      }
    }
    if (gate) {
      if (const OwnReaderRow* streamed = streamed_reader_for(path, head, n)) {
        std::fclose(file);
        // The file reader opens the path again by itself, and its answer is final, null included.
        return streamed->file_reader(path, error);
      }
    }
    std::fclose(file);
    // Mapped, not read: the readers walk the file in place, and the TIFF
    // reader hands back the pages of the strips it has decoded.
    platform::MappedFile mapped;
    // An empty file or a failed mapping skips the own readers and falls through to the system
    // decoder.
    if (gate && mapped.open(path) && mapped.size() > 0) {
      bool claimed = false;
      std::unique_ptr<DivuzDocument> doc;
      try {
        // The path serves as the name for the name tests, and the mapping is passed along for the
        // reader that can use it.
        doc = decode_own(mapped.data(), mapped.size(), path, error, &claimed, false, &mapped);
      } catch (const std::bad_alloc&) {
        claimed = true;
        set_error(error, kNotEnoughMemory);
      }
      // Unclaimed files go on, such as a layered TIFF its reader refused, which the system decoder
      // may open as a flat picture.
      if (claimed) return doc;
    }
  }
  // Tested again because a bad path skipped the whole block above and must not reach the system
  // decoder.
  if (!make_location(path)) {
    set_error(error, "bad path");
    return nullptr;
  }
  std::unique_ptr<ImageSource> source = ImageSource::from_path(path);
  return system_decode(source.get(), path, error, true);
}

}  // namespace

std::unique_ptr<DivuzDocument> open_file(const std::string& path, std::string* error) {
  return guarded(error, [&] { return open_file_road(path, error); });
}

std::unique_ptr<DivuzDocument> open_image_forward(const std::uint8_t* bytes, std::uint64_t length,
                                                  const std::string& hint, std::string* error) {
  return open_bytes(bytes, length, hint, error, true);
}

std::unique_ptr<DivuzDocument> paste_kind_forward(const std::uint8_t* bytes, std::uint64_t length,
                                                  const std::string& hint, std::string* error) {
  // Differs from open_image_forward only in passing false for file_open, which reaches the system
  // decoder and no own reader.
  return open_bytes(bytes, length, hint, error, false);
}

std::unique_ptr<DivuzDocument> open_bytes(const std::uint8_t* bytes, std::uint64_t length, const std::string& hint,
                                          std::string* error, bool file_open) {
  // The last argument allows layered formats, as this input is a file of its own.
  return guarded(error, [&] { return open_bytes_road(bytes, length, hint, error, file_open, false); });
}

std::unique_ptr<DivuzDocument> open_embedded_image(const std::uint8_t* bytes, std::uint64_t length,
                                                   const std::string& hint, std::string* error) {
  // The last argument asks for flat images only. This is the opener that the layered, icon and
  // DICOM readers receive, so their inner pictures pass through the depth limit again.
  return guarded(error, [&] { return open_bytes_road(bytes, length, hint, error, true, true); });
}

namespace {

// Opens the bytes as the format the user chose, with no name or signature test. Neither the other
// own readers nor the system decoder is tried, so the chosen reader's refusal is the answer.
std::unique_ptr<DivuzDocument> open_forced_road(const std::uint8_t* bytes, std::uint64_t length,
                                                const std::string& type_identifier, std::string* error) {
  if (!bytes || length == 0) {
    set_error(error, "the file is empty");
    return nullptr;
  }
  ImportScope scope;
  if (!scope.admitted()) {
    set_error(error, ImportScope::too_deep_sentence());
    return nullptr;
  }
  // The formats a user may choose to open a file as.
  static constexpr const char* kForced[] = {
      "org.korvi.pcx",
      "org.korvi.xbm",
      "org.korvi.xpm",
      "org.korvi.sunraster",
      "org.korvi.wbmp",
      "com.getpaint.pdn",
      "com.corel.paintshoppro.image",
  };
  for (const char* forced : kForced) {
    if (type_identifier != forced) continue;
    const SystemFormat& row = *format_with_identifier(forced);
    const OwnReader reader = own_reader(row);
    if (!reader) {
      set_error(error, not_supported_yet(row));
      return nullptr;
    }
    ReaderCall call;
    // Most formats need nothing more, and the reader writes straight into error. The Paint Shop
    // Pro row goes on below because its refusal may yet be made good by the composite.
    if (row.own != OwnRule::PspComposite) return reader(bytes, length, error, call);
    CompositeRange composite;
    call.composite = &composite;
    std::string reader_error;
    std::unique_ptr<DivuzDocument> doc = reader(bytes, length, &reader_error, call);
    // The range is still empty if the reader found no composite, and open_composite then returns
    // null at once.
    if (!doc) doc = open_composite(bytes, length, composite);
    if (!doc) set_error(error, reader_error);
    return doc;
  }
  // Reached only when the identifier is not in the list, since a match returns from inside the
  // loop.
  set_error(error, "unknown forced format \"" + type_identifier + "\"");
  return nullptr;
}

}  // namespace

std::unique_ptr<DivuzDocument> open_forced_format(const std::uint8_t* bytes, std::uint64_t length,
                                                  const std::string& type_identifier, std::string* error) {
  return guarded(error, [&] { return open_forced_road(bytes, length, type_identifier, error); });
}

}  // namespace photodoc
