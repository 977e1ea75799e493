#include "raster-decode/dicom_structure.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/set_error.h"
#include "raster-decode/decode_limits.h"

namespace photodoc {

namespace {

constexpr std::uint16_t vr_code(const char (&v)[3]) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(v[0]) << 8 | static_cast<std::uint8_t>(v[1]));
}

// The VRs whose explicit header carries a 32-bit length.
bool long_vr(std::uint16_t vr) {
  static constexpr std::uint16_t kLong[] = {vr_code("OB"), vr_code("OD"), vr_code("OF"), vr_code("OL"), vr_code("OV"),
                                            vr_code("OW"), vr_code("SQ"), vr_code("SV"), vr_code("UC"), vr_code("UN"),
                                            vr_code("UR"), vr_code("UT"), vr_code("UV")};
  return std::find(std::begin(kLong), std::end(kLong), vr) != std::end(kLong);
}

// An unknown VR leaves the header's length form, and so the rest of the
// walk, to guesswork that another parser may make differently.
bool known_vr(std::uint16_t vr) {
  static constexpr std::uint16_t kShort[] = {
      vr_code("AE"), vr_code("AS"), vr_code("AT"), vr_code("CS"), vr_code("DA"), vr_code("DS"), vr_code("DT"),
      vr_code("FL"), vr_code("FD"), vr_code("IS"), vr_code("LO"), vr_code("LT"), vr_code("PN"), vr_code("SH"),
      vr_code("SL"), vr_code("SS"), vr_code("ST"), vr_code("TM"), vr_code("UI"), vr_code("UL"), vr_code("US")};
  return long_vr(vr) || std::find(std::begin(kShort), std::end(kShort), vr) != std::end(kShort);
}

constexpr const char* kDeflatedSyntax = "1.2.840.10008.1.2.1.99";

// Whether the header at `at` holds a VR: two capital letters after the tag.
bool vr_letters(const std::uint8_t* bytes, std::uint64_t length, std::uint64_t at) {
  const auto capital = [](std::uint8_t c) { return c >= 'A' && c <= 'Z'; };
  return length < at + 6 || (capital(bytes[at + 4]) && capital(bytes[at + 5]));
}

bool is_item(const DicomElement& e) { return e.group == 0xFFFE && e.element == 0xE000; }

// The walk over one data set; the first fault's sentence is kept.
class Walker {
 public:
  explicit Walker(std::string* sentence) : sentence_(sentence) {}

  // Elements up to the cursor's end, or, in an item of undefined length,
  // up to its Item Delimitation Item. A value of defined length may end in
  // fewer bytes than a header (padding, or bytes some writers put in an
  // item): nothing can nest in them. `top`: the file's own data set.
  bool data_set(DicomCursor& c, bool explicit_vr, bool delimited, int depth, bool top) {
    for (;;) {
      if (!delimited && c.left() < 8) return true;
      DicomElement e;
      if (!dicom_read_element(c, explicit_vr, &e)) return fail(top ? "truncated DICOM element" : kSequence);
      if (!counted()) return false;
      // Some writers close an item of defined length with a delimiter too.
      if (e.group == 0xFFFE) return !top && e.element == 0xE00D ? true : fail(top ? kElement : kSequence);
      if (explicit_vr && !known_vr(e.vr)) return fail(kElement);
      if (!value(c, explicit_vr, e, depth, top)) return false;
    }
  }

  // The value of the element whose header was just read.
  bool value(DicomCursor& c, bool explicit_vr, const DicomElement& e, int depth, bool top) {
    const bool pixels = e.group == 0x7FE0 && e.element == 0x0010;
    const bool un = explicit_vr && e.vr == vr_code("UN");
    if (e.undefined) {
      if (pixels || (explicit_vr && (e.vr == vr_code("OB") || e.vr == vr_code("OW")))) return fragments(c);
      if (explicit_vr && e.vr != vr_code("SQ") && !un) return fail(kElement);
      // A UN value of undefined length is a sequence in implicit VR little endian.
      DicomCursor inner = c;
      if (un) inner.big_endian = false;
      if (!sequence(inner, explicit_vr && !un, true, depth + 1)) return false;
      c.position = inner.position;
      return true;
    }
    if (e.length > c.left()) {
      return fail(!top ? kSequence : pixels ? "truncated DICOM pixel data" : "truncated DICOM element value");
    }
    const std::uint64_t end = e.value + e.length;
    DicomCursor inner{c.bytes, end, e.value, un ? false : c.big_endian};
    // Without an explicit SQ, a value is read as a sequence when it opens
    // with an Item: a parser that knows the tag as a sequence reads it so.
    const bool sequence_value = (explicit_vr && e.vr == vr_code("SQ")) ||
                                ((un || (!explicit_vr && e.group != 0x7FE0)) && opens_with_item(inner));
    if (sequence_value && !sequence(inner, explicit_vr && !un, false, depth + 1)) return false;
    c.position = end;
    return true;
  }

