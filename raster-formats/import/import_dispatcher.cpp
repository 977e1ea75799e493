#include "raster-formats/import/import_dispatcher.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "raster-formats/decode/decode_limits.h"
#include "raster-formats/decode/image_source.h"
#include "raster-formats/import/document_assembly.h"
#include "raster-formats/import/name_tests.h"
#include "raster-formats/import/system_import.h"
#include "raster-formats/krita/kra_reader.h"
#include "raster-formats/openraster/ora_format.h"
#include "raster-formats/openraster/ora_reader.h"
#include "raster-formats/paintnet/pdn_reader.h"
#include "raster-formats/psp/psp_reader.h"
#include "raster-formats/xcf/xcf_reader.h"

namespace photodoc {

namespace {

// The readers as the table calls them.
std::unique_ptr<DivuzDocument> xcf_row_reader(const std::uint8_t* bytes, std::uint64_t length, std::string* error,
                                              ReaderCall&) {
  return decode_xcf(bytes, length, error);
}
std::unique_ptr<DivuzDocument> ora_row_reader(const std::uint8_t* bytes, std::uint64_t length, std::string* error,
                                              ReaderCall&) {
  return decode_ora(bytes, length, error);
}
std::unique_ptr<DivuzDocument> kra_row_reader(const std::uint8_t* bytes, std::uint64_t length, std::string* error,
                                              ReaderCall&) {
  return decode_kra(bytes, length, error);
}
std::unique_ptr<DivuzDocument> psp_row_reader(const std::uint8_t* bytes, std::uint64_t length, std::string* error,
                                              ReaderCall& call) {
  return decode_psp(bytes, length, error, call.composite);
}
std::unique_ptr<DivuzDocument> pdn_row_reader(const std::uint8_t* bytes, std::uint64_t length, std::string* error,
                                              ReaderCall&) {
  return decode_pdn(bytes, length, error);
}

// The own formats in the order they are tried. Each reader joins its row
// when it is built; the byte tests come with the readers.
constexpr OwnFormat kOwnFormats[] = {
    {"DICOM", is_dicom, name_is_dicom, nullptr, OwnRule::Dicom, nullptr},
    {"GIMP XCF", is_xcf, name_is_xcf, xcf_row_reader, OwnRule::None, nullptr, true},
    {"QOI", nullptr, name_is_qoi, nullptr, OwnRule::None, nullptr},
    {"DPX", nullptr, name_is_dpx, nullptr, OwnRule::None, nullptr},
    {"Cineon", nullptr, name_is_cineon, nullptr, OwnRule::None, nullptr},
    {"PFM", nullptr, name_is_pfm, nullptr, OwnRule::None, nullptr},
    {"OpenRaster", is_ora, name_is_ora, ora_row_reader, OwnRule::None, nullptr, true},
    {"Krita", is_kra, name_is_kra, kra_row_reader, OwnRule::None, nullptr, true},
    {"Paint Shop Pro", is_psp, name_is_psp, psp_row_reader, OwnRule::PspComposite, nullptr, true},
    {"Paint.NET", is_pdn, name_is_pdn, pdn_row_reader, OwnRule::None, nullptr, true},
    {"PCX", nullptr, name_is_pcx, nullptr, OwnRule::None, nullptr},
    {"Sun Raster", nullptr, name_is_sun_raster, nullptr, OwnRule::None, nullptr},
    {"XPM", nullptr, name_is_xpm, nullptr, OwnRule::None, nullptr},
    {"XBM", nullptr, name_is_xbm, nullptr, OwnRule::XbmUnlessXpm, nullptr},
    {"WBMP", nullptr, name_is_wbmp, nullptr, OwnRule::WbmpByName, nullptr},
};

constexpr std::size_t kGateBytes = 132;
constexpr std::string_view kPspCompositeHint = "psp-composite.jpg";

const OwnFormat& row_named(std::string_view name) {
  for (const OwnFormat& f : kOwnFormats) {
    if (name == f.name) return f;
  }
  return kOwnFormats[0];
}

bool in_force(const OwnFormat& f) { return f.reader != nullptr; }

bool byte_test(const OwnFormat& f, const std::uint8_t* bytes, std::uint64_t length) {
  if (!f.byte_test) return false;
  if (f.rule == OwnRule::XbmUnlessXpm) {
    const OwnFormat& xpm = row_named("XPM");
    return f.byte_test(bytes, length) && !(xpm.byte_test && xpm.byte_test(bytes, length));
  }
  return f.byte_test(bytes, length);
}

std::string not_supported_yet(const OwnFormat& f) {
  return std::string("Opening ") + f.name + " files is not supported yet.";
}

// A named format whose reader is not built yet, when the name points at one.
const OwnFormat* missing_reader_for(std::string_view name) {
  for (const OwnFormat& f : kOwnFormats) {
    if (!in_force(f) && f.name_test(name)) return &f;
  }
  return nullptr;
}

// The composite a Paint Shop Pro reader found, opened as an image of its own.
std::unique_ptr<DivuzDocument> open_composite(const std::uint8_t* bytes, std::uint64_t length,
                                              const CompositeRange& range) {
  if (range.length == 0 || range.offset > length || range.length > length - range.offset) return nullptr;
  std::string ignored;
  return open_embedded_image(bytes + range.offset, range.length, std::string(kPspCompositeHint), &ignored);
}

// One try step; returns true when the step claims the input.
bool try_format(const OwnFormat& f, const std::uint8_t* bytes, std::uint64_t length, const std::string& name,
                std::string* error, std::unique_ptr<DivuzDocument>* result, bool flat_only) {
  if (!in_force(f)) return false;
  if (flat_only && f.layered) {
    // Inside another file a layered format is refused when its bytes say so
    // and passed over when only the name does.
    if (!byte_test(f, bytes, length)) return false;
    set_error_text(error, std::string(f.name) + " files cannot be opened inside another file");
    return true;
  }
  ReaderCall call;
  std::string reader_error;
  if (f.rule == OwnRule::WbmpByName) {
    if (!f.name_test(name)) return false;
    if (f.shape_test && !f.shape_test(bytes, length)) {
      set_error_text(error, "WBMP: the file does not have the shape of a type-0 wireless bitmap");
      return true;
    }
    *result = f.reader(bytes, length, &reader_error, call);
    if (!*result) set_error_text(error, reader_error);
    return true;
  }
  const bool certain = byte_test(f, bytes, length);
  const bool named = f.name_test(name);
  if (!certain && !named) return false;
  call.name_matched = named;
  CompositeRange composite;
  if (f.rule == OwnRule::PspComposite) call.composite = &composite;
  *result = f.reader(bytes, length, &reader_error, call);
  if (!*result && f.rule == OwnRule::PspComposite) *result = open_composite(bytes, length, composite);
  if (*result) return true;
  if (certain) {
    set_error_text(error, reader_error);
    return true;
  }
  return false;
}

bool make_location(const std::string& path) {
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
    const OwnFormat* missing = (!source || !source->format()) ? missing_reader_for(name) : nullptr;
    set_error_text(error, missing ? not_supported_yet(*missing) : why);
  }
  return doc;
}

}  // namespace

