#include "raw/decode/camera_metadata.h"

// exiv2 0.27's headers still name std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <mutex>

#include "platform/mapped_file.h"
#include "raw/decode/raw_decoder.h"

namespace korvi::raw {

std::string camera_file_xmp(const std::string& path) {
  static std::once_flag once;
  std::call_once(once, [] {
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    Exiv2::XmpParser::initialize();
  });
  try {
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path);
    if (!image.get()) return {};
    image->readMetadata();
    std::string packet = image->xmpPacket();
    if (packet.empty() && !image->xmpData().empty()) Exiv2::XmpParser::encode(packet, image->xmpData());
    return packet;
  } catch (...) {
    return {};
  }
}

int camera_file_orientation(const std::string& path) {
  platform::MappedFile file;
  if (!file.open(path) || file.size() == 0) return 1;
  RawDecoder decoder;
  if (!decoder.open(file.data(), file.size())) return 1;
  const int code = decoder.shot_data().orientation;
  return code >= 1 && code <= 8 ? code : 1;
}

}  // namespace korvi::raw
