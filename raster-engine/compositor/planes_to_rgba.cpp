// Planes of every document mode to premultiplied colour rows.

#include "raster-engine/compositor/planes_to_rgba.h"

#include <lcms2.h>

#include <algorithm>
#include <bit>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "raster-colour/lcms_objects.h"
#include "raster-engine/compositor/cmyk_rows.h"

namespace photodoc {

namespace {

// 8-bit Lab (L scaled by 100/255, a and b offset by 128) to sRGB; lcms2's own
// Lab encoding is exactly this.
class LabToSrgb {
 public:
  // If either profile or the transform cannot be made, transform_ stays empty and row() writes
  // black. cmsFLAGS_NOCACHE drops the one-pixel cache inside the transform, which lets several
  // threads share this object.
  LabToSrgb() {
    const color::lcms::Profile lab(cmsCreateLab4Profile(nullptr));
    const color::lcms::Profile srgb = color::lcms::make_srgb_profile();
    if (lab && srgb) {
      transform_.reset(
          cmsCreateTransform(lab.get(), TYPE_Lab_8, srgb.get(), TYPE_RGB_8, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE));
    }
  }
  // The two 8-bit formats are interleaved, so the planar rows are woven into stack buffers of at
  // most 256 pixels, converted, and split again.
  void row(const std::uint8_t* l, const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* r,
           std::uint8_t* g, std::uint8_t* bl, int n) const {
    std::uint8_t in[3 * 256], out[3 * 256];
    for (int start = 0; start < n; start += 256) {
      const int m = std::min(256, n - start);
      for (int i = 0; i < m; ++i) {
        in[3 * i] = l[start + i];
        in[3 * i + 1] = a[start + i];
        in[3 * i + 2] = b[start + i];
      }
      if (transform_) {
        cmsDoTransform(transform_.get(), in, out, static_cast<cmsUInt32Number>(m));
      } else {
        // Without a transform `out` would hold indeterminate stack bytes.
        std::fill(out, out + 3 * m, 0);
      }
      for (int i = 0; i < m; ++i) {
        r[start + i] = out[3 * i];
        g[start + i] = out[3 * i + 1];
        bl[start + i] = out[3 * i + 2];
      }
    }
  }

 private:
  color::lcms::Transform transform_;
};

// Built on first use; the language guarantees one construction even when several threads arrive
// together.
const LabToSrgb& lab_to_srgb() {
  static const LabToSrgb converter;
  return converter;
}

// Opaque pixels from three colour rows; the same words as make_argb(255, r, g, b).
void pack_opaque(const std::uint8_t* r, const std::uint8_t* g, const std::uint8_t* b, Argb32* out, int n) {
  int i = 0;
#if defined(__SSE2__)
  // Sixteen pixels at a time: words are B, G, R, A bytes in memory.
  const __m128i opaque = _mm_set1_epi8(static_cast<char>(0xFF));
  // Only whole groups of sixteen are taken, so no load or store passes the end of a row; the
  // scalar loop below does the rest.
  for (; i + 16 <= n; i += 16) {
    const __m128i vr = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + i));
    const __m128i vg = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g + i));
    const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    // Byte interleaving gives B0 G0 B1 G1 … and R0 A0 R1 A1 …; interleaving those as 16-bit pairs
    // gives B0 G0 R0 A0, one whole word a pixel. The four stores then hold pixels 0–3, 4–7, 8–11
    // and 12–15.
    const __m128i bg_lo = _mm_unpacklo_epi8(vb, vg), bg_hi = _mm_unpackhi_epi8(vb, vg);
    const __m128i ra_lo = _mm_unpacklo_epi8(vr, opaque), ra_hi = _mm_unpackhi_epi8(vr, opaque);
    auto* o = reinterpret_cast<__m128i*>(out + i);
    _mm_storeu_si128(o, _mm_unpacklo_epi16(bg_lo, ra_lo));
    _mm_storeu_si128(o + 1, _mm_unpackhi_epi16(bg_lo, ra_lo));
    _mm_storeu_si128(o + 2, _mm_unpacklo_epi16(bg_hi, ra_hi));
    _mm_storeu_si128(o + 3, _mm_unpackhi_epi16(bg_hi, ra_hi));
  }