std::span<const OwnFormat> own_formats() { return kOwnFormats; }

bool is_dicom(const std::uint8_t* bytes, std::uint64_t length) {
  return bytes != nullptr && length >= 132 && std::memcmp(bytes + 128, "DICM", 4) == 0;
}

namespace {

std::unique_ptr<DivuzDocument> decode_own(const std::uint8_t* bytes, std::uint64_t length, const std::string& name,
                                          std::string* error, bool* claimed, bool flat_only) {
  *claimed = false;
  std::unique_ptr<DivuzDocument> result;
  for (const OwnFormat& f : kOwnFormats) {
    if (try_format(f, bytes, length, name, error, &result, flat_only)) {
      *claimed = true;
      return result;
    }
    result.reset();
  }
  return nullptr;
}

std::unique_ptr<DivuzDocument> open_bytes_road(const std::uint8_t* bytes, std::uint64_t length, const std::string& hint,
                                               std::string* error, bool file_open, bool flat_only) {
  if (!bytes || length == 0) {
    set_error_text(error, "no bytes");
    return nullptr;
  }
  ImportScope scope;
  if (!scope.admitted()) {
    set_error_text(error, ImportScope::too_deep_sentence());
    return nullptr;
  }
  bool claimed = false;
  std::unique_ptr<DivuzDocument> doc = decode_own(bytes, length, hint, error, &claimed, flat_only);
  if (claimed) return doc;
  std::unique_ptr<ImageSource> source = ImageSource::from_bytes({bytes, static_cast<std::size_t>(length)}, hint);
  return system_decode(source.get(), hint, error, file_open);
}

}  // namespace

std::unique_ptr<DivuzDocument> decode_with_own_readers(const std::uint8_t* bytes, std::uint64_t length,
                                                       const std::string& name, std::string* error, bool* claimed) {
  return decode_own(bytes, length, name, error, claimed, false);
}