  // Items up to the cursor's end, or up to the Sequence Delimitation Item.
  bool sequence(DicomCursor& c, bool explicit_vr, bool delimited, int depth) {
    if (depth > kDicomMaxDepth) return fail(kTooDeep);
    for (;;) {
      if (!delimited && c.position == c.size) return true;
      DicomElement item;
      if (!dicom_read_element(c, explicit_vr, &item)) return fail(kSequence);
      if (!counted()) return false;
      if (delimited && item.group == 0xFFFE && item.element == 0xE0DD) return true;
      if (!is_item(item)) return fail(kSequence);
      if (depth + 1 > kDicomMaxDepth) return fail(kTooDeep);
      if (item.undefined) {
        if (!data_set(c, explicit_vr, true, depth + 1, false)) return false;
        continue;
      }
      if (item.length > c.left()) return fail(kSequence);
      DicomCursor inner{c.bytes, item.value + item.length, item.value, c.big_endian};
      if (!data_set(inner, explicit_vr, false, depth + 1, false)) return false;
      c.position = inner.size;
    }
  }

  // Encapsulated pixel data: items of defined length up to the Sequence
  // Delimitation Item; their bytes are coded pixels, not elements.
  bool fragments(DicomCursor& c) {
    for (;;) {
      DicomElement item;
      if (!dicom_read_element(c, false, &item)) return fail("truncated DICOM pixel data");
      if (!counted()) return false;
      if (item.group == 0xFFFE && item.element == 0xE0DD) return true;
      if (!is_item(item) || item.undefined) return fail("malformed DICOM pixel data");
      if (item.length > c.left()) return fail("truncated DICOM pixel data");
      c.position += item.length;
    }
  }

 private:
  static constexpr const char* kSequence = "malformed DICOM sequence";
  static constexpr const char* kElement = "malformed DICOM element";
  static constexpr const char* kTooDeep = "DICOM sequences nested too deeply";

  static bool opens_with_item(const DicomCursor& c) {
    return c.left() >= 8 && c.uint_at(c.position, 2) == 0xFFFE && c.uint_at(c.position + 2, 2) == 0xE000;
  }

  bool counted() { return ++elements_ <= kDicomMaxElements || fail("the DICOM data set holds too many elements"); }

  bool fail(const char* sentence) {
    platform::set_error(sentence_, sentence);
    return false;
  }

  std::string* sentence_;
  std::uint64_t elements_ = 0;
};

}  // namespace

bool dicom_read_element(DicomCursor& cursor, bool explicit_vr, DicomElement* e) {
  if (cursor.left() < 8) return false;
  const std::uint64_t at = cursor.position;
  e->group = static_cast<std::uint16_t>(cursor.uint_at(at, 2));
  e->element = static_cast<std::uint16_t>(cursor.uint_at(at + 2, 2));
  e->vr = 0;
  if (!explicit_vr || e->group == 0xFFFE) {
    e->length = cursor.uint_at(at + 4, 4);
    e->value = at + 8;
  } else {
    e->vr = static_cast<std::uint16_t>(cursor.bytes[at + 4] << 8 | cursor.bytes[at + 5]);
    if (long_vr(e->vr)) {
      if (cursor.left() < 12) return false;
      e->length = cursor.uint_at(at + 8, 4);
      e->value = at + 12;
    } else {
      e->length = cursor.uint_at(at + 6, 2);
      e->value = at + 8;
    }
  }
  e->undefined = e->length == 0xFFFFFFFFu;
  cursor.position = e->value;
  return true;
}

