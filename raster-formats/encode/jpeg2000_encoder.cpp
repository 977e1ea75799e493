/*
 * Encodes a flat image as an 8-bit JP2 file with OpenJPEG. encode_jpeg2000 first makes a lossless
 * file and, for a quality below 1, derives a target size from its length and encodes again at the
 * matching compression ratio. Each encode_at call builds a fresh picture, codec and stream;
 * OpenJPEG writes through three callbacks into a MemoryStream, which behaves like a seekable file.
 * The caller's vector changes only on success.
 */
#include <openjpeg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "raster-engine/compositor/set_error.h"
#include "raster-formats/encode/flat_encoders.h"
#include "raster-formats/encode/flat_samples.h"

namespace photodoc {

namespace {

// The file as OpenJPEG writes it: it seeks back to patch box lengths.
struct MemoryStream {
  std::vector<std::uint8_t> bytes;
  // The write position, which can lie before the end of `bytes` or past it.
  std::size_t at = 0;
  bool failed = false;
};

OPJ_SIZE_T write_memory(void* buffer, OPJ_SIZE_T count, void* user) {
  auto* s = static_cast<MemoryStream*>(user);
  try {
    // Grows only when the write passes the end: 4 bytes at position 40 of 1000 replace what is
    // there, while after a skip past the end the gap is filled with zeros.
    if (s->at + count > s->bytes.size()) s->bytes.resize(s->at + count);
  } catch (const std::bad_alloc&) {
    // Recorded apart from the library's own result, so that encode_at can name memory as the
    // cause.
    s->failed = true;
    return static_cast<OPJ_SIZE_T>(-1);
  }
  std::memcpy(s->bytes.data() + s->at, buffer, count);
  s->at += count;
  return count;
}

OPJ_OFF_T skip_memory(OPJ_OFF_T count, void* user) {
  auto* s = static_cast<MemoryStream*>(user);
  // Moving back past the start is refused; moving beyond the end is allowed and changes only the
  // position.
  if (count < 0 && static_cast<std::size_t>(-count) > s->at) return -1;
  s->at = static_cast<std::size_t>(static_cast<OPJ_OFF_T>(s->at) + count);
  return count;
}

OPJ_BOOL seek_memory(OPJ_OFF_T offset, void* user) {
  if (offset < 0) return OPJ_FALSE;
  static_cast<MemoryStream*>(user)->at = static_cast<std::size_t>(offset);
  return OPJ_TRUE;
}

// Keeps the latest message without its final newlines and full stops, as encode_at adds its own
// full stop.
void note_error(const char* message, void* user) {
  std::string& last = *static_cast<std::string*>(user);
  last = message ? message : "";
  while (!last.empty() && (last.back() == '\n' || last.back() == '.')) last.pop_back();
}

void quiet(const char*, void*) {}

struct CodecDeleter {
  void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct ImageDeleter {
  void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};
struct StreamDeleter {
  void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};

}  // namespace

namespace {

// The picture as OpenJPEG's components, made afresh for each encoding: a
// one-tile encoder works on the samples in place.
std::unique_ptr<opj_image_t, ImageDeleter> make_picture(const FlatImage& image) {
  const std::uint32_t channels = image.channels;
  const auto width = static_cast<OPJ_UINT32>(image.width), height = static_cast<OPJ_UINT32>(image.height);
  opj_image_cmptparm_t parts[4];
  std::memset(parts, 0, sizeof parts);
  for (std::uint32_t c = 0; c < channels; ++c) {
    parts[c].dx = parts[c].dy = 1;
    parts[c].w = width;
    parts[c].h = height;
    parts[c].prec = 8;
    parts[c].sgnd = 0;
  }
  std::unique_ptr<opj_image_t, ImageDeleter> picture(
      opj_image_create(channels, parts, image.gray() ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB));
  if (!picture) return picture;
  picture->x0 = picture->y0 = 0;
  picture->x1 = width;
  picture->y1 = height;
  // Marks the last channel as opacity, so that it is not taken for a colour.
  if (image.has_alpha()) picture->comps[channels - 1].alpha = 1;
  const std::uint64_t count = static_cast<std::uint64_t>(width) * height;
  for (std::uint32_t c = 0; c < channels; ++c) {
    OPJ_INT32* data = picture->comps[c].data;
    for (std::uint64_t i = 0; i < count; ++i) data[i] = flat_sample8(image, i * channels + c);
  }
  return picture;
}

// One layer: reversible and lossless at `rate` 0, else irreversible at that
// compression ratio of the raw samples.
bool encode_at(const FlatImage& image, double rate, std::vector<std::uint8_t>* out, std::string* error) {
  std::unique_ptr<opj_image_t, ImageDeleter> picture = make_picture(image);
  if (!picture) return refuse(error, "There is not enough memory to encode the JPEG 2000 file.");
  opj_cparameters_t parameters;
  opj_set_default_encoder_parameters(&parameters);
  parameters.tcp_numlayers = 1;
  parameters.cp_disto_alloc = 1;
  parameters.irreversible = rate > 0 ? 1 : 0;
  parameters.tcp_rates[0] = static_cast<float>(rate);
  // The transform works on three colour components, so gray, with or without alpha, goes without
  // it.
  if (image.channels >= 3) parameters.tcp_mct = 1;

  std::unique_ptr<opj_codec_t, CodecDeleter> codec(opj_create_compress(OPJ_CODEC_JP2));
  if (!codec) return refuse(error, "There is not enough memory to encode the JPEG 2000 file.");
  std::string last;
  opj_set_error_handler(codec.get(), note_error, &last);
  opj_set_warning_handler(codec.get(), quiet, nullptr);
  opj_set_info_handler(codec.get(), quiet, nullptr);
  MemoryStream memory;
  // Declared after `memory`, which it points to, so that it is destroyed first.
  std::unique_ptr<opj_stream_t, StreamDeleter> stream(opj_stream_create(1 << 16, OPJ_FALSE));
  if (!stream) return refuse(error, "There is not enough memory to encode the JPEG 2000 file.");
  opj_stream_set_user_data(stream.get(), &memory, nullptr);
  opj_stream_set_write_function(stream.get(), write_memory);
  opj_stream_set_skip_function(stream.get(), skip_memory);
  opj_stream_set_seek_function(stream.get(), seek_memory);
  const bool ok = opj_setup_encoder(codec.get(), &parameters, picture.get()) &&
                  opj_start_compress(codec.get(), picture.get(), stream.get()) &&
                  opj_encode(codec.get(), stream.get()) && opj_end_compress(codec.get(), stream.get());
  if (!ok || memory.failed) {
    if (memory.failed) return refuse(error, "There is not enough memory to encode the JPEG 2000 file.");
    return refuse(error, "The JPEG 2000 encoder failed" + (last.empty() ? std::string() : ": " + last) + ".");
  }
  *out = std::move(memory.bytes);
  return true;
}

}  // namespace

bool encode_jpeg2000(const FlatImage& image, double quality, std::vector<std::uint8_t>* out, std::string* error) {
  if (!out) return refuse(error, "no output buffer");
  // make_picture reads samples by index, so an image that only supplies `rows` is refused.
  if (!flat_image_valid(image) || !image.samples) return refuse(error, "The image has no pixels to encode.");
  // Quality 1 is the reversible wavelet, lossless. Below it the size is a
  // share of the lossless file's, from 90% (near 1) down to 1.8% (0): a
  // ratio of the raw samples alone would make a picture that compresses
  // well without loss larger at a lower quality.
  std::vector<std::uint8_t> lossless;
  if (!encode_at(image, 0, &lossless, error)) return false;
  // A quality that is not finite counts as 1 and gives the lossless file.
  const double q = std::clamp(std::isfinite(quality) ? quality : 1.0, 0.0, 1.0);
  if (q < 1.0) {
    const double raw = static_cast<double>(image.width) * image.height * image.channels;
    // For 3,000,000 raw samples, a lossless file of 1,200,000 bytes and quality 0.5, the share is
    // 0.9 * 0.1414 = 0.127, the target about 152,700 bytes and the ratio about 19.6.
    const double target = static_cast<double>(lossless.size()) * 0.9 * std::pow(0.02, 1.0 - q);
    std::vector<std::uint8_t> lossy;
    // The inner maximum keeps the divisor at 1 or more. The outer one holds the ratio at 1 when
    // the target exceeds the raw size, as it can for a tiny picture whose file is mostly headers.
    if (!encode_at(image, std::max(1.0, raw / std::max(target, 1.0)), &lossy, error)) return false;
    // Headers can outweigh so few samples: the lossless file is then the smaller.
    if (lossy.size() < lossless.size()) lossless = std::move(lossy);
  }
  *out = std::move(lossless);
  return true;
}

}  // namespace photodoc
