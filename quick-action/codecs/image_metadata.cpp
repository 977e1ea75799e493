/*
 * Carries metadata from a source file to its converted copy in two steps. destination_metadata
 * loads the source's Exif, IPTC and XMP into exiv2's containers, removes what no longer fits and
 * serialises the rest into plain byte blocks. embed_metadata parses those blocks again and lets
 * exiv2 write them into an encoded file in memory. Because the blocks are plain bytes, a writer
 * such as the HEIF one can also store them without exiv2. Standard exceptions end in these two
 * functions, as empty metadata in the first and as false with a sentence in the second.
 */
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

// What a TIFF's first directory says about how its own pixels are stored;
// exiv2 lists it as Exif, but the written file describes its own.
constexpr const char* kStorageExif[] = {
    "Exif.Image.NewSubfileType",   "Exif.Image.SubfileType",       "Exif.Image.ImageWidth",
    "Exif.Image.ImageLength",      "Exif.Image.BitsPerSample",     "Exif.Image.Compression",
    "Exif.Image.PhotometricInterpretation", "Exif.Image.FillOrder", "Exif.Image.StripOffsets",
    "Exif.Image.SamplesPerPixel",  "Exif.Image.RowsPerStrip",      "Exif.Image.StripByteCounts",
    "Exif.Image.PlanarConfiguration", "Exif.Image.Predictor",      "Exif.Image.ColorMap",
    "Exif.Image.TileWidth",        "Exif.Image.TileLength",        "Exif.Image.TileOffsets",
    "Exif.Image.TileByteCounts",   "Exif.Image.SubIFDs",           "Exif.Image.ExtraSamples",
    "Exif.Image.SampleFormat",     "Exif.Image.PageNumber",        "Exif.Image.InkSet",
    "Exif.Image.WhitePoint",       "Exif.Image.PrimaryChromaticities", "Exif.Image.TransferFunction",
};

// Tags every writer records by itself: Exif holding nothing else is not
// worth rewriting a file for.
bool only_self_recorded(const Exiv2::ExifData& exif) {
  // Empty Exif passes the loop and gives true, so a block emptied by the removals is not encoded
  // either.
  for (const Exiv2::Exifdatum& d : exif) {
    const std::string key = d.key();
    const bool resolution = key == "Exif.Image.XResolution" || key == "Exif.Image.YResolution" ||
                            key == "Exif.Image.ResolutionUnit";
    // Orientation 1 is the normal position and says nothing new; any other value, such as 6, makes
    // the block worth keeping.
    const bool upright = key == "Exif.Image.Orientation" && d.toLong() == 1;
    if (!resolution && !upright) return false;
  }
  return true;
}

void prepare_exiv2() {
  static std::once_flag once;
  // These settings are global to exiv2. call_once also makes a second thread wait until the XMP
  // parser is ready.
  std::call_once(once, [] {
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    Exiv2::XmpParser::initialize();
    Exiv2::enableBMFF(true);
  });
}

template <typename Data, typename Key>
void erase_key(Data& data, const char* name) {
  // Erasing invalidates the iterator, so the key is looked up afresh each time. The loop also
  // removes a key that occurs more than once.
  auto it = data.findKey(Key(name));
  while (it != data.end()) {
    data.erase(it);
    it = data.findKey(Key(name));
  }
}

}  // namespace

CarriedMetadata destination_metadata(const std::filesystem::path& file, bool upright,
                                     std::span<const std::uint8_t> found_exif, const std::string& found_xmp) {
  CarriedMetadata out;
  try {
    prepare_exiv2();
    Exiv2::ExifData exif;
    Exiv2::IptcData iptc;
    Exiv2::XmpData xmp;
    try {
      auto image = Exiv2::ImageFactory::open(file.string());
      if (image.get()) {
        image->readMetadata();
        exif = image->exifData();
        iptc = image->iptcData();
        xmp = image->xmpData();
      }
    } catch (const std::exception&) {
      // A container exiv2 does not know: what the reader found still counts.
    }
    // Eight bytes are the length of a TIFF header, so anything shorter cannot be an Exif block.
    // Exif and XMP fall back separately: a file may give one through exiv2 and the other through
    // the reader.
    if (exif.empty() && found_exif.size() >= 8) {
      Exiv2::ExifParser::decode(exif, found_exif.data(), static_cast<std::uint32_t>(found_exif.size()));
    }
    if (xmp.empty() && !found_xmp.empty()) Exiv2::XmpParser::decode(xmp, found_xmp);
    if (!exif.empty()) {
      Exiv2::ExifThumb(exif).erase();
      for (const char* key : kStaleExif) erase_key<Exiv2::ExifData, Exiv2::ExifKey>(exif, key);
      for (const char* key : kStorageExif) erase_key<Exiv2::ExifData, Exiv2::ExifKey>(exif, key);
      // The tag is looked up first because exif[...] would add it to files that never had one. The
      // value is a uint16_t because Orientation is a 16-bit tag.
      if (upright && exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation")) != exif.end()) {
        exif["Exif.Image.Orientation"] = std::uint16_t(1);
      }
      // Tested after the removals and the orientation change, since both affect the answer. With
      // `upright`, a source holding only a resolution and Orientation 6 now has Orientation 1 and
      // yields no Exif.
      if (!only_self_recorded(exif)) {
        Exiv2::Blob blob;
        Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
        out.exif.assign(blob.begin(), blob.end());
      }
    }
    if (!iptc.empty()) {
      const Exiv2::DataBuf buf = Exiv2::IptcParser::encode(iptc);
      out.iptc.assign(buf.pData_, buf.pData_ + buf.size_);
    }
    if (!xmp.empty()) {
      for (const char* key : kStaleXmp) erase_key<Exiv2::XmpData, Exiv2::XmpKey>(xmp, key);
      if (upright && xmp.findKey(Exiv2::XmpKey("Xmp.tiff.Orientation")) != xmp.end()) {
        xmp["Xmp.tiff.Orientation"] = "1";
      }
      // The removals may have emptied the XMP, so it is tested again. A failed encoding is cleared
      // so that no partial packet is carried over.
      if (!xmp.empty() && Exiv2::XmpParser::encode(out.xmp, xmp, Exiv2::XmpParser::useCompactFormat) != 0) {
        out.xmp.clear();
      }
    }
  } catch (const std::exception&) {
    // Blocks already filled in `out` are dropped too: the result is either complete or empty.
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
    // Loads what the encoder already put into the file, so that the kinds not replaced below are
    // written back instead of lost.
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
    // exiv2 holds its own copy; ours goes before it writes another.
    std::vector<std::uint8_t> original;
    // Swapping moves the buffer without changing its address, so the bytes stay in place while
    // exiv2 writes and can be handed back if it throws.
    original.swap(*encoded);
    try {
      image->writeMetadata();
    } catch (...) {
      original.swap(*encoded);
      throw;
    }
    // Swapping with a temporary really releases the memory, which clear() would not, before the
    // result is copied below. From here on a failure leaves `encoded` empty.
    std::vector<std::uint8_t>().swap(original);
    Exiv2::BasicIo& io = image->io();
    const long size = io.size();
    const Exiv2::byte* bytes = size > 0 ? io.mmap(false) : nullptr;
    if (!bytes) {
      if (err) *err = "the metadata could not be written.";
      return false;
    }
    // `bytes` points into exiv2's own storage, so the copy has to be made before munmap.
    encoded->assign(bytes, bytes + size);
    io.munmap();
  } catch (const std::exception& e) {
    if (err) *err = std::string("the metadata could not be written: ") + e.what();
    return false;
  }
  return true;
}

}  // namespace quickaction
