#include "raster-formats/encode/flat_metadata.h"

#include <cstring>
#include <string_view>

#include "platform/byte_order.h"

namespace photodoc {

namespace {

constexpr std::string_view kExifSignature{"Exif\0\0", 6};
constexpr std::string_view kXmpSignature{"http://ns.adobe.com/xap/1.0/\0", 29};
constexpr std::string_view kXmpExtensionSignature{"http://ns.adobe.com/xmp/extension/\0", 35};
constexpr std::string_view kIptcSignature{"Photoshop 3.0\0", 14};
constexpr std::string_view kXmpKeyword{"XML:com.adobe.xmp\0", 18};

bool starts_with(std::span<const std::uint8_t> data, std::string_view signature) {
  return data.size() >= signature.size() && std::memcmp(data.data(), signature.data(), signature.size()) == 0;
}

// The segments before the first scan; stops at anything that is not a marker.
void read_jpeg(std::span<const std::uint8_t> b, FlatMetadata& out) {
  std::size_t at = 2;
  while (at + 4 <= b.size()) {
    if (b[at] != 0xFF) return;
    const std::uint8_t marker = b[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) return;  // start of scan, end of image
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      at += 2;
      continue;
    }
    const std::size_t length = platform::load_be16(b.data() + at + 2);
    if (length < 2 || b.size() - at - 2 < length) return;
    const std::span<const std::uint8_t> payload = b.subspan(at + 4, length - 2);
    if (marker == 0xE1 && starts_with(payload, kExifSignature) && out.exif.empty()) {
      out.exif.assign(payload.begin() + kExifSignature.size(), payload.end());
    } else if (marker == 0xE1 && starts_with(payload, kXmpSignature) && out.xmp.empty()) {
      out.xmp.assign(payload.begin() + kXmpSignature.size(), payload.end());
    } else if (marker == 0xE1 && starts_with(payload, kXmpExtensionSignature)) {
      out.xmp_extension.emplace_back(payload.begin(), payload.end());
    } else if (marker == 0xED && starts_with(payload, kIptcSignature) && out.iptc.empty()) {
      out.iptc.assign(payload.begin(), payload.end());
    }
    at += 2 + length;
  }
}

void read_png(std::span<const std::uint8_t> b, FlatMetadata& out) {
  std::size_t at = 8;
  while (b.size() - at >= 12) {
    const std::uint32_t length = platform::load_be32(b.data() + at);
    const std::span<const std::uint8_t> type = b.subspan(at + 4, 4);
    if (length > b.size() - at - 12) return;
    const std::span<const std::uint8_t> data = b.subspan(at + 8, length);
    if (starts_with(type, "IEND")) return;
    if (starts_with(type, "eXIf") && out.exif.empty()) {
      out.exif.assign(data.begin(), data.end());
    } else if (starts_with(type, "iTXt") && out.xmp.empty() && starts_with(data, kXmpKeyword)) {
      // Keyword, compression flag and method, then language and translated
      // keyword (each ended by a zero), then the text.
      std::size_t p = kXmpKeyword.size();
      if (data.size() - p >= 2 && data[p] == 0) {
        p += 2;
        for (int field = 0; field < 2 && p < data.size(); ++field) {
          while (p < data.size() && data[p] != 0) ++p;
          ++p;
        }
        if (p <= data.size()) out.xmp.assign(data.begin() + static_cast<std::ptrdiff_t>(p), data.end());
      }
    }
    at += 12 + static_cast<std::size_t>(length);
  }
}

// Rewrites the value of a SHORT or LONG entry with count 1 in place.
void set_entry(std::vector<std::uint8_t>& b, std::size_t entry, bool little, std::uint32_t value) {
  const std::uint16_t type = platform::load_u16(b.data() + entry + 2, little);
  if (platform::load_u32(b.data() + entry + 4, little) != 1) return;
  if (type == 3 && value <= 0xFFFF) {
    std::memset(b.data() + entry + 8, 0, 4);
    platform::store_uint(b.data() + entry + 8, value, 2, little);
  } else if (type == 4) {
    platform::store_uint(b.data() + entry + 8, value, 4, little);
  }
}

}  // namespace

FlatMetadata read_flat_metadata(std::span<const std::uint8_t> bytes) {
  FlatMetadata out;
  if (bytes.size() >= 4 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
    read_jpeg(bytes, out);
  } else if (bytes.size() >= 8 && std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8) == 0) {
    read_png(bytes, out);
  }
  return out;
}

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
    if (ifd > b.size() || b.size() - ifd < 2) return;
    const std::uint32_t count = platform::load_u16(b.data() + ifd, little);
    std::uint32_t next = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::size_t entry = std::size_t(ifd) + 2 + std::size_t(i) * 12;
      if (entry > b.size() || b.size() - entry < 12) return;
      const std::uint16_t tag = platform::load_u16(b.data() + entry, little);
      if (pass == 0 && tag == 0x0112) set_entry(b, entry, little, 1);
      if (pass == 0 && tag == 0x8769) next = platform::load_u32(b.data() + entry + 8, little);
      if (pass == 1 && tag == 0xA002) set_entry(b, entry, little, static_cast<std::uint32_t>(width));
      if (pass == 1 && tag == 0xA003) set_entry(b, entry, little, static_cast<std::uint32_t>(height));
    }
    if (pass == 0) {
      exif_ifd = next;
      // The thumbnail (IFD1) shows the old picture: unlinked, so no reader finds it.
      const std::size_t link = std::size_t(ifd) + 2 + std::size_t(count) * 12;
      if (link <= b.size() && b.size() - link >= 4) platform::store_uint(b.data() + link, 0, 4, little);
    }
    ifd = pass == 0 ? exif_ifd : 0;
    if (ifd == std::uint32_t(platform::load_u32(b.data() + 4, little))) return;
  }
}

}  // namespace photodoc
