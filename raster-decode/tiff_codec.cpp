// TIFF through libtiff (raster-decode/tiff_file.h). Gray, RGB, CMYK
// and palette images of 8 and 16 bits (and float gray and RGB, 64-bit
// samples narrowed to 32) are read sample for sample; every other kind goes
// through libtiff's own conversion to 8-bit RGBA. Only the first page is
// offered; the others are counted.

#include <tiffio.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/set_error.h"
#include "raster-decode/system_formats.h"
#include "raster-decode/tiff_file.h"

namespace photodoc {

namespace {

// Pages past this are not counted: libtiff walks every directory to count them.
constexpr tdir_t kMaxCountedPages = 1 << 16;

// What this back-end reads sample for sample: the colour samples per pixel
// (0: not read so) and the alpha beside them.
struct Samples {
  int colors = 0;
  AlphaInfo alpha = AlphaInfo::None;
};

// Decides which road decode() takes. Colours come back as 0 for kinds that must go through
// libtiff's RGBA conversion, such as 16-bit float, signed samples or separated inks other than
// CMYK; otherwise they are the leading samples of a pixel. An 8-bit RGB image with 4 samples gives
// 3 colours plus an alpha.
Samples samples_of(const TiffDirectory& d) {
  Samples l;
  const bool is_float = d.sample_format == SAMPLEFORMAT_IEEEFP;
  const std::uint16_t bps = d.bits_per_sample, spp = d.samples_per_pixel;
  const bool depth_ok =
      is_float ? bps == 32 || bps == 64 : (d.sample_format == SAMPLEFORMAT_UINT && (bps == 8 || bps == 16));
  switch (d.photometric) {
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_MINISWHITE: l.colors = depth_ok ? 1 : 0; break;
    case PHOTOMETRIC_RGB: l.colors = depth_ok ? 3 : 0; break;
    case PHOTOMETRIC_SEPARATED:
      l.colors = (depth_ok && !is_float && d.inkset == INKSET_CMYK && spp >= 4) ? 4 : 0;
      break;
    case PHOTOMETRIC_PALETTE: {
      // Palette images are kept as indices, so depths below 8 bits are accepted here alone; they
      // stay packed in the rows.
      const bool index_bits = bps == 1 || bps == 2 || bps == 4 || bps == 8;
      l.colors = (spp == 1 && d.sample_format == SAMPLEFORMAT_UINT && index_bits) ? 1 : 0;
      break;
    }
    default: break;
  }
  // A file may declare fewer samples than its photometric needs, say RGB with 2; reading it sample
  // for sample would run past each pixel, so it is treated as not readable that way.
  if (l.colors == 0 || spp < l.colors) return {};
  // Only the first extra sample can become alpha. A kind other than associated alpha counts as
  // straight, and later extras are dropped by the copy.
  if (d.photometric != PHOTOMETRIC_PALETTE && spp > l.colors && !d.extra_samples.empty()) {
    l.alpha = d.extra_samples[0] == EXTRASAMPLE_ASSOCALPHA ? AlphaInfo::Premultiplied : AlphaInfo::Straight;
  } else if (d.photometric != PHOTOMETRIC_PALETTE && spp == l.colors + 1 && l.colors != 4) {
    l.alpha = AlphaInfo::Straight;
  }
  return l;
}

// Copies the samples this decoder keeps (colour, then alpha) out of `spp`
// interleaved ones, for `count` pixels.
void keep_samples(const std::uint8_t* src, std::uint8_t* dst, std::size_t count, int spp, int kept, int bytes) {
  // With nothing to drop the row is one block. Otherwise the leading samples of each pixel are
  // picked out: 16-bit RGB with two extras keeps 8 of every 10 bytes. `kept` must not exceed
  // `spp`.
  if (spp == kept) {
    std::memcpy(dst, src, count * static_cast<std::size_t>(kept * bytes));
    return;
  }
  for (std::size_t i = 0; i < count; ++i) {
    std::memcpy(dst + i * static_cast<std::size_t>(kept * bytes), src + i * static_cast<std::size_t>(spp * bytes),
                static_cast<std::size_t>(kept * bytes));
  }
}

// A 64-bit float sample as the 32-bit one the float road takes: values
// beyond its range become its largest, and NaN 0.
float narrowed(const std::uint8_t* src) {
  double v;
  // Copied out rather than dereferenced, so `src` need not be aligned for a double.
  std::memcpy(&v, src, sizeof v);
  // This test must come before the clamp: fmin and fmax return the other argument when one is NaN,
  // so NaN would turn into FLT_MAX.
  if (std::isnan(v)) return 0.0f;
  return static_cast<float>(std::fmax(-double(FLT_MAX), std::fmin(double(FLT_MAX), v)));
}

// Reads the samples of the first directory into `out`, which has the right shape.
bool read_samples(TiffFile& file, DecodedImage* out, std::string* err) {
  const TiffDirectory& d = file.directory();
  const int kept = out->components();
  // Zero marks palette indices packed below 8 bits, whose rows are copied as whole bytes: 13
  // columns of 1 bit take (13 + 7) / 8 = 2 bytes.
  const int bytes = d.bits_per_sample >= 8 ? d.bits_per_sample / 8 : 0;
  // In a separate layout a block holds one plane, so its samples are spread out to every `kept`-th
  // place of the row. With a single sample per pixel both layouts are the same and the interleaved
  // copy serves.
  const bool separate = d.planar == PLANARCONFIG_SEPARATE && d.samples_per_pixel > 1;
  const bool doubles = d.sample_format == SAMPLEFORMAT_IEEEFP && d.bits_per_sample == 64;
  return file.read_blocks(
      [&](const TiffBlock& b) {
        // Planes past the kept ones have no place in the output; written anyway, they would land
        // in the next pixel.
        if (separate && b.plane >= static_cast<std::uint32_t>(kept)) return;
        for (std::uint32_t y = 0; y < b.rows; ++y) {
          const std::uint8_t* src = b.data + y * b.row_bytes;
          std::uint8_t* row = out->row(static_cast<int>(b.top + y));
          if (doubles) {
            // The output row holds 32-bit floats although the source samples are 8 bytes wide, so
            // the two sides are stepped separately.
            auto* dst = reinterpret_cast<float*>(row) + std::size_t(b.left) * kept;
            const std::size_t stride = separate ? 1 : d.samples_per_pixel;
            for (std::uint32_t x = 0; x < b.cols; ++x) {
              if (separate) {
                dst[std::size_t(x) * kept + b.plane] = narrowed(src + std::size_t(x) * 8);
              } else {
                for (int k = 0; k < kept; ++k) dst[std::size_t(x) * kept + k] = narrowed(src + (x * stride + k) * 8);
              }
            }
          } else if (bytes == 0) {
            // Packed palette indices; tiles start on whole bytes.
            std::memcpy(row + std::size_t(b.left) * d.bits_per_sample / 8, src,
                        (std::size_t(b.cols) * d.bits_per_sample + 7) / 8);
          } else if (!separate) {
            keep_samples(src, row + std::size_t(b.left) * kept * bytes, b.cols, d.samples_per_pixel, kept, bytes);
          } else {
            std::uint8_t* dst = row + std::size_t(b.left) * kept * bytes;
            for (std::uint32_t x = 0; x < b.cols; ++x) {
              std::memcpy(dst + (std::size_t(x) * kept + b.plane) * bytes, src + std::size_t(x) * bytes, bytes);
            }
          }
        }
      },
      err);
}

// Turns white-is-zero gray into black-is-zero in place. Only the first sample of a pixel changes,
// so an alpha beside it stays: 8-bit 0 becomes 255, float 0.25 becomes 0.75. `bits` is the depth
// of the output, not of the file.
void invert_gray(DecodedImage* out, int bits) {
  for (int y = 0; y < out->height; ++y) {
    std::uint8_t* row = out->row(y);
    const int step = out->components();
    for (int x = 0; x < out->width; ++x) {
      if (bits == 8) {
        row[x * step] = static_cast<std::uint8_t>(255 - row[x * step]);
      } else if (bits == 16) {
        auto* p = reinterpret_cast<std::uint16_t*>(row) + x * step;
        *p = static_cast<std::uint16_t>(65535 - *p);
      } else {
        auto* p = reinterpret_cast<float*>(row) + x * step;
        *p = 1.0f - *p;
      }
    }
  }
}

class TiffCodec final : public ImageCodec {
 public:
  explicit TiffCodec(std::span<const std::uint8_t> data) : data_(data) {}

