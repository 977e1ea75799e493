/*
 * Gathers EXIF, XMP and IPTC from the bytes of JPEG, PNG, WebP and TIFF files and reshapes them
 * for files being written. read_flat_metadata picks a reader by the leading bytes, and the readers
 * fill one common form: EXIF as a TIFF structure without JPEG's signature, XMP as packet text,
 * IPTC as resource blocks behind their signature. The remaining public functions start from those
 * forms, to place EXIF in a TIFF, merge IPTC into XMP, write PNG's hex profile or adjust EXIF to a
 * new picture. Malformed input raises no error: the part concerned is skipped or its reading ends,
 * and what was found before stays.
 */
#include "raster-formats/encode/flat_metadata.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <utility>
#include <string_view>

#include "platform/byte_order.h"
#include "platform/utf8.h"
#include "raster-engine/paths/path_records.h"

namespace photodoc {

namespace {

// The lengths are given because these literals hold zero bytes: a string_view built from the
// pointer alone would stop at the first one and match too little.
constexpr std::string_view kExifSignature{"Exif\0\0", 6};
constexpr std::string_view kXmpSignature{"http://ns.adobe.com/xap/1.0/\0", 29};
constexpr std::string_view kXmpExtensionSignature{"http://ns.adobe.com/xmp/extension/\0", 35};
constexpr std::string_view kIptcSignature{"Photoshop 3.0\0", 14};
constexpr std::string_view kXmpKeyword{"XML:com.adobe.xmp\0", 18};
constexpr std::string_view kIptcKeyword{"Raw profile type iptc\0", 22};

bool starts_with(std::span<const std::uint8_t> data, std::string_view signature) {
  return data.size() >= signature.size() && std::memcmp(data.data(), signature.data(), signature.size()) == 0;
}

// The segments before the first scan; stops at anything that is not a marker.
void read_jpeg(std::span<const std::uint8_t> b, FlatMetadata& out) {
  // Starts after the two-byte start-of-image marker, which read_flat_metadata has already matched.
  std::size_t at = 2;
  while (at + 4 <= b.size()) {
    if (b[at] != 0xFF) return;
    const std::uint8_t marker = b[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) return;  // start of scan, end of image
    // These markers stand alone, without a length field, so only their two bytes are stepped over.
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      at += 2;
      continue;
    }
    // The length counts its own two bytes but not the marker. A length of 16 means 14 payload
    // bytes, and the next marker lies 18 bytes on.
    const std::size_t length = platform::load_be16(b.data() + at + 2);
    if (length < 2 || b.size() - at - 2 < length) return;
    const std::span<const std::uint8_t> payload = b.subspan(at + 4, length - 2);
    // The first EXIF segment wins. Its signature is dropped, so that the stored bytes begin at the
    // TIFF header, from which EXIF offsets are counted.
    if (marker == 0xE1 && starts_with(payload, kExifSignature) && out.exif.empty()) {
      out.exif.assign(payload.begin() + kExifSignature.size(), payload.end());
    } else if (marker == 0xE1 && starts_with(payload, kXmpSignature) && out.xmp.empty()) {
      out.xmp.assign(payload.begin() + kXmpSignature.size(), payload.end());
    } else if (marker == 0xE1 && starts_with(payload, kXmpExtensionSignature)) {
      // Extended XMP may span several segments: each is kept in file order, with its signature
      // still in front.
      out.xmp_extension.emplace_back(payload.begin(), payload.end());
    } else if (marker == 0xED && starts_with(payload, kIptcSignature) && out.iptc.empty()) {
      // Unlike EXIF and XMP, IPTC keeps its signature: iptc_records and iptc_profile_text return
      // nothing without it.
      out.iptc.assign(payload.begin(), payload.end());
    }
    at += 2 + length;
  }
}

int hex_digit(std::uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "\n<name>\n<spaces><length>\n<hex>": the resource block, given back with
// its signature; a length that the hex does not hold reads as nothing.
void read_iptc_profile(std::span<const std::uint8_t> text, FlatMetadata& out) {
  std::size_t p = 0;
  if (p >= text.size() || text[p++] != '\n') return;
  while (p < text.size() && text[p] != '\n') ++p;
  // Steps over the newline. When there was none, p ends one past the text; the bounds tests below
  // then fail and no digits are found.
  ++p;
  while (p < text.size() && text[p] == ' ') ++p;
  std::size_t length = 0;
  const std::size_t digits = p;
  while (p < text.size() && text[p] >= '0' && text[p] <= '9' && p - digits < 10) length = length * 10 + (text[p++] - '0');
  // Each byte takes two hex digits, so a length above half the text cannot be honest. Together
  // with the ten-digit cap above, this bounds the block before it grows.
  if (p == digits || length == 0 || length > text.size() / 2) return;
  std::vector<std::uint8_t> block(kIptcSignature.begin(), kIptcSignature.end());
  // The first digit of a pair waits here, -1 meaning none. '3' then '8' gives 0x38, and line
  // breaks between the two are skipped.
  int high = -1;
  for (; p < text.size() && block.size() < kIptcSignature.size() + length; ++p) {
    const int d = hex_digit(text[p]);
    if (d < 0) continue;
    if (high < 0) {
      high = d;
    } else {
      block.push_back(static_cast<std::uint8_t>(high << 4 | d));
      high = -1;
    }
  }
  if (block.size() == kIptcSignature.size() + length) out.iptc = std::move(block);
}

void read_png(std::span<const std::uint8_t> b, FlatMetadata& out) {
  // Skips the eight-byte PNG signature. A chunk is length, type, data and checksum, hence 12 bytes
  // besides the data; the checksum is passed over unread.
  std::size_t at = 8;
  while (b.size() - at >= 12) {
    const std::uint32_t length = platform::load_be32(b.data() + at);
    const std::span<const std::uint8_t> type = b.subspan(at + 4, 4);
    // Besides rejecting a cut chunk, this keeps `at` within the file, so the unsigned subtraction
    // in the loop condition cannot wrap.
    if (length > b.size() - at - 12) return;
    const std::span<const std::uint8_t> data = b.subspan(at + 8, length);
    if (starts_with(type, "IEND")) return;
    if (starts_with(type, "eXIf") && out.exif.empty()) {
      out.exif.assign(data.begin(), data.end());
    } else if (starts_with(type, "iTXt") && out.xmp.empty() && starts_with(data, kXmpKeyword)) {
      // Keyword, compression flag and method, then language and translated
      // keyword (each ended by a zero), then the text.
      std::size_t p = kXmpKeyword.size();
      // Only uncompressed text (flag 0) is taken; a compressed packet leaves the XMP empty.
      if (data.size() - p >= 2 && data[p] == 0) {
        p += 2;
        for (int field = 0; field < 2 && p < data.size(); ++field) {
          while (p < data.size() && data[p] != 0) ++p;
          ++p;
        }
        // When a field lacks its closing zero, p stands one past the data and nothing is assigned.
        if (p <= data.size()) out.xmp.assign(data.begin() + static_cast<std::ptrdiff_t>(p), data.end());
      }
    }
    if (starts_with(type, "tEXt") && out.iptc.empty() && starts_with(data, kIptcKeyword)) {
      read_iptc_profile(data.subspan(kIptcKeyword.size()), out);
    }
    at += 12 + static_cast<std::size_t>(length);
  }
}

// RIFF chunks after "WEBP": EXIF (some writers keep JPEG's signature) and XMP.
void read_webp(std::span<const std::uint8_t> b, FlatMetadata& out) {
  std::size_t at = 12;
  // The padding byte of a last odd chunk may be absent, leaving `at` one past the end, so that is
  // tested before subtracting.
  while (at <= b.size() && b.size() - at >= 8) {
    const std::span<const std::uint8_t> type = b.subspan(at, 4);
    const std::uint32_t length = platform::load_u32(b.data() + at + 4, true);
    if (length > b.size() - at - 8) return;
    const std::span<const std::uint8_t> data = b.subspan(at + 8, length);
    if (starts_with(type, "EXIF") && out.exif.empty()) {
      const std::size_t skip = starts_with(data, kExifSignature) ? kExifSignature.size() : 0;
      out.exif.assign(data.begin() + static_cast<std::ptrdiff_t>(skip), data.end());
    } else if (starts_with(type, "XMP ") && out.xmp.empty()) {
      out.xmp.assign(data.begin(), data.end());
    }
    // Chunks are padded to even length, and the pad is not counted in the length: 5 data bytes
    // advance by 8 + 5 + 1 = 14.
    at += 8 + static_cast<std::size_t>(length) + (length & 1);
  }
}

// Rewrites the value of a SHORT or LONG entry with count 1 in place.
void set_entry(std::vector<std::uint8_t>& b, std::size_t entry, bool little, std::uint32_t value) {
  // The caller must have checked that the 12 bytes at `entry` lie in the block. An entry is tag (2
  // bytes), type (2), count (4) and value or offset (4).
  const std::uint16_t type = platform::load_u16(b.data() + entry + 2, little);
  if (platform::load_u32(b.data() + entry + 4, little) != 1) return;
  // A SHORT fills the first two bytes of the four-byte field in either byte order, so the field is
  // cleared before storing. A value above 65535 does not fit and leaves the entry as it was.
  if (type == 3 && value <= 0xFFFF) {
    std::memset(b.data() + entry + 8, 0, 4);
    platform::store_uint(b.data() + entry + 8, value, 2, little);
  } else if (type == 4) {
    platform::store_uint(b.data() + entry + 8, value, 4, little);
  }
}

// Bytes of one value of a TIFF field type; 0 for a type not copied.
std::uint32_t element_size(std::uint16_t type) {
  // The sizes follow TIFF's type numbers: 3 is SHORT, 4 LONG, 5 RATIONAL (two LONGs), 13 a
  // directory offset.
  switch (type) {
    case 1: case 2: case 6: case 7: return 1;
    case 3: case 8: return 2;
    case 4: case 9: case 11: case 13: return 4;
    case 5: case 10: case 12: return 8;
    default: return 0;
  }
}

// The value of a SHORT or LONG entry with count 1, or 0.
std::uint32_t entry_offset(std::span<const std::uint8_t> b, std::size_t entry, bool little) {
  const std::uint16_t type = platform::load_u16(b.data() + entry + 2, little);
  if (platform::load_u32(b.data() + entry + 4, little) != 1) return 0;
  if (type == 3) return platform::load_u16(b.data() + entry + 8, little);
  // Type 13 is an offset to a directory, stored like a LONG, so it serves as a pointer too.
  return type == 4 || type == 13 ? platform::load_u32(b.data() + entry + 8, little) : 0;
}

// The entry of `tag` in the first directory of a TIFF structure, or 0.
std::size_t first_directory_entry(std::span<const std::uint8_t> b, bool little, std::uint16_t tag) {
  // Reads the header without a size check: tiff_order must have accepted the bytes first.
  const std::uint32_t ifd = platform::load_u32(b.data() + 4, little);
  // A directory cannot start inside the eight-byte header. An entry found is therefore at 10 or
  // later, which leaves 0 free to mean "not found".
  if (ifd < 8 || ifd > b.size() || b.size() - ifd < 2) return 0;
  const std::uint32_t count = platform::load_u16(b.data() + ifd, little);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t entry = std::size_t(ifd) + 2 + std::size_t(i) * 12;
    if (entry > b.size() || b.size() - entry < 12) return 0;
    if (platform::load_u16(b.data() + entry, little) == tag) return entry;
  }
  return 0;
}

bool tiff_order(std::span<const std::uint8_t> b, bool* little) {
  // Eight bytes cover the order mark, the number 42 and the first directory's offset. `little` is
  // written only when the header matches.
  if (b.size() < 8) return false;
  if (b[0] == 'I' && b[1] == 'I' && b[2] == 42 && b[3] == 0) return *little = true, true;
  if (b[0] == 'M' && b[1] == 'M' && b[2] == 0 && b[3] == 42) return *little = false, true;
  return false;
}

constexpr std::uint16_t kInteroperabilityTag = 0xA005;

// The EXIF directory at `ifd` of `b` rebuilt to sit at `base` in a file of
// `little_out` byte order: entries, then their values, every sample turned.
// The interoperability directory the EXIF one points at is rebuilt after
// its values (`nested` is that directory, which points at none). Other
// pointers and unknown types are left out, being offsets this copy cannot keep.
std::vector<std::uint8_t> relocate_exif_ifd(std::span<const std::uint8_t> b, bool little, std::uint32_t ifd,
                                            bool little_out, std::uint64_t base, bool nested = false) {
  if (ifd > b.size() || b.size() - ifd < 2) return {};
  const std::uint32_t count = platform::load_u16(b.data() + ifd, little);
  // One entry to be copied. `value` points into the source bytes, so nothing is duplicated until
  // the output is laid out.
  struct Entry {
    std::uint16_t tag, type;
    std::uint32_t count;
    std::span<const std::uint8_t> value;
    std::uint32_t directory = 0;  // the interoperability directory's offset in `b`
  };
  std::vector<Entry> kept;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t entry = std::size_t(ifd) + 2 + std::size_t(i) * 12;
    // A directory cut short keeps the entries read so far.
    if (entry > b.size() || b.size() - entry < 12) break;
    const std::uint16_t tag = platform::load_u16(b.data() + entry, little);
    const std::uint16_t type = platform::load_u16(b.data() + entry + 2, little);
    const std::uint32_t n = platform::load_u32(b.data() + entry + 4, little);
    const std::uint32_t size = element_size(type);
    if (tag == kInteroperabilityTag) {
      // A nested call treats the pointer as 0 and drops it, so the recursion goes one level deep
      // even when directories point at each other.
      const std::uint32_t at = nested ? 0 : entry_offset(b, entry, little);
      // Its size does not depend on where it goes: an empty one is left out here.
      if (at >= 8 && at != ifd && !relocate_exif_ifd(b, little, at, little_out, 0, true).empty())
        kept.push_back({tag, 4, 1, {}, at});
      continue;
    }
    // Dividing the file size, rather than multiplying n, rejects huge counts before the byte total
    // is computed.
    if (size == 0 || type == 13 || n == 0 || n > b.size() / size) continue;
    const std::size_t bytes = std::size_t(n) * size;
    std::size_t at = entry + 8;
    // Values of up to four bytes sit in the entry itself; longer ones are at the offset it holds.
    if (bytes > 4) {
      at = platform::load_u32(b.data() + entry + 8, little);
      if (at > b.size() || b.size() - at < bytes) continue;
    }
    kept.push_back({tag, type, n, b.subspan(at, bytes)});
  }
  if (kept.empty()) return {};
  std::vector<std::uint8_t> out;
  platform::append_uint(&out, kept.size(), 2, little_out);
  std::vector<std::uint8_t> values;
  // Values follow the two-byte count, the entries and the four-byte next-directory link. With base
  // 100 and 3 entries they start at 100 + 2 + 36 + 4 = 142. This holds only because `kept` is
  // final by now.
  const std::uint64_t values_at = base + 2 + 12 * kept.size() + 4;
  // Appends a value in the output byte order. A RATIONAL is turned as two separate four-byte
  // halves, since turning its eight bytes together would swap numerator and denominator. One-byte
  // types pass through unchanged.
  const auto turned = [&](const Entry& e, std::vector<std::uint8_t>& to) {
    const std::uint32_t size = element_size(e.type);
    const std::uint32_t part = e.type == 5 || e.type == 10 ? 4 : size;
    for (std::size_t k = 0; k + part <= e.value.size(); k += part) {
      std::uint64_t v = 0;
      for (std::uint32_t j = 0; j < part; ++j) {
        // Takes bytes most significant first: little-endian 2C 01 is read as 01 then 2C, giving
        // 0x012C, or 300.
        const std::uint8_t byte = e.value[k + (little ? part - 1 - j : j)];
        v = v << 8 | byte;
      }
      platform::append_uint(&to, v, static_cast<int>(part), little_out);
    }
  };
  for (const Entry& e : kept) {
    if (e.directory != 0) {
      // The offset is taken before the directory is appended, and it also serves as the base for
      // the offsets inside that directory.
      const std::uint64_t at = values_at + values.size();
      const std::vector<std::uint8_t> directory = relocate_exif_ifd(b, little, e.directory, little_out, at, true);
      values.insert(values.end(), directory.begin(), directory.end());
      // Padding to even keeps the next value at an even distance from the start of the values, as
      // TIFF wants word-aligned offsets.
      if (values.size() & 1) values.push_back(0);
      platform::append_uint(&out, e.tag, 2, little_out);
      platform::append_uint(&out, 4, 2, little_out);
      platform::append_uint(&out, 1, 4, little_out);
      platform::append_uint(&out, at, 4, little_out);
      continue;
    }
    platform::append_uint(&out, e.tag, 2, little_out);
    platform::append_uint(&out, e.type, 2, little_out);
    platform::append_uint(&out, e.count, 4, little_out);
    if (e.value.size() <= 4) {
      std::vector<std::uint8_t> inline_value;
      turned(e, inline_value);
      // A short value is left-justified: its bytes come first and zeros fill the rest of the
      // field.
      inline_value.resize(4, 0);
      out.insert(out.end(), inline_value.begin(), inline_value.end());
    } else {
      platform::append_uint(&out, values_at + values.size(), 4, little_out);
      turned(e, values);
      if (values.size() & 1) values.push_back(0);
    }
  }
  // A zero link: no directory follows this one.
  platform::append_uint(&out, 0, 4, little_out);
  out.insert(out.end(), values.begin(), values.end());
  return out;
}

