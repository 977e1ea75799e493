/*
 * Encodes one flat RGB or RGBA image as a big-endian TIFF held in memory. Pixels are cut into
 * strips of 64 rows, byte-swapped where needed, optionally compressed in parallel, and appended to
 * a builder that returns each strip's offset. The directory tags follow, since they need those
 * offsets and the stored sizes. The output is assigned only at the end, so a refusal leaves it as
 * it was.
 */
#include "raster-formats/tiff/flat_tiff_encoder.h"

#include <algorithm>
#include <bit>
#include <utility>
#include <vector>

#include "platform/set_error.h"
#include "platform/worker_pool.h"
#include "raster-formats/compression/lzw.h"
#include "raster-formats/tiff/tiff_builder.h"
#include "raster-formats/tiff/tiff_tags.h"
#include "raster-formats/tiff/tiff_writer.h"

namespace phototiff {

bool encode_flat_tiff(const photodoc::FlatImage& image, Bytes& out, std::string* error) {
  return encode_flat_tiff(image, FlatTiffOptions{}, out, error);
}

bool encode_flat_tiff(const photodoc::FlatImage& image, const FlatTiffOptions& options, Bytes& out,
                      std::string* error) {
  if ((image.bits != 8 && image.bits != 16) || (image.channels != 3 && image.channels != 4) ||
      image.samples == nullptr || image.width < 1 || image.height < 1)
    return platform::refuse(error, "TIFF: only 8-bit or 16-bit RGB or RGBA pixels can be written");
  const std::uint64_t row_bytes = image.row_bytes();
  // Strip offsets are 32 bits. The limit lies 256 MiB below 4 GiB, which leaves room for the
  // directory, the profile and strips that grow under LZW.
  if (row_bytes * static_cast<std::uint64_t>(image.height) > 0xF0000000ull)
    return platform::refuse(error, "TIFF: the image is too large for one file");
  constexpr std::int32_t kRowsPerStrip = 64;
  TiffBuilder builder;
  builder.reserve(row_bytes * static_cast<std::uint64_t>(image.height) + 4096 + (image.icc ? image.icc->size() : 0));
  std::vector<std::uint32_t> offsets, counts;
  const auto* samples = static_cast<const std::uint8_t*>(image.samples);
  // Rounds up, so 130 rows make 3 strips of 64, 64 and 2 rows.
  const int strips = static_cast<int>((image.height + kRowsPerStrip - 1) / kRowsPerStrip);
  // The file is big-endian; 16-bit samples are in machine order.
  const bool swap = image.bits == 16 && std::endian::native != std::endian::big;
  // Returns a pointer either into the image or into the caller's swapped buffer, so the result
  // holds only until the next call with that buffer. Rows must lie exactly row_bytes apart.
  const auto strip_bytes = [&](int index, std::vector<std::uint8_t>& swapped) {
    const std::int32_t row = index * kRowsPerStrip;
    const std::int32_t rows = std::min(kRowsPerStrip, image.height - row);
    const std::uint64_t length = row_bytes * static_cast<std::uint64_t>(rows);
    const std::uint8_t* strip = samples + row_bytes * static_cast<std::uint64_t>(row);
    if (swap) {
      swapped.assign(strip, strip + length);
      for (std::size_t i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
      strip = swapped.data();
    }
    return std::pair<const std::uint8_t*, std::uint64_t>(strip, length);
  };
  if (options.lzw) {
    // Sized beforehand so that each worker fills its own elements without a lock. Appending
    // happens afterwards on one thread, which keeps offsets and counts in strip order.
    std::vector<std::vector<std::uint8_t>> packed(static_cast<std::size_t>(strips));
    platform::parallel_for(0, strips, [&](int first, int last) {
      std::vector<std::uint8_t> swapped;
      for (int k = first; k < last; ++k) {
        const auto [strip, length] = strip_bytes(k, swapped);
        lzw_compress(strip, length, packed[static_cast<std::size_t>(k)]);
      }
    });
    for (const std::vector<std::uint8_t>& strip : packed) {
      // Each strip has at least one row, so an empty result can only mean that compression failed.
      if (strip.empty()) return platform::refuse(error, "TIFF: a strip could not be compressed");
      offsets.push_back(builder.append_payload(strip.data(), strip.size()));
      counts.push_back(static_cast<std::uint32_t>(strip.size()));
    }
  } else {
    std::vector<std::uint8_t> swapped;
    for (int k = 0; k < strips; ++k) {
      const auto [strip, length] = strip_bytes(k, swapped);
      offsets.push_back(builder.append_payload(strip, length));
      counts.push_back(static_cast<std::uint32_t>(length));
    }
  }
  // Tags are added in ascending number, the order a TIFF directory must have.
  builder.add_long(kTagImageWidth, static_cast<std::uint32_t>(image.width));
  builder.add_long(kTagImageLength, static_cast<std::uint32_t>(image.height));
  // This tag needs one value per channel, so RGBA at 8 bits stores 8, 8, 8, 8.
  builder.add_shorts(kTagBitsPerSample, std::vector<std::uint16_t>(image.channels, static_cast<std::uint16_t>(image.bits)));
  builder.add_short(kTagCompression, options.lzw ? kCompressionLzw : kCompressionNone);
  builder.add_short(kTagPhotometric, 2);
  builder.add_longs(kTagStripOffsets, offsets);
  builder.add_short(kTagSamplesPerPixel, static_cast<std::uint16_t>(image.channels));
  builder.add_long(kTagRowsPerStrip, static_cast<std::uint32_t>(kRowsPerStrip));
  // The sizes as stored, after any compression, not the size of the pixels.
  builder.add_longs(kTagStripByteCounts, counts);
  std::uint32_t numerator = 0, denominator = 1;
  resolution_rational(image.resolution, &numerator, &denominator);
  builder.add_rational(kTagXResolution, numerator, denominator);
  builder.add_rational(kTagYResolution, numerator, denominator);
  builder.add_short(kTagPlanarConfiguration, 1);
  builder.add_short(kTagResolutionUnit, 2);
  // The value 2 marks the fourth channel as unassociated alpha: colours are not multiplied by it.
  if (image.channels == 4) builder.add_short(kTagExtraSamples, 2);
  if (image.icc != nullptr && !image.icc->empty()) builder.add_bytes(kTagIccProfile, *image.icc, kTypeUndefined);
  out = builder.finish();
  return true;
}

}  // namespace phototiff