  // Must succeed before any other method is used, since they rely on `file_`. The properties are
  // gathered once here, and tags that are absent leave their defaults.
  bool open(std::string* err) {
    file_ = TiffFile::open(data_, err);
    if (!file_) return false;
    const TiffDirectory& d = file_->directory();
    props_.pixel_width = d.width;
    props_.pixel_height = d.height;
    std::uint16_t orientation = 0;
    if (TIFFGetField(file_->handle(), TIFFTAG_ORIENTATION, &orientation)) props_.orientation = orientation;
    if (d.x_dpi > 0) props_.dpi_width = d.x_dpi;
    if (d.y_dpi > 0) props_.dpi_height = d.y_dpi;
    if (file_->tag_bytes(TIFFTAG_ICCPROFILE, &icc_) && !icc_.empty()) props_.names_profile = true;
    props_.tiff_compression = d.compression;
    // Counting pages walks the chain of directories, so it is skipped for files with a single one.
    if (d.more_directories) {
      const tdir_t pages = TIFFNumberOfDirectories(file_->handle());
      props_.stored_images = static_cast<int>(std::min(pages, kMaxCountedPages));
    }
    return true;
  }

  int image_count() const override { return 1; }

  bool properties(int, ImageProperties* out) const override {
    *out = props_;
    return true;
  }