// The picture's texts in a TIFF structure's first directory, by tag.
constexpr std::uint16_t kPictureTexts[] = {270, 271, 272, 315, 33432};

// The tags are visited in the ascending order of the table, and read_tiff writes its entries in
// the order returned here. TIFF requires sorted entries, so a new tag must go in its numerical
// place.
std::vector<std::pair<std::uint16_t, std::string>> picture_texts(std::span<const std::uint8_t> b, bool little) {
  std::vector<std::pair<std::uint16_t, std::string>> texts;
  for (const std::uint16_t tag : kPictureTexts) {
    const std::size_t entry = first_directory_entry(b, little, tag);
    // Type 2 is ASCII; an entry of another type is ignored.
    if (entry == 0 || platform::load_u16(b.data() + entry + 2, little) != 2) continue;
    const std::uint32_t n = platform::load_u32(b.data() + entry + 4, little);
    std::size_t at = entry + 8;
    if (n > 4) at = platform::load_u32(b.data() + entry + 8, little);
    if (n == 0 || at > b.size() || b.size() - at < n) continue;
    std::string text(reinterpret_cast<const char*>(b.data() + at), n);
    // The count includes the closing zero and may cover several strings; only the first is kept,
    // and an empty one is dropped.
    text = text.substr(0, text.find('\0'));
    if (!text.empty()) texts.emplace_back(tag, std::move(text));
  }
  return texts;
}

