/*
 * Turns the first frame of a DICOM file into a one-layer document. The structure check runs first
 * and supplies the coding and the start of the data set; one cursor then walks the elements,
 * gathering image attributes until it meets the pixel data. From there a JPEG-coded frame is
 * reassembled from its fragments and handed to the caller's opener, while uncompressed samples are
 * copied as RGB or passed through rescale and window into a gray plane. Refusals return null with
 * a sentence, and those that blame the file's structure also set the malformed flag.
 */
#include "raster-formats/flat/dicom_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "raster-engine/compositor/set_error.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-decode/dicom_structure.h"
#include "raster-formats/assembly/document_assembly.h"

namespace photodoc {

namespace {

// The match is exact, so a different JPEG coding, lossless for instance, ends in the
// unsupported-syntax refusal of decode_dicom.
bool is_jpeg_syntax(std::string_view syntax) {
  return syntax == "1.2.840.10008.1.2.4.50" || syntax == "1.2.840.10008.1.2.4.51";
}

// The first frame of encapsulated pixel data: the fragments after the
// offset table, up to the one ending the JPEG stream. False when the items
// run past the data or end before the frame does.
bool first_jpeg_frame(DicomCursor& cursor, std::vector<std::uint8_t>* frame) {
  // The first item is the offset table and is dropped whatever it holds; taken as a fragment, it
  // would put foreign bytes before the JPEG start marker.
  bool offsets_seen = false;
  for (;;) {
    DicomElement item;
    // Items carry a tag and a length but no value representation, hence false even when the data
    // set itself is explicit.
    if (!dicom_read_element(cursor, false, &item)) return false;
    // The length is compared with what is left before the data is touched. A sequence delimiter
    // also lands here, since its tag is not that of an item: the frame stopped without its end
    // marker.
    if (item.group != 0xFFFE || item.element != 0xE000 || item.undefined || item.length > cursor.left()) return false;
    const std::uint8_t* data = cursor.bytes + item.value;
    cursor.position += item.length;
    if (!offsets_seen) {
      offsets_seen = true;
      continue;
    }
    frame->insert(frame->end(), data, data + item.length);
    // A fragment is padded to an even length.
    std::size_t end = frame->size();
    // A fragment ending FF D9 00 still counts as the end of the stream. The zero is skipped for
    // the test but stays in the frame.
    if (end > 0 && frame->back() == 0) --end;
    if (end >= 2 && (*frame)[end - 2] == 0xFF && (*frame)[end - 1] == 0xD9) return true;
  }
}

// Reads the number at the start of the text and ignores what follows it. from_chars does not
// accept a leading plus sign, so one is removed first; empty or non-numeric text gives nullopt,
// which lets callers keep their default.
std::optional<double> dicom_parse_decimal(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end == text.data()) return std::nullopt;
  return v;
}

// Defaults stand for absent elements: one sample per pixel, slope 1 and intercept 0 leave values
// unchanged, and a width of 0 means no window was given. Rows, columns and allocated bits have no
// usable default, so zero there is refused where the value is needed.
struct Attributes {
  std::uint16_t samples = 1, planar = 0, rows = 0, columns = 0, allocated = 0, stored = 0, representation = 0;
  std::string photometric;
  std::optional<double> spacing, center;
  double width = 0, intercept = 0, slope = 1;
};

// Stores one element of group 0028 if it is of interest. The caller must already have checked that
// the value lies within the data. A value that is too short or does not parse leaves the field as
// it was, and a repeated element overwrites the earlier one.
void take(const DicomCursor& cursor, const DicomElement& e, Attributes& a) {
  if (e.group != 0x0028) return;
  const std::uint8_t* p = cursor.bytes + e.value;
  const auto u16 = [&](std::uint16_t& field) {
    if (e.length >= 2) field = static_cast<std::uint16_t>(cursor.uint_at(e.value, 2));
  };
  const std::string_view text = dicom_trim_text(p, e.length);
  // Several values are separated by backslashes; a file offering more than one window gets its
  // first.
  const auto first = [&](double& field) {
    if (auto v = dicom_parse_decimal(text.substr(0, text.find('\\')))) field = *v;
  };
  switch (e.element) {
    case 0x0002: u16(a.samples); break;
    case 0x0004: a.photometric = std::string(text); break;
    case 0x0006: u16(a.planar); break;
    case 0x0010: u16(a.rows); break;
    case 0x0011: u16(a.columns); break;
    case 0x0030: {
      // Pixel spacing is given as row spacing, then column spacing, and the second is used:
      // "0.5\0.25" yields 0.25. Text without a backslash is read whole.
      const std::size_t slash = text.find('\\');
      if (auto v = dicom_parse_decimal(slash == std::string_view::npos ? text : text.substr(slash + 1))) a.spacing = v;
      break;
    }
    case 0x0100: u16(a.allocated); break;
    case 0x0101: u16(a.stored); break;
    case 0x0103: u16(a.representation); break;
    case 0x1050:
      if (auto v = dicom_parse_decimal(text.substr(0, text.find('\\')))) a.center = v;
      break;
    case 0x1051: first(a.width); break;
    case 0x1052: first(a.intercept); break;
    case 0x1053: first(a.slope); break;
    default: break;
  }
}

std::unique_ptr<DivuzDocument> make_document(Mode mode, std::int32_t rows, std::int32_t columns, double dpi,
                                             std::vector<Plane8> planes) {
  return make_single_layer_document(mode, rows, columns, std::move(planes), std::nullopt, nullptr, dpi);
}

}  // namespace