std::string_view dicom_trim_text(const std::uint8_t* p, std::uint32_t n) {
  std::string_view text(reinterpret_cast<const char*>(p), n);
  while (!text.empty() && (text.back() == '\0' || text.back() == ' ')) text.remove_suffix(1);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

DicomLayoutRead dicom_layout(const std::uint8_t* bytes, std::uint64_t length, bool raw_allowed, DicomLayout* out,
                             std::string* sentence) {
  *out = DicomLayout{};
  const auto refuse = [&](DicomLayoutRead read, const char* text) {
    platform::set_error(sentence, text);
    return read;
  };
  if (!bytes || length < 16) return refuse(DicomLayoutRead::NotDicom, "not a DICOM file");
  if (length >= 132 && std::memcmp(bytes + 128, "DICM", 4) == 0) {
    DicomCursor cursor{bytes, length, 132, false};
    if (length >= 140) {
      for (;;) {
        const std::uint64_t start = cursor.position;
        DicomElement e;
        if (!dicom_read_element(cursor, true, &e)) return refuse(DicomLayoutRead::Malformed, "truncated DICOM meta header");
        if (e.group != 0x0002) {
          cursor.position = start;
          break;
        }
        if (e.undefined || e.length > cursor.left()) {
          return refuse(DicomLayoutRead::Malformed, "malformed DICOM meta header");
        }
        if (e.element == 0x0010) out->syntax = std::string(dicom_trim_text(bytes + e.value, e.length));
        cursor.position += e.length;
        if (cursor.left() < 8) break;
      }
    }
    out->data_set = cursor.position;
    // Every other syntax, compressed ones included, codes its data set in
    // explicit VR little endian; without one, the first header tells.
    out->explicit_vr = out->syntax.empty() ? vr_letters(bytes, length, out->data_set)
                                           : out->syntax != "1.2.840.10008.1.2";
    out->big_endian = out->syntax == "1.2.840.10008.1.2.2";
    out->deflated = out->syntax == kDeflatedSyntax;
    return DicomLayoutRead::Found;
  }
  const std::uint16_t group = static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
  const bool known =
      group == 0x0002 || group == 0x0008 || group == 0x0010 || group == 0x0018 || group == 0x0020 || group == 0x0028;
  if (!raw_allowed || !known) return refuse(DicomLayoutRead::NotDicom, "not a DICOM file");
  out->explicit_vr = vr_letters(bytes, length, 0);
  return DicomLayoutRead::Found;
}

bool dicom_inflate_data_set(const std::uint8_t* bytes, std::uint64_t length, const DicomLayout& layout,
                            std::vector<std::uint8_t>* out, std::string* sentence, bool* too_large) {
  out->clear();
  *too_large = false;
  const std::uint64_t limit = std::min<std::uint64_t>(import_bytes_left(), std::uint64_t(1) << 30);
  z_stream z{};
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return platform::refuse(sentence, "the deflated DICOM data set cannot be read");
  const std::uint8_t* in = bytes + layout.data_set;
  std::uint64_t in_left = length - layout.data_set;
  std::uint8_t chunk[1 << 16];
  int status = Z_OK;
  try {
    while (status == Z_OK) {
      const uInt take = static_cast<uInt>(std::min<std::uint64_t>(in_left, 1u << 30));
      z.next_in = const_cast<Bytef*>(in);
      z.avail_in = take;
      z.next_out = chunk;
      z.avail_out = sizeof chunk;
      status = inflate(&z, Z_NO_FLUSH);
      in += take - z.avail_in;
      in_left -= take - z.avail_in;
      const std::size_t made = sizeof chunk - z.avail_out;
      if (out->size() + made > limit) {
        inflateEnd(&z);
        out->clear();
        *too_large = true;
        return platform::refuse(sentence, "the deflated DICOM data set is too large to open");
      }
      out->insert(out->end(), chunk, chunk + made);
      if (status == Z_BUF_ERROR && in_left > 0) status = Z_OK;  // the output was full
    }
  } catch (const std::bad_alloc&) {
    status = Z_MEM_ERROR;
  }
  inflateEnd(&z);
  if (status != Z_STREAM_END) {
    out->clear();
    *too_large = status == Z_MEM_ERROR;
    return platform::refuse(sentence, status == Z_MEM_ERROR ? "the deflated DICOM data set is too large to open"
                                                             : "the deflated DICOM data set is damaged");
  }
  return true;
}

bool dicom_walk_data_set(const std::uint8_t* bytes, std::uint64_t length, std::uint64_t start, bool explicit_vr,
                         bool big_endian, std::string* sentence) {
  DicomCursor cursor{bytes, length, start, big_endian};
  Walker walker(sentence);
  return walker.data_set(cursor, explicit_vr, false, -1, true);
}

bool dicom_structure_sound(const std::uint8_t* bytes, std::uint64_t length, bool raw_allowed, DicomLayout* layout,
                           std::string* sentence, bool* malformed) {
  *malformed = false;
  const DicomLayoutRead read = dicom_layout(bytes, length, raw_allowed, layout, sentence);
  if (read != DicomLayoutRead::Found) {
    *malformed = read == DicomLayoutRead::Malformed;
    return false;
  }
  if (!layout->deflated) {
    *malformed = !dicom_walk_data_set(bytes, length, layout->data_set, layout->explicit_vr, layout->big_endian, sentence);
    return !*malformed;
  }
  std::vector<std::uint8_t> data_set;
  bool too_large = false;
  if (!dicom_inflate_data_set(bytes, length, *layout, &data_set, sentence, &too_large)) {
    *malformed = !too_large;
    return false;
  }
  *malformed = !dicom_walk_data_set(data_set.data(), data_set.size(), 0, true, false, sentence);
  return !*malformed;
}

bool dicom_skip_undefined(DicomCursor& cursor, bool explicit_vr, const DicomElement& e) {
  Walker walker(nullptr);
  // A top-level element: its sequences start at depth 0.
  return walker.value(cursor, explicit_vr, e, -1, true);
}

}  // namespace photodoc