constexpr std::uint16_t kIptcResource = 0x0404;
constexpr std::uint16_t kIptcTag = 33723;

// The data of resource `wanted` among "8BIM" resources: id, a Pascal name
// padded to even, a size, the data padded to even.
std::span<const std::uint8_t> photoshop_resource(std::span<const std::uint8_t> b, std::uint16_t wanted) {
  std::size_t at = 0;
  // Twelve bytes are the smallest resource: signature 4, id 2, empty name 2, size 4.
  while (at <= b.size() && b.size() - at >= 12 && std::memcmp(b.data() + at, "8BIM", 4) == 0) {
    const std::uint16_t id = platform::load_be16(b.data() + at + 4);
    // The name field is a length byte plus the name, rounded up to even. A length of 0 takes 2
    // bytes, 3 takes 4 and 4 takes 6.
    std::size_t p = at + 6 + ((std::size_t(b[at + 6]) + 2) & ~std::size_t(1));
    if (p > b.size() || b.size() - p < 4) return {};
    const std::uint32_t size = platform::load_be32(b.data() + p);
    p += 4;
    if (size > b.size() - p) return {};
    if (id == wanted) return b.subspan(p, size);
    at = p + size + (size & 1);
  }
  return {};
}

// A "Photoshop 3.0" payload holding IPTC-IIM records as its one resource.
std::vector<std::uint8_t> iptc_payload(std::span<const std::uint8_t> records) {
  std::vector<std::uint8_t> out(kIptcSignature.begin(), kIptcSignature.end());
  // The two closing zeros are the empty name with its padding. The size after them is big-endian
  // and leaves out the pad byte added at the end.
  const std::uint8_t head[] = {'8', 'B', 'I', 'M', kIptcResource >> 8, kIptcResource & 0xFF, 0, 0};
  out.insert(out.end(), head, head + sizeof head);
  platform::append_uint(&out, records.size(), 4, false);
  out.insert(out.end(), records.begin(), records.end());
  if (records.size() & 1) out.push_back(0);
  return out;
}