#endif
  for (; i < n; ++i) out[i] = make_argb(255, r[i], g[i], b[i]);
}

// Straight colour of one row in three or one planar rows (grey repeats).
struct RowSource {
  // A null colour pointer means the row cannot be drawn and is written as zeros; a null `a` means
  // opaque.
  const std::uint8_t* r = nullptr;
  const std::uint8_t* g = nullptr;
  const std::uint8_t* b = nullptr;
  const std::uint8_t* a = nullptr;
};

// Settles the channel mask once, then describes each row as a RowSource and hands it to `pack`.
// The pointers may lead into scratch rows that the next row overwrites, so `pack` must use them
// before it returns.
template <typename Pack>
void convert_rows(const PixelLayer& source, Mode mode, const ColorTable* table, std::int32_t x,
                  std::int32_t y, std::int32_t width, std::int32_t rows, std::int32_t channel_mask,
                  const color::CmykProfile* cmyk, Pack&& pack) {
  const int n = static_cast<int>(source.planes.size());
  std::uint32_t cut = static_cast<std::uint32_t>(channel_mask);
  // Shifting a 32-bit one by 32 or more is undefined, hence the test on n here and below.
  if (n < 32) cut &= (1u << n) - 1u;
  const std::uint32_t all = n >= 32 ? ~0u : (1u << n) - 1u;
  // A mask that leaves no plane or every plane counts as no mask. With three planes, −1 is cut to
  // 7, which equals `all`, and 8 is cut to 0; both show the full colour.
  const bool masked = n >= 2 && cut != 0 && cut != all;
  // Index of the only visible plane, or −1: a mask of 4 over three planes gives 2.
  const int single = masked && std::popcount(cut) == 1 ? std::countr_zero(cut) : -1;

  // Converted colour rows, for the modes whose planes are not RGB already
  // (rows are converted one at a time by bands: no allocation for the others).
  const bool converts = single < 0 && (mode == Mode::Indexed || mode == Mode::CMYK || mode == Mode::Lab);
  std::vector<std::uint8_t> scratch(converts ? static_cast<std::size_t>(width) * 3 : 0);
  std::uint8_t* cr = scratch.data();
  std::uint8_t* cg = converts ? cr + width : nullptr;
  std::uint8_t* cb = converts ? cg + width : nullptr;

  // Hidden channels read as neutral constants: no ink in CMYK, grey axis in Lab.
  auto hidden_value = [&](int channel) -> std::uint8_t {
    if (mode == Mode::CMYK) return 255;
    if (channel >= 1 && mode == Mode::Lab) return 128;
    return 0;
  };
  std::vector<std::vector<std::uint8_t>> fill_rows;
  if (masked && single < 0) {
    fill_rows.resize(static_cast<std::size_t>(n));
    for (int c = 0; c < n; ++c) {
      // Visible channels keep an empty row, which is how plane_row tells them from hidden ones.
      if (!(cut & (1u << c))) fill_rows[c].assign(static_cast<std::size_t>(width), hidden_value(c));
    }
  }

  const bool has_alpha = source.alpha.has_value() && source.alpha->has_data();
  for (std::int32_t row = 0; row < rows; ++row) {
    const std::int32_t py = y + row;
    // Gives the constant row of a hidden channel, null for a plane without data, or else the
    // plane's samples from column x. The hidden test comes first, so a hidden plane without data
    // still counts as present. Callers compare n first, because fill_rows is indexed before c is
    // checked.
    auto plane_row = [&](int c) -> const std::uint8_t* {
      if (!fill_rows.empty() && !fill_rows[c].empty()) return fill_rows[c].data();
      if (c >= n || !source.planes[c].has_data()) return nullptr;
      return source.planes[c].row(py) + x;
    };
    RowSource s;
    s.a = has_alpha ? source.alpha->row(py) + x : nullptr;
    if (single >= 0) {
      s.r = s.g = s.b = plane_row(single);
    } else {
      switch (mode) {
        case Mode::Bitmap:
        case Mode::Grayscale:
        case Mode::Multichannel:
          // Only the first plane is drawn here; further Multichannel planes show only when the
          // mask singles one out.
          if (n >= 1) s.r = s.g = s.b = plane_row(0);
          break;
        case Mode::Indexed:
          // Without a table or index data the pointers stay null and the row comes out as zeros.
          if (n >= 1 && table && plane_row(0)) {
            const std::uint8_t* v = plane_row(0);
            for (int i = 0; i < width; ++i) {
              cr[i] = table->r[v[i]];
              cg[i] = table->g[v[i]];
              cb[i] = table->b[v[i]];
            }
            s.r = cr;
            s.g = cg;
            s.b = cb;
          }
          break;
        case Mode::RGB:
          if (n >= 3) {
            s.r = plane_row(0);
            s.g = plane_row(1);
            s.b = plane_row(2);
          }
          break;
        case Mode::CMYK:
          // All four rows are needed, but hidden inks pass this test through their constant rows.
          if (n >= 4 && plane_row(0) && plane_row(1) && plane_row(2) && plane_row(3)) {
            cmyk_rows_to_rgb(plane_row(0), plane_row(1), plane_row(2), plane_row(3), cr, cg, cb,
                             width, cmyk);
            s.r = cr;
            s.g = cg;
            s.b = cb;
          }
          break;
        case Mode::Lab:
          if (n >= 3 && plane_row(0) && plane_row(1) && plane_row(2)) {
            lab_to_srgb().row(plane_row(0), plane_row(1), plane_row(2), cr, cg, cb, width);
            s.r = cr;
            s.g = cg;
            s.b = cb;
          }
          break;
      }
    }
    // Called even when the colour pointers are null, so that the row is cleared rather than left
    // with old contents.
    pack(row, s, width);
  }
}

}  // namespace