  bool decode(int, DecodedImage* out, std::string* err) override {
    const TiffDirectory& d = file_->directory();
    const Samples l = samples_of(d);
    // Comes before either road allocates or reads pixels, so a file that fails the check costs no
    // image buffer.
    if (!file_->check_blocks(err)) {
      out->pixels.reset();
      return false;
    }
    if (l.colors == 0) return decode_rgba(out, err);
    const bool indexed = d.photometric == PHOTOMETRIC_PALETTE;
    const bool is_float = d.sample_format == SAMPLEFORMAT_IEEEFP;
    // Doubles are narrowed while being read, so a 64-bit float file gets a 32-bit buffer.
    if (!out->allocate(static_cast<int>(d.width), static_cast<int>(d.height), l.colors, l.alpha,
                       is_float ? 32 : d.bits_per_sample, is_float)) {
      return fail(out, err, "There is not enough memory to decode the TIFF file.");
    }
    std::string why;
    if (!read_samples(*file_, out, &why)) return fail(out, err, why);
    if (d.photometric == PHOTOMETRIC_MINISWHITE) invert_gray(out, out->bits_per_component);
    if (indexed) {
      std::vector<std::uint16_t> r, g, b;
      if (!file_->color_map(&r, &g, &b)) return fail(out, err, file_->failure_sentence());
      std::vector<std::uint8_t> table;
      for (std::size_t i = 0; i < r.size(); ++i) {
        // Colour map entries are 16 bits wide and the table takes 8, so the high byte is kept:
        // 0x8000 becomes 128.
        table.insert(table.end(), {std::uint8_t(r[i] >> 8), std::uint8_t(g[i] >> 8), std::uint8_t(b[i] >> 8)});
      }
      out->color_space = indexed_color_space(table, static_cast<int>(r.size()));
    } else {
      out->color_space = space_for(l.colors);
    }
    return true;
  }