// A TIFF file's picture texts and EXIF directory, as a block of their own,
// and its XMP packet.
// Its IPTC tag becomes the payload JPEG keeps.
void read_tiff(std::span<const std::uint8_t> b, FlatMetadata& out) {
  bool little = false;
  // Files of unknown kinds also arrive here and leave with nothing read.
  if (!tiff_order(b, &little)) return;
  const auto texts = picture_texts(b, little);
  const std::size_t exif_entry = first_directory_entry(b, little, 0x8769);
  const std::uint32_t exif_ifd = exif_entry ? entry_offset(b, exif_entry, little) : 0;
  // The planned number of entries. It fixes where the values go, before it is known whether the
  // EXIF directory yields anything.
  const std::size_t entries = texts.size() + (exif_ifd ? 1 : 0);
  if (entries > 0) {
    // Header, a first directory of the texts and the EXIF pointer, their
    // values, then the EXIF directory.
    std::vector<std::uint8_t> block;
    const std::uint8_t order[2] = {std::uint8_t(little ? 'I' : 'M'), std::uint8_t(little ? 'I' : 'M')};
    block.insert(block.end(), order, order + 2);
    platform::append_uint(&block, 42, 2, little);
    platform::append_uint(&block, 8, 4, little);
    std::vector<std::uint8_t> values;
    const std::uint64_t values_at = 8 + 2 + 12 * entries + 4;
    std::uint64_t exif_at = values_at;
    // Predicts where the text values will end, since the EXIF directory needs its final place
    // before it is rebuilt. The rounding must match the padding in the loop below: 5 characters
    // and a zero take 6 bytes, 6 and a zero take 8. Texts of up to 3 characters are stored in the
    // entry and add nothing.
    for (const auto& [tag, text] : texts) exif_at += (text.size() + 1 > 4 ? (text.size() + 2) & ~std::size_t(1) : 0);
    std::vector<std::uint8_t> exif = exif_ifd ? relocate_exif_ifd(b, little, exif_ifd, little, exif_at) : std::vector<std::uint8_t>{};
    // Counts the entries really written, which may be one fewer than planned.
    platform::append_uint(&block, texts.size() + (exif.empty() ? 0 : 1), 2, little);
    for (const auto& [tag, text] : texts) {
      platform::append_uint(&block, tag, 2, little);
      platform::append_uint(&block, 2, 2, little);
      platform::append_uint(&block, text.size() + 1, 4, little);
      if (text.size() + 1 <= 4) {
        std::uint8_t inline_value[4] = {};
        std::memcpy(inline_value, text.data(), text.size());
        block.insert(block.end(), inline_value, inline_value + 4);
      } else {
        platform::append_uint(&block, values_at + values.size(), 4, little);
        values.insert(values.end(), text.begin(), text.end());
        values.push_back(0);
        if (values.size() & 1) values.push_back(0);
      }
    }
    if (!exif.empty()) {
      platform::append_uint(&block, 0x8769, 2, little);
      platform::append_uint(&block, 4, 2, little);
      platform::append_uint(&block, 1, 4, little);
      // The EXIF tag is above the text tags in number, so writing it last keeps the directory
      // sorted.
      platform::append_uint(&block, exif_at, 4, little);
    } else if (exif_ifd) {
      // One entry fewer than planned: the values stay where they were counted.
      block.insert(block.end(), 12, 0);
    }
    platform::append_uint(&block, 0, 4, little);
    block.insert(block.end(), values.begin(), values.end());
    block.insert(block.end(), exif.begin(), exif.end());
    // When neither texts nor EXIF survived, the block would be an empty shell and is not stored.
    if (!texts.empty() || !exif.empty()) out.exif = std::move(block);
  }
  if (const std::size_t entry = first_directory_entry(b, little, kIptcTag)) {
    const std::uint16_t type = platform::load_u16(b.data() + entry + 2, little);
    const std::uint32_t n = platform::load_u32(b.data() + entry + 4, little);
    // The sum is done in 64 bits because a count of LONGs times four can exceed 32. Up to four
    // bytes would sit in the entry itself and not behind an offset, so only longer runs are taken.
    const std::uint64_t bytes = std::uint64_t(n) * (type == 4 ? 4 : 1);
    if ((type == 1 || type == 7 || type == 4) && bytes > 4 && bytes <= b.size()) {
      // Its LONGs are byte runs, never turned: the file's order is the records'.
      const std::uint32_t at = platform::load_u32(b.data() + entry + 8, little);
      if (at <= b.size() && b.size() - at >= bytes) out.iptc = iptc_payload(b.subspan(at, bytes));
    }
  }
  // Tag 700 holds the XMP packet, as bytes or undefined data.
  if (const std::size_t entry = first_directory_entry(b, little, 700)) {
    const std::uint16_t type = platform::load_u16(b.data() + entry + 2, little);
    const std::uint32_t n = platform::load_u32(b.data() + entry + 4, little);
    if ((type == 1 || type == 7) && n > 4) {
      const std::uint32_t at = platform::load_u32(b.data() + entry + 8, little);
      if (at <= b.size() && b.size() - at >= n) out.xmp.assign(b.begin() + at, b.begin() + at + n);
    }
  }
}

}  // namespace

