/*
 * Encodes a flat image as a JPEG file with libjpeg, one scanline at a time. An image with its
 * samples in memory is a single band; otherwise its `rows` function fills two buffers in turn, so
 * that a pool task makes one band while the other is encoded. Metadata and the ICC profile go in
 * ahead of the scanlines. Library errors jump back into encode_jpeg, and the bytes are copied to
 * the caller only after the file is finished.
 */
#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string_view>
#include <vector>

#include <jpeglib.h>

#include "platform/worker_pool.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-formats/encode/flat_encoders.h"
#include "raster-formats/encode/flat_samples.h"

namespace photodoc {

namespace {

// `pub` has to stay first: jpeg_fail casts the library's error pointer back to this struct.
struct JpegError {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// libjpeg requires that error_exit does not return. The message is formatted before the jump,
// while `cinfo` is still intact.
[[noreturn]] void jpeg_fail(j_common_ptr cinfo) {
  auto* error = reinterpret_cast<JpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, error->message);
  std::longjmp(error->jump, 1);
}

void jpeg_silence(j_common_ptr, int) {}

// Rows a band of a banded image: a whole number of 4:2:0 MCU rows.
constexpr std::int32_t kBandRows = 128;

// The largest payload of one marker segment.
constexpr std::size_t kSegmentBytes = 65533;

// The signature counts towards the limit: the 29 bytes of the XMP one leave 65,504 for the packet.
void write_segment(j_compress_ptr cinfo, int marker, std::string_view signature, const std::uint8_t* data,
                   std::size_t size) {
  if (signature.size() + size > kSegmentBytes) return;  // what no segment holds is left out
  std::vector<JOCTET> payload(signature.begin(), signature.end());
  payload.insert(payload.end(), data, data + size);
  jpeg_write_marker(cinfo, marker, payload.data(), static_cast<unsigned>(payload.size()));
}

// EXIF first after the JFIF header, as readers look for it there.
void write_metadata(j_compress_ptr cinfo, const FlatMetadata& metadata) {
  if (!metadata.exif.empty()) {
    // The explicit length keeps the two zero bytes, at which a view of the literal alone would
    // end.
    write_segment(cinfo, JPEG_APP0 + 1, std::string_view("Exif\0\0", 6), metadata.exif.data(), metadata.exif.size());
  }
  if (!metadata.xmp.empty()) {
    write_segment(cinfo, JPEG_APP0 + 1, std::string_view("http://ns.adobe.com/xap/1.0/\0", 29),
                  reinterpret_cast<const std::uint8_t*>(metadata.xmp.data()), metadata.xmp.size());
  }
  for (const std::vector<std::uint8_t>& segment : metadata.xmp_extension) {
    write_segment(cinfo, JPEG_APP0 + 1, {}, segment.data(), segment.size());
  }
  if (!metadata.iptc.empty()) write_segment(cinfo, JPEG_APP0 + 13, {}, metadata.iptc.data(), metadata.iptc.size());
}

}  // namespace

bool encode_jpeg(const FlatImage& image, double quality, std::vector<std::uint8_t>* out, std::string* error) {
  if (!out) return refuse(error, "no output buffer");
  if (!flat_image_valid(image)) return refuse(error, "The image has no pixels to encode.");
  if (image.width > JPEG_MAX_DIMENSION || image.height > JPEG_MAX_DIMENSION) {
    return refuse(error, "JPEG files hold at most 65,500 pixels a side.");
  }
  const int components = image.gray() ? 1 : 3;
  std::vector<JSAMPLE> row;
  try {
    row.resize(static_cast<std::size_t>(image.width) * components);
  } catch (const std::bad_alloc&) {
    return refuse(error, "There is not enough memory to encode the JPEG file.");
  }
  // Banded images: the next band is made on the pool while this one encodes.
  const std::int32_t band_rows = image.samples ? image.height : std::min<std::int32_t>(image.height, kBandRows);
  std::vector<std::uint8_t> band[2];
  bool fetched[2] = {true, true};
  platform::PoolTask next;
  // The task refers to local variables, so no exit may leave one running. `slot` and `first` are
  // copied because the loop changes its own before the task is done.
  auto fetch = [&](int slot, std::int32_t first) {
    return platform::PoolTask([&, slot, first] {
      fetched[slot] = image.rows(first, std::min(band_rows, image.height - first), band[slot].data());
    });
  };
  jpeg_compress_struct cinfo{};
  JpegError jerr{};
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  cinfo.err = jpeg_std_error(&jerr.pub);
  jerr.pub.error_exit = jpeg_fail;
  jerr.pub.emit_message = jpeg_silence;
  if (setjmp(jerr.jump)) {
    if (next.valid()) next.wait();
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return refuse(error, std::string("The JPEG encoder failed: ") + jerr.message + ".");
  }
  const int q = std::clamp(static_cast<int>(quality * 100.0 + 0.5), 1, 100);
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(image.width);
  cinfo.image_height = static_cast<JDIMENSION>(image.height);
  cinfo.input_components = components;
  cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, q, TRUE);
  // From quality 90 every component is sampled in full; below it libjpeg's default halves the
  // chroma in both directions. Quality 0.894 gives 89 and stays below.
  if (components == 3 && q >= 90) {
    for (int c = 0; c < 3; ++c) cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
  }
  // A resolution that is not positive is written as 72; unit 1 means dots per inch.
  const double dpi = image.resolution > 0 ? image.resolution : 72;
  cinfo.density_unit = 1;
  cinfo.X_density = cinfo.Y_density = static_cast<UINT16>(std::clamp(dpi + 0.5, 1.0, 65535.0));
  jpeg_start_compress(&cinfo, TRUE);
  // libjpeg accepts markers only between the start of compression and the first scanline.
  if (image.metadata) write_metadata(&cinfo, *image.metadata);
  if (image.icc && !image.icc->empty()) {
    jpeg_write_icc_profile(&cinfo, image.icc->data(), static_cast<unsigned>(image.icc->size()));
  }
  const std::uint32_t channels = image.channels;
  // 8-bit rows of exactly the JPEG's components go in as they are.
  const bool direct = image.bits == 8 && channels == static_cast<std::uint32_t>(components);
  if (!image.samples) {
    try {
      const std::uint64_t band_bytes = image.row_bytes() * static_cast<std::uint64_t>(band_rows);
      band[0].resize(band_bytes);
      band[1].resize(band_bytes);
    } catch (const std::bad_alloc&) {
      jpeg_destroy_compress(&cinfo);
      std::free(buffer);
      return refuse(error, "There is not enough memory to encode the JPEG file.");
    }
    // The first band has to be under way before the loop, which begins by waiting for it.
    next = fetch(0, 0);
  }
  int slot = 0;
  bool made = true;
  for (std::int32_t first = 0; made && first < image.height; first += band_rows, slot ^= 1) {
    const void* samples = image.samples;
    if (!samples) {
      next.wait();
      made = fetched[slot];
      // Started in the other buffer before this one is encoded. With 300 rows the bands begin at
      // 0, 128 and 256; the last has 44 rows and starts no further task.
      if (first + band_rows < image.height) next = fetch(slot ^ 1, first + band_rows);
      samples = band[slot].data();
    }
    // The copy points at the band, so sample indices count from the band's first row and not the
    // image's.
    FlatImage view = image;
    view.samples = samples;
    const std::int32_t count = std::min(band_rows, image.height - first);
    for (std::int32_t y = 0; made && y < count; ++y) {
      const std::uint64_t base = static_cast<std::uint64_t>(y) * image.width * channels;
      JSAMPROW rows[1] = {row.data()};
      if (direct) {
        rows[0] = const_cast<JSAMPROW>(static_cast<const std::uint8_t*>(samples) + base);
      } else {
        for (std::int32_t x = 0; x < image.width; ++x) {
          for (int c = 0; c < components; ++c) {
            row[static_cast<std::size_t>(x) * components + c] = flat_sample8(view, base + x * channels + c);
          }
        }
      }
      jpeg_write_scanlines(&cinfo, rows, 1);
    }
  }
  // After a failed band the next one may still be running and writing to these locals.
  if (next.valid()) next.wait();
  if (!made) {
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return refuse(error, "The pixels could not be made for the JPEG file.");
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  try {
    // libjpeg sets `buffer` and `size` to their final values when compression finishes; the memory
    // comes from malloc and is the caller's to free.
    out->assign(buffer, buffer + size);
  } catch (const std::bad_alloc&) {
    std::free(buffer);
    return refuse(error, "There is not enough memory to encode the JPEG file.");
  }
  std::free(buffer);
  return true;
}

}  // namespace photodoc
