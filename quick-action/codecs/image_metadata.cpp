#include "quick-action/codecs/image_metadata.h"

// exiv2 0.27's headers still name std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <mutex>

namespace quickaction {

namespace {

// Claims about the old pixels' colours or layout that a converted image no
// longer matches.
constexpr const char* kStaleXmp[] = {
    "Xmp.exif.ColorSpace",         "Xmp.photoshop.ICCProfile",   "Xmp.photoshop.ColorMode",
    "Xmp.tiff.PhotometricInterpretation", "Xmp.tiff.BitsPerSample", "Xmp.tiff.SamplesPerPixel",
};
constexpr const char* kStaleExif[] = {
    "Exif.Photo.ColorSpace",
    "Exif.Image.InterColorProfile",
};

void prepare_exiv2() {
  static std::once_flag once;
  std::call_once(once, [] {
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    Exiv2::XmpParser::initialize();
    Exiv2::enableBMFF(true);
  });
}

template <typename Data, typename Key>
void erase_key(Data& data, const char* name) {
  auto it = data.findKey(Key(name));
  while (it != data.end()) {
    data.erase(it);
    it = data.findKey(Key(name));
  }
}

}  // namespace

CarriedMetadata destination_metadata(std::span<const std::uint8_t> file, bool upright) {
  CarriedMetadata out;
  try {
    prepare_exiv2();
    auto image = Exiv2::ImageFactory::open(file.data(), static_cast<long>(file.size()));
    if (!image.get()) return out;
    image->readMetadata();
    Exiv2::ExifData exif = image->exifData();
    if (!exif.empty()) {
      Exiv2::ExifThumb(exif).erase();
      for (const char* key : kStaleExif) erase_key<Exiv2::ExifData, Exiv2::ExifKey>(exif, key);
      if (upright && exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation")) != exif.end()) {
        exif["Exif.Image.Orientation"] = std::uint16_t(1);
      }
      Exiv2::Blob blob;
      Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
      out.exif.assign(blob.begin(), blob.end());
    }
    const Exiv2::IptcData& iptc = image->iptcData();
    if (!iptc.empty()) {
      const Exiv2::DataBuf buf = Exiv2::IptcParser::encode(iptc);
      out.iptc.assign(buf.pData_, buf.pData_ + buf.size_);
    }
    Exiv2::XmpData xmp = image->xmpData();
    if (!xmp.empty()) {
      for (const char* key : kStaleXmp) erase_key<Exiv2::XmpData, Exiv2::XmpKey>(xmp, key);
      if (upright && xmp.findKey(Exiv2::XmpKey("Xmp.tiff.Orientation")) != xmp.end()) {
        xmp["Xmp.tiff.Orientation"] = "1";
      }
      if (!xmp.empty() && Exiv2::XmpParser::encode(out.xmp, xmp, Exiv2::XmpParser::useCompactFormat) != 0) {
        out.xmp.clear();
      }
    }
  } catch (const std::exception&) {
    return CarriedMetadata{};
  }
  return out;
}

bool embed_metadata(std::vector<std::uint8_t>* encoded, const CarriedMetadata& metadata, std::string* err) {
  if (metadata.empty()) return true;
  try {
    prepare_exiv2();
    auto image = Exiv2::ImageFactory::open(encoded->data(), static_cast<long>(encoded->size()));
    if (!image.get()) return true;
    image->readMetadata();
    if (!metadata.exif.empty()) {
      Exiv2::ExifData exif;
      Exiv2::ExifParser::decode(exif, metadata.exif.data(), static_cast<std::uint32_t>(metadata.exif.size()));
      image->setExifData(exif);
    }
    if (!metadata.iptc.empty()) {
      Exiv2::IptcData iptc;
      Exiv2::IptcParser::decode(iptc, metadata.iptc.data(), static_cast<std::uint32_t>(metadata.iptc.size()));
      image->setIptcData(iptc);
    }
    if (!metadata.xmp.empty()) image->setXmpPacket(metadata.xmp);
    image->writeMetadata();
    Exiv2::BasicIo& io = image->io();
    io.seek(0, Exiv2::BasicIo::beg);
    const long size = io.size();
    if (size <= 0) {
      if (err) *err = "the metadata could not be written.";
      return false;
    }
    const Exiv2::DataBuf data = io.read(size);
    if (data.size_ != size) {
      if (err) *err = "the metadata could not be written.";
      return false;
    }
    encoded->assign(data.pData_, data.pData_ + data.size_);
  } catch (const std::exception& e) {
    if (err) *err = std::string("the metadata could not be written: ") + e.what();
    return false;
  }
  return true;
}

}  // namespace quickaction