// Follows the EXIF pointer in the block's first directory and rebuilds the target for another
// file. `base` must be the very offset at which the caller places the result, because the value
// offsets inside are counted from the start of that file. Empty when the block has no TIFF header
// or no EXIF pointer.
std::vector<std::uint8_t> exif_directory_for_tiff(std::span<const std::uint8_t> exif, bool little_out,
                                                  std::uint64_t base) {
  bool little = false;
  if (!tiff_order(exif, &little)) return {};
  const std::size_t entry = first_directory_entry(exif, little, 0x8769);
  if (entry == 0) return {};
  return relocate_exif_ifd(exif, little, entry_offset(exif, entry, little), little_out, base);
}

// Unwraps the IPTC records from their resource, the reverse of iptc_payload. The result is a copy,
// empty when the signature or the resource is absent.
std::vector<std::uint8_t> iptc_records(std::span<const std::uint8_t> iptc) {
  if (!starts_with(iptc, kIptcSignature)) return {};
  const std::span<const std::uint8_t> records = photoshop_resource(iptc.subspan(kIptcSignature.size()), kIptcResource);
  return {records.begin(), records.end()};
}

namespace {

// Maps one IPTC dataset to the XMP property that carries it.
struct IptcProperty {
  std::uint8_t dataset;  // of record 2
  std::string_view name;
  char form;  // 'a' language alternative, 's' ordered list, 'b' bag, 't' text
};

// The order here is the order of the properties written. A prefix used in a name must also be
// declared in the rdf:Description that xmp_with_iptc builds, or the XML would not be
// namespace-valid.
constexpr IptcProperty kIptcProperties[] = {
    {5, "dc:title", 'a'},
    {120, "dc:description", 'a'},
    {116, "dc:rights", 'a'},
    {80, "dc:creator", 's'},
    {25, "dc:subject", 'b'},
    {105, "photoshop:Headline", 't'},
    {110, "photoshop:Credit", 't'},
    {115, "photoshop:Source", 't'},
    {85, "photoshop:AuthorsPosition", 't'},
    {122, "photoshop:CaptionWriter", 't'},
    {40, "photoshop:Instructions", 't'},
    {103, "photoshop:TransmissionReference", 't'},
    {90, "photoshop:City", 't'},
    {95, "photoshop:State", 't'},
    {101, "photoshop:Country", 't'},
    {92, "Iptc4xmpCore:Location", 't'},
    {100, "Iptc4xmpCore:CountryCode", 't'},
};

// A record's text as XML character data: UTF-8 as declared or as found,
// else Latin-1; control characters become spaces.
std::string iptc_text(std::span<const std::uint8_t> data, bool utf8) {
  const std::string_view raw(reinterpret_cast<const char*>(data.data()), data.size());
  std::string text;
  if (utf8 || platform::is_valid_utf8(raw)) {
    text = platform::valid_utf8(raw);
  } else {
    // Latin-1 byte values equal their Unicode code points, so each byte is appended as one: 0xE9
    // becomes C3 A9.
    for (const std::uint8_t c : data) platform::append_utf8(text, c);
  }
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t') c = ' ';
  // Escaping comes last, so that callers can put the text between tags as it is.
  return photodoc::xml_escape(text);
}

// A text search rather than an XML parse, covering both elements and attributes. The characters on
// either side must delimit the name: "photoshop:City" is not found in "<photoshop:CityCode>", nor
// in a closing tag, where a slash comes before it.
bool has_property(std::string_view xmp, std::string_view name) {
  for (std::size_t at = xmp.find(name); at != std::string_view::npos; at = xmp.find(name, at + 1)) {
    const std::size_t end = at + name.size();
    const bool whole = end < xmp.size() && (xmp[end] == '>' || xmp[end] == '=' || xmp[end] == ' ' || xmp[end] == '/');
    if (whole && at > 0 && (xmp[at - 1] == '<' || xmp[at - 1] == ' ' || xmp[at - 1] == '\n' || xmp[at - 1] == '\t'))
      return true;
  }
  return false;
}

}  // namespace