void planes_to_rgba(const PixelLayer& source, Mode mode, const ColorTable* color_table,
                    std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t rows,
                    std::uint8_t* out, std::size_t out_row_bytes, std::int32_t channel_mask,
                    const color::CmykProfile* cmyk) {
  if (!out || width < 1 || rows < 1) return;
  convert_rows(source, mode, color_table, x, y, width, rows, channel_mask, cmyk,
               [&](std::int32_t row, const RowSource& s, int n) {
                 std::uint8_t* o = out + static_cast<std::size_t>(row) * out_row_bytes;
                 if (!s.r || !s.g || !s.b) {
                   std::fill(o, o + 4 * n, 0);
                   return;
                 }
                 for (int i = 0; i < n; ++i) {
                   const std::uint32_t a = s.a ? s.a[i] : 255u;
                   // Adding 127 before dividing rounds to nearest: 200 under alpha 128 is (25600 +
                   // 127) / 255 = 100. Under alpha 255 the value comes back unchanged.
                   o[4 * i] = static_cast<std::uint8_t>((s.r[i] * a + 127) / 255);
                   o[4 * i + 1] = static_cast<std::uint8_t>((s.g[i] * a + 127) / 255);
                   o[4 * i + 2] = static_cast<std::uint8_t>((s.b[i] * a + 127) / 255);
                   o[4 * i + 3] = static_cast<std::uint8_t>(a);
                 }
               });
}

void planes_to_argb32(const PixelLayer& source, Mode mode, const ColorTable* color_table,
                      std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t rows,
                      Argb32* out, std::size_t out_stride, std::int32_t channel_mask,
                      const color::CmykProfile* cmyk) {
  if (!out || width < 1 || rows < 1) return;
  convert_rows(source, mode, color_table, x, y, width, rows, channel_mask, cmyk,
               [&](std::int32_t row, const RowSource& s, int n) {
                 Argb32* o = out + static_cast<std::size_t>(row) * out_stride;
                 if (!s.r || !s.g || !s.b) {
                   std::fill(o, o + n, 0u);
                   return;
                 }
                 // Multiplying by alpha 255 would change nothing, so opaque rows are packed
                 // without arithmetic.
                 if (!s.a) {
                   pack_opaque(s.r, s.g, s.b, o, n);
                   return;
                 }
                 for (int i = 0; i < n; ++i) {
                   const std::uint32_t a = s.a[i];
                   // Uses the same rounding as planes_to_rgba, so both outputs carry equal channel
                   // values.
                   o[i] = make_argb(a, (s.r[i] * a + 127) / 255, (s.g[i] * a + 127) / 255,
                                    (s.b[i] * a + 127) / 255);
                 }
               });
}

}  // namespace photodoc
