/*
 * Encodes a flat image as a file of a type named by its identifier. A constant table ties each
 * type to an encoder, and every public function starts from a lookup in it or a walk over it. A
 * second array, filled on first use and then shared by all callers, records which rows this system
 * can write. Encoding checks the type, then the image, makes the pixels whole in memory where the
 * encoder needs that, and passes them to the row's encoder. Writing to a sink goes the same way
 * and sends the finished bytes, except for PNG, which is handed the sink directly.
 */
#include "raster-formats/encode/flat_writers.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <mutex>
#include <new>
#include <system_error>

#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "raster-colour/colour_arithmetic.h"
#include "raster-engine/compositor/set_error.h"
#include "raster-decode/oiio_module.h"
#include "raster-formats/encode/flat_encoders.h"
#include "raster-formats/encode/flat_samples.h"

namespace photodoc {

namespace {

// A new value needs a case in both encode_row and row_writable; without one, both fall through to
// false for its rows.
enum class Backend { png, jpeg, gif, pnm, jpeg2000, heic, avif, oiio };

// The OpenImageIO columns are read only by encode_with_oiio, so the other rows fill them with an
// empty name and 0.
struct FlatWriterRow {
  std::string_view uti;
  Backend backend;
  std::string_view oiio_format;  // OpenImageIO's writer name, for its rows
  std::string_view extension;    // of the file OpenImageIO writes
  FlatWriterTraits traits;
  int file_sample_type;  // what OpenImageIO stores, for its rows
  // The file holds scene-linear light with premultiplied alpha, as OpenEXR
  // readers take it; the image's samples are sRGB-encoded and straight.
  bool scene_linear = false;
};

// Row order matters twice: it is the order writable_flat_types reports, and a row's index is also
// its index in writable_rows. Keep the count equal to the rows listed. A larger count still
// compiles and leaves a zeroed row, whose empty identifier would match an empty request and whose
// backend would be png.
constexpr std::array<FlatWriterRow, 9> kRows{{
    {"public.png", Backend::png, "", "png", {true, true, true}, 0},
    {"public.jpeg", Backend::jpeg, "", "jpg", {false, true, false}, 0},
    {"com.compuserve.gif", Backend::gif, "", "gif", {true, true, false}, 0},
    {"com.microsoft.bmp", Backend::oiio, "bmp", "bmp", {false, false, false}, KORVI_OIIO_UINT8},
    {"public.heic", Backend::heic, "", "heic", {true, false, false}, 0},
    {"public.avif", Backend::avif, "", "avif", {true, false, false}, 0},
    {"com.ilm.openexr-image", Backend::oiio, "openexr", "exr", {true, false, true}, KORVI_OIIO_HALF, true},
    {"public.jpeg-2000", Backend::jpeg2000, "", "jp2", {true, false, false}, 0},
    {"public.pbm", Backend::pnm, "", "ppm", {false, true, true}, 0},
}};

// Folds only ASCII A to Z, whatever the locale, so "PUBLIC.PNG" matches "public.png" and other
// bytes must be equal. The size test comes first because std::equal is given no end for b.
bool same_text(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

// The pointer leads into kRows itself, so it stays valid for the whole run and its distance from
// the start is the row's index. Null means the type is not in the table.
const FlatWriterRow* row_of(std::string_view uti) {
  for (const FlatWriterRow& row : kRows) {
    if (same_text(row.uti, uti)) return &row;
  }
  return nullptr;
}

// Float samples in linear light, colour premultiplied by alpha; empty when
// memory runs out.
std::vector<float> scene_linear_samples(const FlatImage& image) {
  std::vector<float> out;
  try {
    out.resize(image.sample_count());
  } catch (const std::bad_alloc&) {
    return {};
  }
  // One decoded value per possible sample, so the sRGB curve is computed 256 or 65536 times rather
  // than once per sample. Dividing by levels - 1 maps the highest sample to exactly 1.
  const std::uint32_t levels = image.bits == 16 ? 65536 : 256;
  std::vector<float> decode(levels);
  for (std::uint32_t v = 0; v < levels; ++v) {
    decode[v] = static_cast<float>(color::srgb_decode(v / double(levels - 1)));
  }
  const std::uint32_t channels = image.channels;
  const bool alpha = image.has_alpha();
  // Alpha is the last channel, so the colour count is also its offset in the pixel: with 4
  // channels, colours are at 0 to 2 and alpha at 3.
  const std::uint32_t colours = alpha ? channels - 1 : channels;
  const std::uint64_t pixels = static_cast<std::uint64_t>(image.width) * static_cast<std::uint64_t>(image.height);
  const auto sample = [&](std::uint64_t at) -> std::uint32_t {
    return image.bits == 16 ? static_cast<const std::uint16_t*>(image.samples)[at]
                            : static_cast<const std::uint8_t*>(image.samples)[at];
  };
  for (std::uint64_t i = 0; i < pixels; ++i) {
    const std::uint64_t at = i * channels;
    // Alpha is only scaled, not put through the sRGB curve, as it is coverage and not light. For
    // an 8-bit pixel with red 128 and alpha 128, a is about 0.502, red decodes to about 0.216, and
    // the stored red is about 0.108.
    const float a = alpha ? static_cast<float>(sample(at + colours) / double(levels - 1)) : 1.0f;
    for (std::uint32_t c = 0; c < colours; ++c) out[at + c] = decode[sample(at + c)] * a;
    if (alpha) out[at + colours] = a;
  }
  return out;
}

// OpenImageIO writes to a path: a file in a private folder, read back whole.
bool encode_with_oiio(const FlatWriterRow& row, const FlatImage& image, double quality,
                      std::vector<std::uint8_t>* out, std::string* error) {
  std::string sentence;
  const KorviOiioReaderApi* api = oiio_reader(&sentence);
  if (!api || !api->write) return refuse(error, sentence.empty() ? "The OpenImageIO module is missing." : sentence);
  const void* pixels = image.samples;
  int sample_type = image.bits == 16 ? KORVI_OIIO_UINT16 : KORVI_OIIO_UINT8;
  // Declared outside the branch because pixels may point into it until the write call returns.
  std::vector<float> linear;
  if (row.scene_linear) {
    linear = scene_linear_samples(image);
    if (linear.empty()) return refuse(error, "There is not enough memory to encode the file.");
    pixels = linear.data();
    sample_type = KORVI_OIIO_FLOAT;
  }
  std::filesystem::path folder;
  // Once the folder exists, failures are gathered in ok and sentence instead of returned at once;
  // an early return would skip the removal at the end and leave the folder behind.
  if (!platform::make_private_temp_dir("korvi-encode", &folder, &sentence)) return refuse(error, sentence);
  const std::filesystem::path file = folder / (std::string("image.") + std::string(row.extension));
  const int file_type = row.file_sample_type;
  // Zeroed so that the failure sentence still has a terminated string to read if the writer puts
  // nothing in it.
  char message[512] = {};
  const std::string format(row.oiio_format);
  unsigned char* bytes = nullptr;
  std::size_t size = 0;
  const int status = api->write(format.c_str(), file.c_str(), pixels, image.width, image.height,
                                static_cast<int>(image.channels), sample_type, file_type, quality, image.resolution,
                                &bytes, &size, message, sizeof message);
  // A successful write delivers its result in one of two ways: as a buffer in bytes, or, when
  // bytes stays null, as the file at the given path.
  bool ok = status == KORVI_OIIO_OK;
  if (!ok) {
    sentence = status == KORVI_OIIO_NO_MEMORY ? std::string("There is not enough memory to encode the file.")
                                              : std::string("The encoder failed: ") + message + ".";
  } else if (bytes) {
    try {
      out->assign(bytes, bytes + size);
    } catch (const std::bad_alloc&) {
      ok = false;
      sentence = "There is not enough memory to encode the file.";
    }
  } else {
    ok = platform::read_file(file, out, &sentence, std::size_t(1) << 40);
  }
  // The buffer belongs to the module and goes back through its own release, whether or not the
  // copy succeeded.
  if (bytes) api->release(bytes);
  // With an error code remove_all reports trouble without throwing, and the result is dropped, so
  // a failed cleanup does not spoil a finished encoding.
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return ok || refuse(error, sentence);
}

bool encode_row(const FlatWriterRow& row, const FlatImage& image, double quality, std::vector<std::uint8_t>* out,
                std::string* error) {
  switch (row.backend) {
    case Backend::png:
      return encode_png_image(image, quality, out, error);
    case Backend::jpeg:
      return encode_jpeg(image, quality, out, error);
    case Backend::gif:
      return encode_gif(image, quality, out, error);
    case Backend::pnm:
      return encode_pnm(image, out, error);
    case Backend::jpeg2000:
      return encode_jpeg2000(image, quality, out, error);
    case Backend::heic:
      return encode_heif(image, HeifCodec::hevc, quality, out, error);
    case Backend::avif:
      return encode_heif(image, HeifCodec::av1, quality, out, error);
    case Backend::oiio:
      return encode_with_oiio(row, image, quality, out, error);
  }
  // Reached only by a value with no case. Leaving out a default label lets compilers warn when an
  // enumerator is not handled.
  return false;
}

// Each row's answer, asked once: the library's encoder exists; for the
// OpenImageIO rows the module is installed (it is loaded only to write).
bool row_writable(const FlatWriterRow& row) {
  switch (row.backend) {
    case Backend::png:
    case Backend::jpeg:
    case Backend::gif:
    case Backend::pnm:
    case Backend::jpeg2000:
      return true;
    case Backend::heic:
      return heif_encoder_available(HeifCodec::hevc);
    case Backend::avif:
      return heif_encoder_available(HeifCodec::av1);
    case Backend::oiio:
      return oiio_module_installed();
  }
  return false;
}

// call_once makes concurrent first callers wait until the array is filled. The answers then hold
// until the process ends, so a module installed meanwhile is not noticed.
const std::array<bool, kRows.size()>& writable_rows() {
  static std::array<bool, kRows.size()> writable{};
  static std::once_flag once;
  std::call_once(once, [] {
    for (std::size_t i = 0; i < kRows.size(); ++i) writable[i] = row_writable(kRows[i]);
  });
  return writable;
}

}  // namespace

bool flat_type_writable(std::string_view uti) {
  const FlatWriterRow* row = row_of(uti);
  return row && writable_rows()[static_cast<std::size_t>(row - kRows.data())];
}

// Gives the identifiers as the table spells them and in its order.
std::vector<std::string> writable_flat_types() {
  std::vector<std::string> types;
  for (std::size_t i = 0; i < kRows.size(); ++i) {
    if (writable_rows()[i]) types.emplace_back(kRows[i].uti);
  }
  return types;
}

// Does not ask whether the type can be written here: a listed type has its traits even when its
// encoder is absent, and an unknown one gets default traits.
FlatWriterTraits flat_writer_traits(std::string_view uti) {
  const FlatWriterRow* row = row_of(uti);
  return row ? row->traits : FlatWriterTraits{};
}

bool encode_flat_file(std::string_view uti, const FlatImage& image, double quality, std::vector<std::uint8_t>* out,
                      std::string* error) {
  if (!out) return refuse(error, "no output buffer");
  const FlatWriterRow* row = row_of(uti);
  if (!row || !flat_type_writable(uti)) {
    return refuse(error, "This system cannot write " + std::string(uti.empty() ? "(no type)" : uti) + " files.");
  }
  if (!flat_image_valid(image)) return refuse(error, "The image has no pixels to encode.");
  // A valid image has samples in memory, a rows callback, or both. The PNG and JPEG encoders are
  // given the image even when it has only the callback.
  if (image.samples || row->backend == Backend::png || row->backend == Backend::jpeg) {
    return encode_row(*row, image, quality, out, error);
  }
  // The other encoders take the image whole.
  std::vector<std::uint8_t> whole;
  try {
    whole.resize(image.row_bytes() * static_cast<std::uint64_t>(image.height));
  } catch (const std::bad_alloc&) {
    return refuse(error, "There is not enough memory to encode the file.");
  }
  if (!image.rows(0, image.height, whole.data())) return refuse(error, "The pixels could not be made for the file.");
  // The copy points into whole, which must outlive the encode call. Clearing rows leaves samples
  // as the copy's only pixel source.
  FlatImage in_memory = image;
  in_memory.samples = whole.data();
  in_memory.rows = nullptr;
  return encode_row(*row, in_memory, quality, out, error);
}

bool write_flat_file(std::string_view uti, const FlatImage& image, double quality, phototiff::ByteSink& sink,
                     std::string* error) {
  const FlatWriterRow* row = row_of(uti);
  // An unknown or unwritable type falls through to encode_flat_file, which words the refusal.
  if (row && row->backend == Backend::png && flat_type_writable(uti)) {
    if (!flat_image_valid(image)) return refuse(error, "The image has no pixels to encode.");
    return write_png_image(image, quality, sink, error);
  }
  // For these types the sink receives nothing until the whole file has been encoded, so a failed
  // encoding leaves it untouched.
  std::vector<std::uint8_t> bytes;
  if (!encode_flat_file(uti, image, quality, &bytes, error)) return false;
  return sink.write(bytes) || refuse(error, "The file could not be written.");
}

}  // namespace photodoc