// Adds IPTC values to an XMP packet as properties it does not have yet; a property already present
// keeps its XMP value.
std::string xmp_with_iptc(const std::string& xmp, std::span<const std::uint8_t> iptc) {
  const std::vector<std::uint8_t> records = iptc_records(iptc);
  // One list per row of kIptcProperties, by the same index.
  std::vector<std::vector<std::string>> values(std::size(kIptcProperties));
  bool utf8 = false;
  // A record is the byte 0x1C, record number, dataset number, a two-byte big-endian size and the
  // data. `at` never passes the end, so the subtraction cannot wrap, and empty records skip the
  // loop.
  for (std::size_t at = 0; records.size() - at >= 5 && records[at] == 0x1C;) {
    const std::uint8_t record = records[at + 1], dataset = records[at + 2];
    const std::size_t size = platform::load_be16(records.data() + at + 3);
    if (size & 0x8000 || records.size() - at - 5 < size) break;  // extended lengths carry no text
    const std::span<const std::uint8_t> data(records.data() + at + 5, size);
    // ESC % G declares UTF-8. It affects only the datasets that come after it, which is why the
    // flag is kept across turns of the loop.
    if (record == 1 && dataset == 90) utf8 = size == 3 && data[0] == 0x1B && data[1] == '%' && data[2] == 'G';
    for (std::size_t i = 0; record == 2 && i < std::size(kIptcProperties); ++i) {
      // Repeated datasets gather in file order. Lists and bags write them all, so two keywords
      // give two rdf:li items, while texts and language alternatives use the first.
      if (kIptcProperties[i].dataset == dataset && size > 0) values[i].push_back(iptc_text(data, utf8));
    }
    at += 5 + size;
  }
  std::string properties;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const IptcProperty& p = kIptcProperties[i];
    if (values[i].empty() || has_property(xmp, p.name)) continue;
    const std::string name(p.name);
    if (p.form == 't') {
      properties += "<" + name + ">" + values[i].front() + "</" + name + ">";
      continue;
    }
    const char* list = p.form == 'a' ? "rdf:Alt" : p.form == 's' ? "rdf:Seq" : "rdf:Bag";
    properties += "<" + name + "><" + list + ">";
    if (p.form == 'a') {
      properties += "<rdf:li xml:lang=\"x-default\">" + values[i].front() + "</rdf:li>";
    } else {
      for (const std::string& v : values[i]) properties += "<rdf:li>" + v + "</rdf:li>";
    }
    properties += "</" + std::string(list) + "></" + name + ">";
  }
  if (properties.empty()) return xmp;
  // The properties get an rdf:Description of their own that declares its prefixes, so nothing
  // depends on which ones the existing packet declares.
  const std::string description =
      "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
      "xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\" "
      "xmlns:Iptc4xmpCore=\"http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/\">" +
      properties + "</rdf:Description>";
  if (xmp.empty()) {
    return "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
           "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">" +
           description + "</rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
  }
  // Inserts before the last closing RDF tag. A packet without that exact tag is returned
  // unchanged, since there is no known place for the addition.
  const std::size_t end = xmp.rfind("</rdf:RDF>");
  if (end == std::string::npos) return xmp;
  std::string out = xmp;
  out.insert(end, description);
  return out;
}