 private:
  // Drops the pixels so that a partly filled image is not left behind, and returns false so
  // callers can return it directly.
  bool fail(DecodedImage* out, std::string* err, const std::string& sentence) {
    out->pixels.reset();
    platform::set_error(err, sentence);
    return false;
  }

  // The embedded profile is used only when its model fits the decoded samples; an RGB profile on a
  // gray image is passed over. The fallbacks are CMYK without a profile, gray of gamma 2.2, and
  // sRGB.
  ImageColorSpaceRef space_for(int colors) const {
    const ColorModel model = colors == 1 ? ColorModel::Monochrome : colors == 4 ? ColorModel::CMYK : ColorModel::RGB;
    ImageColorSpaceRef s = color_space_from_icc(icc_);
    if (s && s->model == model) return s;
    if (model == ColorModel::CMYK) {
      auto cmyk = std::make_shared<ImageColorSpace>();
      cmyk->model = ColorModel::CMYK;
      return cmyk;
    }
    return model == ColorModel::Monochrome ? gray_gamma22_color_space() : srgb_color_space();
  }

  // Everything else: libtiff's conversion to straight RGBA in stored order
  // (the orientation is applied later, like for every other image).
  bool decode_rgba(DecodedImage* out, std::string* err) {
    const TiffDirectory& d = file_->directory();
    TIFF* tif = file_->handle();
    char message[1024] = {};
    if (!TIFFRGBAImageOK(tif, message)) {
      return fail(out, err, std::string("This kind of TIFF image cannot be read: ") + message + ".");
    }
    // Set before TIFFRGBAImageBegin, which copies the tag. With the same orientation requested
    // below, libtiff neither flips nor mirrors the rows; its default request is bottom-left. The
    // file's own value was already saved by open().
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFRGBAImage img;
    // The 0 tells libtiff to carry on past blocks that fail to decode.
    if (!TIFFRGBAImageBegin(&img, tif, 0, message)) return fail(out, err, file_->failure_sentence());
    img.req_orientation = ORIENTATION_TOPLEFT;
    const bool gray = d.photometric == PHOTOMETRIC_MINISBLACK || d.photometric == PHOTOMETRIC_MINISWHITE;
    // An allocation failure is held in `ok` instead of returned, so that TIFFRGBAImageEnd still
    // releases what Begin set up; the && keeps the null buffer from being filled.
    bool ok = out->allocate(static_cast<int>(d.width), static_cast<int>(d.height), 3, AlphaInfo::Straight, 8);
    ok = ok && TIFFRGBAImageGet(&img, reinterpret_cast<std::uint32_t*>(out->pixels.get()), d.width, d.height);
    TIFFRGBAImageEnd(&img);
    if (!ok) return fail(out, err, file_->failure_sentence());
    // The packed words hold R, G, B, A from the low byte up: RGBA bytes on little-endian machines.
    if constexpr (std::endian::native == std::endian::big) {
      auto* p = reinterpret_cast<std::uint32_t*>(out->pixels.get());
      for (std::size_t i = 0, n = std::size_t(d.width) * d.height; i < n; ++i) p[i] = __builtin_bswap32(p[i]);
    }
    // The pixels are RGB by now, so a gray or CMYK profile no longer describes them. Gray goes
    // straight to sRGB, and space_for(3) accepts an RGB profile only.
    out->color_space = gray ? srgb_color_space() : space_for(3);
    return true;
  }

  // A view, not a copy: the codec does not own the encoded bytes.
  std::span<const std::uint8_t> data_;
  std::unique_ptr<TiffFile> file_;
  ImageProperties props_;
  std::vector<std::uint8_t> icc_;
};

}  // namespace

// Hands out a codec only after open() has succeeded; on failure the result is null.
std::unique_ptr<ImageCodec> open_tiff_codec(const EncodedInput& input, const SystemFormat&, std::string* err) {
  auto codec = std::make_unique<TiffCodec>(input.bytes);
  if (!codec->open(err)) return nullptr;
  return codec;
}

}  // namespace photodoc