std::unique_ptr<DivuzDocument> decode_dicom(const std::uint8_t* bytes, std::uint64_t length, bool raw_allowed,
                                            std::string* error, EmbeddedImageOpener open_image, bool* malformed) {
  if (malformed) *malformed = false;
  // Marks the file itself as faulty. Refusals of a coding or shape this reader does not take go
  // through set_error directly and leave the flag false.
  const auto damaged = [&](const char* sentence) {
    if (malformed) *malformed = true;
    set_error(error, sentence);
    return nullptr;
  };
  // The whole structure is walked before the syntax is looked at: a file
  // of the wrong shape is refused as damaged whatever its coding, so that
  // it goes to no other decoder.
  DicomLayout layout;
  std::string refusal;
  bool structure_fault = false;
  // The check can also refuse for reasons other than a structural fault, so its own verdict
  // decides whether the file is reported as malformed.
  if (!dicom_structure_sound(bytes, length, raw_allowed, &layout, &refusal, &structure_fault)) {
    if (structure_fault) return damaged(refusal.c_str());
    return set_error(error, refusal), nullptr;
  }
  const std::string& syntax = layout.syntax;
  const bool explicit_vr = layout.explicit_vr;
  // Without an opener a JPEG syntax is treated like any other unsupported one and refused below.
  const bool jpeg = is_jpeg_syntax(syntax) && open_image;
  const bool native = syntax.empty() || syntax == "1.2.840.10008.1.2" || syntax == "1.2.840.10008.1.2.1" ||
                      syntax == "1.2.840.10008.1.2.2";
  if (!native && !jpeg) {
    return set_error(error, "unsupported DICOM transfer syntax (" + syntax +
                                ") \xE2\x80\x94 only uncompressed files can be opened"),
           nullptr;
  }
  DicomCursor cursor{bytes, length, layout.data_set, layout.big_endian};
  Attributes a;
  DicomElement pixels;
  for (;;) {
    // An element header takes at least 8 bytes; with fewer left the data set has ended without
    // pixel data.
    if (cursor.left() < 8) return damaged("no DICOM pixel data found");
    DicomElement e;
    if (!dicom_read_element(cursor, explicit_vr, &e)) return damaged("truncated DICOM element");
    // The walk stops here with the cursor behind the pixel element's header, where the JPEG
    // fragments begin. Elements are stored in ascending tag order, so group 0028 has gone by.
    if (e.group == 0x7FE0 && e.element == 0x0010) {
      pixels = e;
      break;
    }
    // A sequence of undefined length is skipped as a whole, which keeps the rows and columns of a
    // nested image, such as an icon, from replacing those of the main one.
    if (e.undefined) {
      if (!dicom_skip_undefined(cursor, explicit_vr, e)) return damaged("malformed DICOM sequence");
      continue;
    }
    // This must precede take, which reads the value without checking its bounds.
    if (e.length > cursor.left()) return damaged("truncated DICOM element value");
    take(cursor, e, a);
    cursor.position += e.length;
  }
  if (pixels.undefined && !jpeg) {
    return set_error(error, "compressed (encapsulated) DICOM pixel data is not supported"), nullptr;
  }
  if (a.rows < 1 || a.rows > 32767 || a.columns < 1 || a.columns > 30720) {
    return set_error(error, "DICOM image size unsupported"), nullptr;
  }
  if (jpeg) {
    if (!pixels.undefined) return damaged("JPEG-coded DICOM pixel data is not encapsulated");
    std::vector<std::uint8_t> frame;
    if (!first_jpeg_frame(cursor, &frame)) return damaged("truncated DICOM pixel data");
    if (frame.size() < 3 || frame[0] != 0xFF || frame[1] != 0xD8 || frame[2] != 0xFF) {
      return damaged("the DICOM frame is not a JPEG stream");
    }
    std::string why;
    std::unique_ptr<DivuzDocument> doc = open_image(frame.data(), frame.size(), "frame.jpg", &why);
    if (!doc) return damaged("the DICOM frame's JPEG data cannot be decoded");
    // The opener's document is returned as it is, without window, rescale or spacing, so its size
    // is the one property compared with the attributes.
    if (doc->width != a.columns || doc->height != a.rows) return damaged("the DICOM frame's size differs from the image's");
    return doc;
  }
  if (pixels.length > cursor.left()) return damaged("truncated DICOM pixel data");
  double dpi = 72;
  // Spacing is in millimetres: 0.1 gives 25.4 / 0.1 = 254 dpi. The range test comes before the
  // division, and a result outside 1 to 10000 keeps 72.
  if (a.spacing && *a.spacing > 0.0001 && *a.spacing < 100) {
    const double d = 25.4 / *a.spacing;
    if (d >= 1 && d <= 10000) dpi = d;
  }
  if (a.allocated != 8 && a.allocated != 16) {
    return set_error(error, "unsupported DICOM bit depth (" + std::to_string(a.allocated) + ")"), nullptr;
  }
  // Keeps stored within 1 to 16, which the shifts for mask and sign below depend on.
  if (a.stored < 1 || a.stored > a.allocated) a.stored = a.allocated;
  const std::int32_t rows = a.rows, columns = a.columns;
  const std::uint64_t n = static_cast<std::uint64_t>(rows) * columns;
  const std::uint8_t* data = bytes + pixels.value;
  if (a.samples == 3) {
    if (a.allocated != 8) return set_error(error, "16-bit RGB DICOM is not supported"), nullptr;
    // Data beyond one frame is accepted and ignored, so a multi-frame file opens with its first.
    if (pixels.length < 3 * n) return damaged("DICOM pixel data shorter than one frame");
  } else if (a.samples == 1) {
    if (pixels.length < n * (a.allocated / 8)) return damaged("DICOM pixel data shorter than one frame");
  } else {
    return set_error(error, "unsupported DICOM samples per pixel"), nullptr;
  }
  std::unique_ptr<DivuzDocument> doc;
  try {
    if (a.samples == 3) {
      std::vector<Plane8> planes;
      for (int c = 0; c < 3; ++c) {
        planes.push_back(Plane8::allocate(rows, columns));
        if (!planes.back().has_data()) return set_error(error, "plane allocation failed"), nullptr;
      }
      for (std::int32_t y = 0; y < rows; ++y) {
        for (std::int32_t x = 0; x < columns; ++x) {
          const std::uint64_t i = static_cast<std::uint64_t>(y) * columns + x;
          // Planar data holds one complete plane after another, otherwise the three samples of a
          // pixel are adjacent. With n = 4, sample c = 2 of pixel i = 1 is at 2 * 4 + 1 = 9 or at
          // 1 * 3 + 2 = 5.
          for (int c = 0; c < 3; ++c) planes[c].row(y)[x] = a.planar == 1 ? data[c * n + i] : data[i * 3 + c];
        }
      }
      doc = make_document(Mode::RGB, rows, columns, dpi, std::move(planes));
      if (!doc) return set_error(error, "plane allocation failed"), nullptr;
      return doc;
    }
    const bool is_signed = a.representation == 1;
    const bool invert = a.photometric == "MONOCHROME1";
    const std::uint32_t mask = a.stored > 31 ? 0xFFFFFFFFu : (1u << a.stored) - 1;
    const std::int64_t sign = std::int64_t(1) << (a.stored - 1);
    const int step = a.allocated / 8;
    // Sample to real-world value: mask to the stored bits, extend the sign, then rescale. With 12
    // signed bits, 4000 has the sign bit 2048 set and becomes 4000 - 4096 = -96.
    const auto value_of = [&](std::uint64_t i) {
      std::int64_t v = (step == 1 ? data[i] : cursor.uint_at(pixels.value + 2 * i, 2)) & mask;
      if (is_signed && (v & sign)) v -= 2 * sign;
      return std::fma(a.slope, static_cast<double>(v), a.intercept);
    };
    double center = 0, width = 0;
    // A width below 1 would put the lower edge above the upper one, so such a window is replaced
    // by the range of the frame.
    if (a.center && a.width >= 1) {
      center = *a.center;
      width = a.width;
    } else {
      double lo = value_of(0), hi = lo;
      for (std::uint64_t i = 1; i < n; ++i) {
        const double v = value_of(i);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
      // A flat image would give width 0. With 1 instead, its single value equals the lower edge
      // and maps to 0, or to the top when inverted.
      width = std::max(hi - lo, 1.0);
      center = lo + width / 2;
    }
    const double top = step == 1 ? 255 : 65535;
    // Center 40 and width 400 give c = 39.5, lower = -160 and upper = 239; a value of 40 at 8 bits
    // becomes (0.5 / 399 + 0.5) * 255, rounded to 128.
    const double c = center - 0.5, lower = c - (width - 1) / 2, upper = c + (width - 1) / 2;
    const auto windowed = [&](double x) {
      // With width 1 both edges coincide, so one of the first two cases applies and the division
      // by zero is not reached.
      double out = x <= lower ? 0 : x > upper ? top : ((x - c) / (width - 1) + 0.5) * top;
      if (invert) out = top - out;
      return std::round(out);
    };
    // The output depth follows the allocated bits, not the stored ones: a 12-bit image in 16-bit
    // words is spread over 0 to 65535.
    if (step == 1) {
      std::vector<Plane8> planes;
      planes.push_back(Plane8::allocate(rows, columns));
      if (!planes.back().has_data()) return set_error(error, "plane allocation failed"), nullptr;
      for (std::int32_t y = 0; y < rows; ++y) {
        for (std::int32_t x = 0; x < columns; ++x) {
          planes[0].row(y)[x] = static_cast<std::uint8_t>(windowed(value_of(static_cast<std::uint64_t>(y) * columns + x)));
        }
      }
      doc = make_document(Mode::Grayscale, rows, columns, dpi, std::move(planes));
      if (!doc) return set_error(error, "plane allocation failed"), nullptr;
      return doc;
    }
    std::vector<Plane16> planes;
    planes.push_back(Plane16::allocate(rows, columns));
    if (!planes.back().has_data()) return set_error(error, "plane allocation failed"), nullptr;
    for (std::int32_t y = 0; y < rows; ++y) {
      for (std::int32_t x = 0; x < columns; ++x) {
        planes[0].row(y)[x] = static_cast<std::uint16_t>(windowed(value_of(static_cast<std::uint64_t>(y) * columns + x)));
      }
    }
    doc = make_single_layer_document16(Mode::Grayscale, rows, columns, std::move(planes), std::nullopt, dpi);
  } catch (const std::bad_alloc&) {
    doc = nullptr;
  }
  if (!doc) return set_error(error, "plane allocation failed"), nullptr;
  return doc;
}

}  // namespace photodoc
