/*
 * Sorts the first directory of a TIFF into a document mode, sample width and number of colour
 * samples, or records why its samples cannot be taken as stored. tiff_layout fills in the other
 * fields even when it finds such a reason, so callers must test whether conversion is empty. The
 * probes run the same function on the directory libtiff opened, so their answer matches the choice
 * the reader makes between stored samples and the system decoder.
 */
#include "raster-formats/tiff/tiff_layout.h"

#include "platform/atomic_file.h"
#include "raster-decode/image_properties.h"
#include "raster-formats/tiff/tiff_tags.h"

namespace phototiff {

namespace {

std::string number(std::uint32_t v) { return std::to_string(v); }

}  // namespace

TiffLayout tiff_layout(const photodoc::TiffDirectory& d) {
  TiffLayout l;
  l.width = d.width;
  l.height = d.height;
  l.samples_per_pixel = d.samples_per_pixel;
  l.photometric = d.photometric;
  l.planar = d.planar;
  l.orientation = d.orientation;
  l.extra_samples = d.extra_samples;
  l.bits = d.bits_per_sample;
  l.x_resolution = d.x_dpi > 0 ? d.x_dpi : 72;
  l.y_resolution = d.y_dpi > 0 ? d.y_dpi : 72;
  // Keeps only the first reason, so the order of the checks picks the message: a 32-bit RGB file
  // with SampleFormat 3 reports the format, not the width.
  const auto convert = [&](const std::string& why) {
    if (l.conversion.empty()) l.conversion = why;
  };
  if (d.sample_format != 1) convert("SampleFormat " + number(d.sample_format) + " (not unsigned integer)");
  const bool bytes = l.bits == 8 || l.bits == 16;
  // Widths under 8 bits pass only with one sample per pixel: 4-bit gray is read, 4-bit gray with
  // an extra sample is converted.
  const bool packed = l.bits == 1 || l.bits == 2 || l.bits == 4;
  if (!bytes && !(packed && l.samples_per_pixel == 1)) convert(number(d.bits_per_sample) + "-bit samples");
  switch (l.photometric) {
    case 0:
    case 1:
      l.bilevel = l.bits == 1;
      l.mode = l.bilevel ? photodoc::Mode::Bitmap : photodoc::Mode::Grayscale;
      l.colour_samples = 1;
      break;
    case 2:
      l.mode = photodoc::Mode::RGB;
      l.colour_samples = 3;
      // Adds a reason only for packed files of one sample, which the check above let through;
      // other unsupported widths already have theirs.
      if (!bytes) convert(number(d.bits_per_sample) + "-bit RGB samples");
      break;
    case 3:
      l.mode = photodoc::Mode::Indexed;
      l.colour_samples = 1;
      // A 16-bit index can name 65536 colours, while the reader fills a table of 256.
      if (l.bits == 16) convert("16-bit palette image");
      break;
    case 5:
      l.mode = photodoc::Mode::CMYK;
      l.colour_samples = 4;
      if (d.inkset != 1) convert("InkSet " + number(d.inkset) + " (not CMYK)");
      if (!bytes) convert(number(d.bits_per_sample) + "-bit CMYK samples");
      break;
    case 8:
    case 9:
      l.mode = photodoc::Mode::Lab;
      l.colour_samples = 3;
      if (!bytes) convert(number(d.bits_per_sample) + "-bit Lab samples");
      break;
    case 6: convert("photometric 6 (YCbCr)"); break;
    default: convert("photometric " + number(l.photometric)); break;
  }
  // RGB with 2 samples stops here, since 2 < 3. The reader indexes arrays of samples_per_pixel
  // entries by colour sample and relies on this.
  if (l.samples_per_pixel < l.colour_samples) convert("fewer samples than the photometric interpretation needs");
  return l;
}

TiffProbe probe_tiff_bytes(const std::uint8_t* data, std::uint64_t size) {
  TiffProbe probe;
  std::unique_ptr<photodoc::TiffFile> file =
      photodoc::TiffFile::open({data, static_cast<std::size_t>(size)}, &probe.error);
  if (!file) return probe;
  const photodoc::TiffDirectory& d = file->directory();
  const TiffLayout layout = tiff_layout(d);
  std::vector<std::uint8_t> ignored;
  // A file whose samples need conversion is ok too; only natively_readable tells the two apart.
  probe.ok = true;
  probe.big_endian = d.big_endian;
  probe.big_tiff = d.big_tiff;
  probe.has_layers = file->tag_bytes(kTagPhotoshopLayers, &ignored);
  probe.has_private_block = file->tag_bytes(kTagPrivateBlock, &ignored);
  probe.has_image_resources = file->tag_bytes(kTagPhotoshopResources, &ignored);
  probe.more_directories = d.more_directories;
  probe.tiled = d.tiled;
  probe.width = d.width;
  probe.height = d.height;
  probe.bits_per_sample = d.bits_per_sample;
  probe.samples_per_pixel = d.samples_per_pixel;
  probe.compression = d.compression;
  probe.photometric = d.photometric;
  probe.planar = d.planar;
  probe.dpi = photodoc::usable_resolution(layout.x_resolution) ? layout.x_resolution : 72;
  probe.natively_readable = layout.conversion.empty();
  probe.refusal = layout.conversion;
  return probe;
}

// Loads the whole file into memory first. The probe holds only values and strings of its own, so
// the bytes can go on return.
TiffProbe probe_tiff_file(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  TiffProbe probe;
  if (!platform::read_file(path, &bytes)) {
    probe.error = "cannot open '" + path + "'";
    return probe;
  }
  return probe_tiff_bytes(bytes.data(), bytes.size());
}

}  // namespace phototiff