std::unique_ptr<DivuzDocument> open_file(const std::string& path, std::string* error) {
  ImportScope scope;
  if (!scope.admitted()) {
    set_error_text(error, ImportScope::too_deep_sentence());
    return nullptr;
  }
  if (std::FILE* file = make_location(path) ? std::fopen(path.c_str(), "rbe") : nullptr) {
    std::uint8_t head[kGateBytes];
    const std::size_t n = std::fread(head, 1, sizeof head, file);
    bool gate = false;
    for (const OwnFormat& f : kOwnFormats) {
      if (!in_force(f)) continue;
      if ((f.rule != OwnRule::WbmpByName && byte_test(f, head, n)) || f.name_test(path)) {
        gate = true;
        break;
      }
    }
    std::vector<std::uint8_t> buffer;
    if (gate && std::fseek(file, 0, SEEK_END) == 0) {
      const long size = std::ftell(file);
      if (size >= 1 && std::fseek(file, 0, SEEK_SET) == 0) {
        buffer.resize(static_cast<std::size_t>(size));
        if (std::fread(buffer.data(), 1, buffer.size(), file) != buffer.size()) buffer.clear();
      }
    }
    std::fclose(file);
    if (!buffer.empty()) {
      bool claimed = false;
      std::unique_ptr<DivuzDocument> doc = decode_with_own_readers(buffer.data(), buffer.size(), path, error, &claimed);
      if (claimed) return doc;
    }
  }
  if (!make_location(path)) {
    set_error_text(error, "bad path");
    return nullptr;
  }
  std::unique_ptr<ImageSource> source = ImageSource::from_path(path);
  return system_decode(source.get(), path, error, true);
}

std::unique_ptr<DivuzDocument> open_image_forward(const std::uint8_t* bytes, std::uint64_t length,
                                                  const std::string& hint, std::string* error) {
  return open_bytes(bytes, length, hint, error, true);
}

std::unique_ptr<DivuzDocument> paste_kind_forward(const std::uint8_t* bytes, std::uint64_t length,
                                                  const std::string& hint, std::string* error) {
  return open_bytes(bytes, length, hint, error, false);
}

std::unique_ptr<DivuzDocument> open_bytes(const std::uint8_t* bytes, std::uint64_t length, const std::string& hint,
                                          std::string* error, bool file_open) {
  return open_bytes_road(bytes, length, hint, error, file_open, false);
}

std::unique_ptr<DivuzDocument> open_embedded_image(const std::uint8_t* bytes, std::uint64_t length,
                                                   const std::string& hint, std::string* error) {
  return open_bytes_road(bytes, length, hint, error, true, true);
}

std::unique_ptr<DivuzDocument> open_forced_format(const std::uint8_t* bytes, std::uint64_t length,
                                                  const std::string& type_identifier, std::string* error) {
  if (!bytes || length == 0) {
    set_error_text(error, "the file is empty");
    return nullptr;
  }
  ImportScope scope;
  if (!scope.admitted()) {
    set_error_text(error, ImportScope::too_deep_sentence());
    return nullptr;
  }
  const std::string own(kOwnTypePrefix);
  struct Forced {
    std::string identifier;
    const char* row;
  };
  const Forced forced[] = {
      {own + ".pcx", "PCX"},           {own + ".xbm", "XBM"},   {own + ".xpm", "XPM"},
      {own + ".sunraster", "Sun Raster"}, {own + ".wbmp", "WBMP"}, {"com.getpaint.pdn", "Paint.NET"},
      {"com.corel.paintshoppro.image", "Paint Shop Pro"},
  };
  for (const Forced& f : forced) {
    if (type_identifier != f.identifier) continue;
    const OwnFormat& row = row_named(f.row);
    if (!in_force(row)) {
      set_error_text(error, not_supported_yet(row));
      return nullptr;
    }
    ReaderCall call;
    if (row.rule != OwnRule::PspComposite) return row.reader(bytes, length, error, call);
    CompositeRange composite;
    call.composite = &composite;
    std::string reader_error;
    std::unique_ptr<DivuzDocument> doc = row.reader(bytes, length, &reader_error, call);
    if (!doc) doc = open_composite(bytes, length, composite);
    if (!doc) set_error_text(error, reader_error);
    return doc;
  }
  set_error_text(error, "unknown forced format \"" + type_identifier + "\"");
  return nullptr;
}

}  // namespace photodoc
