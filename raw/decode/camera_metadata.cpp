/*
 * Answers questions about a camera file by three roads: exiv2 for the XMP packet, the raw decoder
 * for orientation and size, and a direct read of header bytes for the aspect. Each call opens the
 * file afresh; only the one-time exiv2 setup is shared between calls. Failures come back as an
 * empty text, orientation 1, false or 0.
 */
#include "raw/decode/camera_metadata.h"

// exiv2 0.27's headers still name std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/mapped_file.h"
#include "raw/decode/raw_decoder.h"

namespace korvi::raw {

std::string camera_file_xmp(const std::string& path) {
  static std::once_flag once;
  // The log level and XMP parser are process-wide, so they are set up once; threads arriving
  // meanwhile wait until that is done.
  std::call_once(once, [] {
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    Exiv2::XmpParser::initialize();
  });
  try {
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
    if (!image.get()) return {};
    image->readMetadata();
    std::string packet = image->xmpPacket();
    // When there are parsed properties but no raw packet, the properties are serialised into one.
    if (packet.empty() && !image->xmpData().empty()) Exiv2::XmpParser::encode(packet, image->xmpData());
    return packet;
  } catch (...) {
    return {};
  }
}

int camera_file_orientation(const std::string& path) {
  // Declared before the decoder and so destroyed after it, because the decoder is handed this
  // file's bytes.
  platform::MappedFile file;
  if (!file.open(path) || file.size() == 0) return 1;
  RawDecoder decoder;
  if (!decoder.open(file.data(), file.size())) return 1;
  const int code = decoder.shot_data().orientation;
  return code >= 1 && code <= 8 ? code : 1;
}

bool camera_file_pixel_size(const std::string& path, int* width, int* height) {
  platform::MappedFile file;
  if (!file.open(path) || file.size() == 0) return false;
  RawDecoder decoder;
  if (!decoder.open(file.data(), file.size()) || decoder.width() < 1 || decoder.height() < 1) return false;
  const int code = decoder.shot_data().orientation;
  // Codes 5 to 8 include a quarter turn: 6000 x 4000 with code 6 is reported as 4000 x 6000.
  const bool turned = code >= 5 && code <= 8;
  *width = turned ? decoder.height() : decoder.width();
  *height = turned ? decoder.width() : decoder.height();
  return true;
}

float camera_file_raf_aspect(const std::string& path) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return 0;
  std::uint8_t head[112];
  if (std::fread(head, 1, sizeof head, file.get()) != sizeof head) return 0;
  if (std::string(reinterpret_cast<const char*>(head), 16) != "FUJIFILMCCD-RAW ") return 0;
  const auto be32 = [](const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]);
  };
  const auto be16 = [](const std::uint8_t* p) { return std::uint32_t(p[0]) << 8 | std::uint32_t(p[1]); };
  const std::uint32_t offset = be32(head + 92), length = be32(head + 96);
  // Limits the length before it sizes the buffer.
  if (offset < 112 || length < 4 || length > 1048576) return 0;
  if (std::fseek(file.get(), long(offset), SEEK_SET) != 0) return 0;
  std::vector<std::uint8_t> dir(length);
  const std::size_t got = std::fread(dir.data(), 1, dir.size(), file.get());
  if (got < 8) return 0;
  const std::uint32_t count = be32(dir.data());
  std::size_t at = 4;
  for (std::uint32_t i = 0; i < count && at + 4 <= got; ++i) {
    const std::uint32_t tag = be16(dir.data() + at), size = be16(dir.data() + at + 2);
    // A short read is accepted, so records are checked against the bytes obtained, not the
    // declared length or count.
    if (at + 4 + size > got) break;
    if (tag == 0x115 && size == 4) {
      const std::uint32_t a = be16(dir.data() + at + 4), b = be16(dir.data() + at + 6);
      if (a == 0 || b == 0) return 0;
      // The second number is the width: 2 and 3 give 1.5.
      const float ratio = float(b) / float(a);
      return ratio >= 0.2f && ratio <= 5.0f ? ratio : 0;
    }
    at += 4 + size;
  }
  return 0;
}

}  // namespace korvi::raw