std::vector<std::pair<std::uint16_t, std::string>> exif_picture_texts(std::span<const std::uint8_t> exif) {
  bool little = false;
  if (!tiff_order(exif, &little)) return {};
  return picture_texts(exif, little);
}

// Goes by content, not by file name. The length tests also assure the PNG and WebP readers of the
// 8 and 12 header bytes they skip. What matches no signature is tried as TIFF, and gives an empty
// result if that fails too.
FlatMetadata read_flat_metadata(std::span<const std::uint8_t> bytes) {
  FlatMetadata out;
  if (bytes.size() >= 4 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
    read_jpeg(bytes, out);
  } else if (bytes.size() >= 8 && std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8) == 0) {
    read_png(bytes, out);
  } else if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
             std::memcmp(bytes.data() + 8, "WEBP", 4) == 0) {
    read_webp(bytes, out);
  } else {
    read_tiff(bytes, out);
  }
  return out;
}

// Writes the text that read_iptc_profile reads back, with the keyword and its closing zero in
// front. The signature is not encoded, and the length counts only the bytes after it.
std::vector<std::uint8_t> iptc_profile_text(std::span<const std::uint8_t> iptc) {
  if (!starts_with(iptc, kIptcSignature)) return {};
  const std::span<const std::uint8_t> block = iptc.subspan(kIptcSignature.size());
  std::vector<std::uint8_t> text(kIptcKeyword.begin(), kIptcKeyword.end());
  char number[24];
  const char* number_end = std::to_chars(number, number + sizeof number, block.size()).ptr;
  const std::size_t digits = static_cast<std::size_t>(number_end - number);
  // Right-justifies the length in eight columns: 150 becomes five spaces and "150". The min keeps
  // the subtraction from wrapping when there are more than eight digits.
  const std::string head = "\niptc\n" + std::string(8 - std::min<std::size_t>(8, digits), ' ') +
                           std::string(number, digits);
  text.insert(text.end(), head.begin(), head.end());
  constexpr char kDigits[] = "0123456789abcdef";
  for (std::size_t i = 0; i < block.size(); ++i) {
    // Breaks the hex after every 36 bytes, or 72 digits: 40 bytes give a line of 72 digits and one
    // of 8.
    if (i % 36 == 0) text.push_back('\n');
    text.push_back(static_cast<std::uint8_t>(kDigits[block[i] >> 4]));
    text.push_back(static_cast<std::uint8_t>(kDigits[block[i] & 15]));
  }
  text.push_back('\n');
  return text;
}

