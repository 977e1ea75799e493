#include "raster-formats/tiff/tiff_layout.h"

#include <algorithm>

#include "raster-engine/document/divuz_document.h"
#include "raster-formats/tiff/tiff_tags.h"

namespace phototiff {

namespace {

double resolution(const TiffIfd& ifd, std::uint16_t tag) {
  const double value = get_real(ifd, tag, 0);
  const std::uint32_t unit = get_uint(ifd, kTagResolutionUnit, 2);
  if (!(value > 0) || unit == 1) return 72;
  return unit == 3 ? value * 2.54 : value;
}

void refuse(TiffLayout& layout, const std::string& why) {
  if (layout.refusal.empty()) layout.refusal = why;
}

std::string number(std::uint32_t v) { return std::to_string(v); }

}  // namespace

void read_tiff_layout(const TiffIfd& ifd, TiffLayout& l) {
  l.width = get_uint(ifd, kTagImageWidth, 0);
  l.height = get_uint(ifd, kTagImageLength, 0);
  l.samples_per_pixel = static_cast<std::uint16_t>(get_uint(ifd, kTagSamplesPerPixel, 1));
  l.compression = static_cast<std::uint16_t>(get_uint(ifd, kTagCompression, 1));
  l.photometric = static_cast<std::uint16_t>(get_uint(ifd, kTagPhotometric, 65535));
  l.planar = static_cast<std::uint16_t>(get_uint(ifd, kTagPlanarConfiguration, 1));
  l.predictor = static_cast<std::uint16_t>(get_uint(ifd, kTagPredictor, 1));
  l.fill_order = static_cast<std::uint16_t>(get_uint(ifd, kTagFillOrder, 1));
  l.orientation = static_cast<std::uint16_t>(get_uint(ifd, kTagOrientation, 1));
  if (l.orientation < 1 || l.orientation > 8) l.orientation = 1;
  l.rows_per_strip = get_uint(ifd, kTagRowsPerStrip, 4294967295u);
  if (l.rows_per_strip == 0) l.rows_per_strip = 4294967295u;
  l.strip_offsets = get_uints(ifd, kTagStripOffsets);
  l.strip_byte_counts = get_uints(ifd, kTagStripByteCounts);
  l.extra_samples = get_uints(ifd, kTagExtraSamples);
  l.color_map = get_uints(ifd, kTagColorMap);
  l.tiled = find_entry(ifd, kTagTileWidth) || find_entry(ifd, kTagTileOffsets);
  l.x_resolution = resolution(ifd, kTagXResolution);
  l.y_resolution = resolution(ifd, kTagYResolution);

  if (l.width == 0 || l.height == 0) {
    refuse(l, "zero image size");
    return;
  }
  if (l.tiled) refuse(l, "tiled TIFF");
  switch (l.compression) {
    case kCompressionNone:
    case kCompressionLzw:
    case kCompressionDeflate:
    case kCompressionPackBits:
    case kCompressionOldDeflate: break;
    case 2:
    case 3:
    case 4: refuse(l, "compression " + number(l.compression) + " (CCITT fax)"); break;
    case 7: refuse(l, "compression 7 (JPEG)"); break;
    default: refuse(l, "compression " + number(l.compression)); break;
  }
  const std::vector<std::uint32_t> formats = get_uints(ifd, kTagSampleFormat);
  if (!formats.empty() && formats[0] != 1) {
    refuse(l, "SampleFormat " + number(formats[0]) + " (not unsigned integer)");
  }
  if (l.samples_per_pixel == 0) refuse(l, "SamplesPerPixel 0");

  const std::vector<std::uint32_t> bits = get_uints(ifd, kTagBitsPerSample);
  const auto all_are = [&](std::uint32_t v) {
    return !bits.empty() && std::all_of(bits.begin(), bits.end(), [v](std::uint32_t b) { return b == v; });
  };
  if (all_are(8)) {
    l.bits = 8;
  } else if (all_are(16)) {
    l.bits = 16;
  } else if (l.samples_per_pixel == 1 && (l.photometric == 0 || l.photometric == 1) &&
             (bits.empty() || bits[0] == 1)) {
    l.bilevel = true;
    l.bits = 1;
    if (l.predictor != 1) refuse(l, "predictor on 1-bit data");
  } else {
    refuse(l, number(bits.empty() ? 1 : bits[0]) + "-bit samples");
  }
  if (l.predictor != 1 && l.predictor != 2) refuse(l, "predictor " + number(l.predictor));
  if (l.planar != 1 && l.planar != 2) refuse(l, "PlanarConfiguration " + number(l.planar));
  if (l.fill_order != 1 && l.fill_order != 2) {
    refuse(l, "FillOrder " + number(l.fill_order));
  } else if (l.fill_order == 2 && !l.bilevel) {
    refuse(l, "FillOrder 2 on multi-bit samples");
  }
  switch (l.photometric) {
    case 0:
    case 1:
      l.mode = l.bilevel ? photodoc::Mode::Bitmap : photodoc::Mode::Grayscale;
      l.colour_samples = 1;
      break;
    case 2:
      l.mode = photodoc::Mode::RGB;
      l.colour_samples = 3;
      break;
    case 3:
      l.mode = photodoc::Mode::Indexed;
      l.colour_samples = 1;
      if (l.color_map.size() < 768) refuse(l, "palette image without a 256-entry ColorMap");
      break;
    case 5:
      l.mode = photodoc::Mode::CMYK;
      l.colour_samples = 4;
      break;
    case 6: refuse(l, "photometric 6 (YCbCr)"); break;
    case 8:
    case 9:
      l.mode = photodoc::Mode::Lab;
      l.colour_samples = 3;
      break;
    default: refuse(l, "photometric " + number(l.photometric)); break;
  }
  if (l.bits == 16 && l.photometric == 3) refuse(l, "16-bit palette image");
  if (l.samples_per_pixel < l.colour_samples) refuse(l, "fewer samples than the photometric interpretation needs");
  if (l.strip_offsets.empty()) refuse(l, "no StripOffsets");
  if (l.width > static_cast<std::uint32_t>(photodoc::kMaxDocumentWidth) ||
      l.height > static_cast<std::uint32_t>(photodoc::kMaxDocumentHeight)) {
    refuse(l, "image larger than the 30720 × 32767 plane limit");
  }
}

TiffProbe probe_tiff_bytes(const std::uint8_t* data, std::uint64_t size) {
  TiffProbe probe;
  TiffBytes view{data, size};
  TiffIfd ifd;
  if (!check_tiff_header(view, &probe.error) || !read_ifd(view, view.first_ifd, ifd, &probe.error)) return probe;
  probe.ok = true;
  probe.big_endian = view.big_endian;
  TiffLayout layout;
  read_tiff_layout(ifd, layout);
  probe.has_layers = find_entry(ifd, kTagPhotoshopLayers) != nullptr;
  probe.has_private_block = find_entry(ifd, kTagPrivateBlock) != nullptr;
  probe.has_image_resources = find_entry(ifd, kTagPhotoshopResources) != nullptr;
  probe.more_directories = ifd.next_ifd != 0;
  probe.tiled = layout.tiled;
  probe.width = layout.width;
  probe.height = layout.height;
  probe.bits_per_sample = static_cast<std::uint16_t>(get_uint(ifd, kTagBitsPerSample, 1));
  probe.samples_per_pixel = layout.samples_per_pixel;
  probe.compression = layout.compression;
  probe.photometric = layout.photometric;
  probe.planar = layout.planar;
  probe.dpi = layout.x_resolution;
  probe.natively_readable = layout.refusal.empty();
  probe.refusal = layout.refusal;
  return probe;
}

TiffProbe probe_tiff_file(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  TiffProbe probe;
  if (!slurp(path, bytes, &probe.error)) return probe;
  return probe_tiff_bytes(bytes.data(), bytes.size());
}

}  // namespace phototiff