// Edits the block in place without changing its size, so the offsets in it stay valid. Entries are
// only rewritten where they exist; none are added.
void refresh_exif(std::vector<std::uint8_t>& b, std::int32_t width, std::int32_t height) {
  if (b.size() < 8) return;
  bool little;
  if (b[0] == 'I' && b[1] == 'I') {
    little = true;
  } else if (b[0] == 'M' && b[1] == 'M') {
    little = false;
  } else {
    return;
  }
  // IFD0, then the EXIF IFD it points at; each visited once.
  std::uint32_t ifd = platform::load_u32(b.data() + 4, little);
  std::uint32_t exif_ifd = 0;
  for (int pass = 0; pass < 2 && ifd != 0; ++pass) {
    // A directory out of bounds ends the work, with earlier changes kept.
    if (ifd > b.size() || b.size() - ifd < 2) return;
    const std::uint32_t count = platform::load_u16(b.data() + ifd, little);
    std::uint32_t next = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::size_t entry = std::size_t(ifd) + 2 + std::size_t(i) * 12;
      if (entry > b.size() || b.size() - entry < 12) return;
      const std::uint16_t tag = platform::load_u16(b.data() + entry, little);
      // Orientation 1 means the rows are shown as stored, with no turn or mirroring.
      if (pass == 0 && tag == 0x0112) set_entry(b, entry, little, 1);
      if (pass == 0 && tag == 0x8769) next = platform::load_u32(b.data() + entry + 8, little);
      // These two tags are the pixel width and height, which belong to the EXIF directory and so
      // are looked for only in the second pass.
      if (pass == 1 && tag == 0xA002) set_entry(b, entry, little, static_cast<std::uint32_t>(width));
      if (pass == 1 && tag == 0xA003) set_entry(b, entry, little, static_cast<std::uint32_t>(height));
    }
    if (pass == 0) {
      exif_ifd = next;
      // The thumbnail (IFD1) shows the old picture: unlinked, so no reader finds it.
      const std::size_t link = std::size_t(ifd) + 2 + std::size_t(count) * 12;
      // The link to the next directory follows the last entry. Zeroing it ends the chain at the
      // first directory, though the thumbnail's bytes remain in the block.
      if (link <= b.size() && b.size() - link >= 4) platform::store_uint(b.data() + link, 0, 4, little);
    }
    ifd = pass == 0 ? exif_ifd : 0;
    // An EXIF pointer that leads back to the first directory would have it visited twice, so the
    // work stops here.
    if (ifd == std::uint32_t(platform::load_u32(b.data() + 4, little))) return;
  }
}

}  // namespace photodoc
