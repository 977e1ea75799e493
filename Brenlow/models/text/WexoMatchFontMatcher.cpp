/*
 * Compares a picture of a text line with the same text drawn in installed faces. Picture pixels
 * become gray in crop, can be shrunk by downscaled, and are split into ink and paper by binarize;
 * shape then reduces the mask to a signature of fixed size. Faces listed by installedFaces are
 * drawn by renderWith, whose mask goes through the same shape function, so both sides are sampled
 * alike. rank spreads that drawing over several threads, scores each result with similarity and
 * sorts the merged list. Data passes by value or const reference, and the threads share only
 * rank's own locals.
 */
#include "Brenlow/models/text/WexoMatchFontMatcher.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include "SkiaBridge/raster-facade/colour_sampling.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/selection_job.h"

namespace brenlow::WexoMatchFontMatcher {
namespace {

// Both grids in a comparison must have this many entries, as similarity reads them without a size
// check.
constexpr int kCells = WexoMatchFontShape::kRows * WexoMatchFontShape::kColumns;
constexpr double kRenderPixels = 64.0;

// Reads one pixel from separate colour planes, each with its own stride. The caller must keep r
// and c inside the planes.
std::uint8_t grayOf(const std::vector<photodoc::Plane8>& colour, std::int32_t r, std::int32_t c) {
  auto at = [&](std::size_t p) { return static_cast<int>(colour[p].data[static_cast<std::size_t>(r) * colour[p].stride + c]); };
  if (colour.size() >= 4) {  // CMYK: ink darkens
    // For plane values 60, 60, 60 and 100 the ink is 100 + 60 = 160, which gives gray 95. Heavy
    // mixes would pass 255, hence the cap.
    const int ink = std::min(255, at(3) + (at(0) + at(1) + at(2)) / 3);
    return static_cast<std::uint8_t>(255 - ink);
  }
  // The weights add up to 1000 and the 500 rounds to nearest: pure red gives 76745 / 1000 = 76.
  // With one or two planes only the first is read.
  if (colour.size() == 3) return static_cast<std::uint8_t>((299 * at(0) + 587 * at(1) + 114 * at(2) + 500) / 1000);
  return static_cast<std::uint8_t>(at(0));
}

// Owns one FreeType library. If the start fails, lib stays null, which renderWith tests; copying
// is barred because two owners would free the same handle.
struct FreeTypeLibrary {
  FT_Library lib = nullptr;
  FreeTypeLibrary() { FT_Init_FreeType(&lib); }
  ~FreeTypeLibrary() {
    if (lib) FT_Done_FreeType(lib);
  }
  FreeTypeLibrary(const FreeTypeLibrary&) = delete;
  FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;
};

// Shapes the text with HarfBuzz, paints the glyphs into a one-byte-per-pixel mask and returns its
// signature. The library must outlive the call and must not be in use by another thread.
std::optional<WexoMatchFontShape> renderWith(FT_Library lib, std::string_view text, const WexoMatchFontFace& face) {
  if (!lib || text.empty()) return std::nullopt;
  FT_Face ft = nullptr;
  if (FT_New_Face(lib, face.file.c_str(), face.index, &ft) != 0) return std::nullopt;
  // From here each early return releases the face; the buffer and font below have owners for the
  // same reason.
  std::unique_ptr<FT_FaceRec_, decltype(&FT_Done_Face)> owner(ft, &FT_Done_Face);
  if (FT_Set_Pixel_Sizes(ft, 0, static_cast<FT_UInt>(kRenderPixels)) != 0) return std::nullopt;

  hb_buffer_t* buffer = hb_buffer_create();
  std::unique_ptr<hb_buffer_t, decltype(&hb_buffer_destroy)> bufferOwner(buffer, &hb_buffer_destroy);
  hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
  // Every character, white space included, must have a glyph of its own.
  unsigned count = 0;
  // Before shaping, the codepoint field holds Unicode values; hb_shape overwrites it with glyph
  // indices. This check must therefore stay ahead of the shaping, and the pointers have to be
  // fetched again after it.
  hb_glyph_info_t* chars = hb_buffer_get_glyph_infos(buffer, &count);
  for (unsigned i = 0; i < count; ++i) {
    if (FT_Get_Char_Index(ft, chars[i].codepoint) == 0) return std::nullopt;
  }
  // Fills in direction, script and language from the text itself; hb_shape needs a direction to be
  // set.
  hb_buffer_guess_segment_properties(buffer);
  hb_font_t* font = hb_ft_font_create_referenced(ft);
  std::unique_ptr<hb_font_t, decltype(&hb_font_destroy)> fontOwner(font, &hb_font_destroy);
  hb_shape(font, buffer, nullptr, 0);
  hb_glyph_info_t* glyphs = hb_buffer_get_glyph_infos(buffer, &count);
  hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);

  double advance = 0;
  // FreeType and HarfBuzz measure here in 1/64 pixel, so an advance of 1920 is 30 pixels.
  for (unsigned i = 0; i < count; ++i) advance += positions[i].x_advance / 64.0;
  const double ascent = ft->size->metrics.ascender / 64.0;
  const double descent = -ft->size->metrics.descender / 64.0;
  // The 16 leaves a margin of 8 pixels on each side, matching the start of penX and baseline
  // below, for glyphs that reach past their advance.
  const int width = static_cast<int>(std::ceil(advance + 16));
  const int height = static_cast<int>(std::ceil(ascent + descent + 16));
  // Checked before the mask is allocated, which keeps it under 8192 x 2048 bytes even for a face
  // with extreme metrics.
  if (width < 3 || width >= 8192 || height < 3 || height > 2047) return std::nullopt;

  std::vector<std::uint8_t> mask(static_cast<std::size_t>(width) * height, 0);
  double penX = 8;
  const double baseline = 8 + ascent;
  for (unsigned i = 0; i < count; ++i) {
    // A glyph that cannot be loaded or drawn leaves a gap, but the pen still moves on, so the
    // later glyphs keep their places.
    if (FT_Load_Glyph(ft, glyphs[i].codepoint, FT_LOAD_DEFAULT) == 0 &&
        FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_NORMAL) == 0) {
      const FT_Bitmap& bitmap = ft->glyph->bitmap;
      const int left = static_cast<int>(std::lround(penX + positions[i].x_offset / 64.0)) + ft->glyph->bitmap_left;
      // Mask rows grow downward while font offsets grow upward, hence the subtractions. With an
      // ascent of 60 the baseline is row 68, and a bitmap_top of 45 puts the first row at 23.
      const int top = static_cast<int>(std::lround(baseline - positions[i].y_offset / 64.0)) - ft->glyph->bitmap_top;
      for (unsigned y = 0; y < bitmap.rows; ++y) {
        const int py = top + static_cast<int>(y);
        if (py < 0 || py >= height) continue;
        for (unsigned x = 0; x < bitmap.width; ++x) {
          const int px = left + static_cast<int>(x);
          if (px < 0 || px >= width) continue;
          // Black on white below 128 is coverage above half.
          if (bitmap.buffer[static_cast<std::ptrdiff_t>(y) * bitmap.pitch + x] > 127) mask[static_cast<std::size_t>(py) * width + px] = 1;
        }
      }
    }
    penX += positions[i].x_advance / 64.0;
  }
  // Text that leaves no ink, such as spaces alone, gives no signature here.
  return shape(mask, width, height);
}

}  // namespace

// Works out the rectangle first, refuses unsuitable sizes, and only then asks for the composite.
std::optional<WexoMatchFontGray> crop(const skiabridge::RasterSession& model) {
  if (!model.hasDocument()) return std::nullopt;
  const std::int64_t columns = std::max<std::int64_t>(model.cols(), 1);
  const std::int64_t rows = std::max<std::int64_t>(model.rows(), 1);
  double x = 0, y = 0, w = static_cast<double>(columns), h = static_cast<double>(rows);
  if (model.selection().hasSelection()) {
    const skiabridge::WexoDivuzRect area = model.selection().selectionBounds();
    // An empty selection rectangle is treated as no selection, so the whole picture is used.
    if (area.width > 0 && area.height > 0) {
      x = area.x;
      y = area.y;
      w = area.width;
      h = area.height;
    }
  }
  // The far edges start from the unclamped origin, so a selection over the border loses only its
  // outside part: x = -5 with width 20 gives left 0 and right 15.
  const std::int64_t left = std::max<std::int64_t>(0, static_cast<std::int64_t>(std::floor(x)));
  const std::int64_t top = std::max<std::int64_t>(0, static_cast<std::int64_t>(std::floor(y)));
  const std::int64_t right = std::min<std::int64_t>(columns, static_cast<std::int64_t>(std::floor(x)) +
                                                                 static_cast<std::int64_t>(std::ceil(w)));
  const std::int64_t bottom = std::min<std::int64_t>(rows, static_cast<std::int64_t>(std::floor(y)) +
                                                               static_cast<std::int64_t>(std::ceil(h)));
  // A selection wholly outside the picture gives a negative side and ends here too. As both sides
  // are now at least 8, the product below is positive.
  if (right - left < kMinCropSide || bottom - top < kMinCropSide) return std::nullopt;
  if ((right - left) * (bottom - top) > kMaxCropPixels) return std::nullopt;

  // The order is top, left, bottom, right, unlike the x and y order above.
  photodoc::IRect rect{static_cast<std::int32_t>(top), static_cast<std::int32_t>(left),
                       static_cast<std::int32_t>(bottom), static_cast<std::int32_t>(right)};
  std::vector<photodoc::Plane8> colour;
  photodoc::Plane8 alpha;
  if (!model.sampling().compositeSampleRect(rect, colour, alpha, false) || colour.empty()) return std::nullopt;
  WexoMatchFontGray out;
  out.width = rect.width();
  out.height = rect.height();
  // Starts as white, so pixels that the returned colour plane does not cover stay paper.
  out.pixels.assign(static_cast<std::size_t>(out.width) * out.height, 255);
  for (std::int32_t r = 0; r < out.height; ++r) {
    for (std::int32_t c = 0; c < out.width; ++c) {
      if (r >= colour[0].rows || c >= colour[0].cols) continue;
      // Where alpha has no data or does not reach, the pixel counts as opaque.
      const int a = (alpha.data && r < alpha.rows && c < alpha.cols)
                        ? alpha.data[static_cast<std::size_t>(r) * alpha.stride + c]
                        : 255;
      const int g = grayOf(colour, r, c);
      // Flattened on white: transparent parts read as paper.
      out.pixels[static_cast<std::size_t>(r) * out.width + c] =
          static_cast<std::uint8_t>((g * a + 255 * (255 - a) + 127) / 255);
    }
  }
  return out;
}

WexoMatchFontGray downscaled(const WexoMatchFontGray& image, int maxSide) {
  const int longer = std::max(image.width, image.height);
  // An image whose buffer is shorter than its sides claim is returned unchanged, since averaging
  // would read past its end.
  if (image.width <= 0 || image.height <= 0 || maxSide <= 0 || longer <= maxSide ||
      image.pixels.size() < static_cast<std::size_t>(image.width) * image.height) {
    return image;
  }
  const double s = static_cast<double>(maxSide) / longer;
  WexoMatchFontGray out;
  // A thin strip must not vanish: 6000 x 1 at a limit of 1000 rounds to height 0 and is raised to
  // 1.
  out.width = std::max(1, static_cast<int>(std::lround(image.width * s)));
  out.height = std::max(1, static_cast<int>(std::lround(image.height * s)));
  out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
  for (int r = 0; r < out.height; ++r) {
    // The end of one block is the start of the next, so no source row is lost or counted twice: 10
    // rows into 4 split at 0, 2, 5, 7 and 10. The products are 64-bit so that large images do not
    // overflow.
    const int y0 = static_cast<int>(static_cast<std::int64_t>(r) * image.height / out.height);
    const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<std::int64_t>(r + 1) * image.height / out.height));
    for (int c = 0; c < out.width; ++c) {
      const int x0 = static_cast<int>(static_cast<std::int64_t>(c) * image.width / out.width);
      const int x1 = std::max(x0 + 1, static_cast<int>(static_cast<std::int64_t>(c + 1) * image.width / out.width));
      std::uint64_t sum = 0;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) sum += image.pixels[static_cast<std::size_t>(y) * image.width + x];
      const std::uint64_t n = static_cast<std::uint64_t>(y1 - y0) * (x1 - x0);
      // Adding half the block size rounds the mean to nearest.
      out.pixels[static_cast<std::size_t>(r) * out.width + c] = static_cast<std::uint8_t>((sum + n / 2) / n);
    }
  }
  return out;
}

// Tries each gray level as a split and keeps the one with the largest variance between the two
// classes. Levels up to and including the result are the dark class. The middle value 127 stands
// when nothing can be split, as with a single gray.
int otsuThreshold(const std::vector<std::uint64_t>& histogram, std::uint64_t count) {
  if (count == 0 || histogram.size() != 256) return 127;
  double total = 0;
  for (int i = 0; i < 256; ++i) total += static_cast<double>(i) * static_cast<double>(histogram[i]);
  double wB = 0, sumB = 0, best = 0;
  int threshold = 127;
  for (int t = 0; t < 256; ++t) {
    wB += static_cast<double>(histogram[t]);
    sumB += static_cast<double>(t) * static_cast<double>(histogram[t]);
    // An empty dark class has no mean, so this avoids dividing by zero; the break below does the
    // same for the light class.
    if (wB == 0) continue;
    const double wF = static_cast<double>(count) - wB;
    if (wF <= 0) break;
    const double meanB = sumB / wB;
    const double meanF = (total - sumB) / wF;
    const double variance = wB * wF * (meanB - meanF) * (meanB - meanF);
    // The strict comparison keeps the lowest of equal splits: with half the pixels at 10 and half
    // at 200, the result is 10.
    if (variance > best) {
      best = variance;
      threshold = t;
    }
  }
  return threshold;
}

// Returns 1 for ink and 0 for paper. The mask is shorter than width x height when the input is,
// and shape then refuses it.
std::vector<std::uint8_t> binarize(const std::vector<std::uint8_t>& gray, int width, int height) {
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0)), gray.size());
  std::vector<std::uint64_t> histogram(256, 0);
  for (std::size_t i = 0; i < n; ++i) ++histogram[gray[i]];
  const int t = otsuThreshold(histogram, n);
  std::uint64_t dark = 0;
  for (int i = 0; i <= t; ++i) dark += histogram[i];
  // With 800 dark and 200 light pixels the light ones are ink; on a tie the dark ones are. A
  // picture of one gray gives an empty mask either way, because the class that holds all its
  // pixels is taken as paper.
  const bool lightInk = n - dark < dark;
  std::vector<std::uint8_t> mask(n, 0);
  for (std::size_t i = 0; i < n; ++i) mask[i] = lightInk ? gray[i] > t : gray[i] <= t;
  return mask;
}

// Finds the box around the ink and samples it on the fixed grid, so position and size drop out of
// the comparison.
std::optional<WexoMatchFontShape> shape(const std::vector<std::uint8_t>& mask, int width, int height) {
  if (width < 1 || height < 1 || mask.size() < static_cast<std::size_t>(width) * height) return std::nullopt;
  int minX = width, maxX = -1, minY = height, maxY = -1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (!mask[static_cast<std::size_t>(y) * width + x]) continue;
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
      minY = std::min(minY, y);
      maxY = std::max(maxY, y);
    }
  }
  if (maxX < 0) return std::nullopt;
  const int bw = maxX - minX + 1;
  const int bh = maxY - minY + 1;
  WexoMatchFontShape out;
  int ink = 0;
  for (int r = 0; r < WexoMatchFontShape::kRows; ++r) {
    // Reads the middle of each cell: a box 128 rows high is sampled at offsets 1, 3 and so on up
    // to 127, and one 32 high has each row read twice.
    const int y = std::clamp(minY + static_cast<int>((r + 0.5) * bh / WexoMatchFontShape::kRows), minY, maxY);
    for (int c = 0; c < WexoMatchFontShape::kColumns; ++c) {
      const int x = std::clamp(minX + static_cast<int>((c + 0.5) * bw / WexoMatchFontShape::kColumns), minX, maxX);
      if (!mask[static_cast<std::size_t>(y) * width + x]) continue;
      out.grid[static_cast<std::size_t>(r) * WexoMatchFontShape::kColumns + c] = 1;
      out.columns[c] += 1;
      ++ink;
    }
  }
  // Turns counts into shares of the column height, so 16 inked cells become 0.25.
  for (double& column : out.columns) column /= WexoMatchFontShape::kRows;
  // The grid stretches each box to the same form, so the original proportions survive only here.
  out.aspect = static_cast<double>(bw) / bh;
  out.density = static_cast<double>(ink) / kCells;
  return out;
}

// Gives 0 to 100, the same whichever shape comes first. Four measures from 0 to 1 are weighted by
// shares that add up to 1: aspect 0.8, overlap 0.6, density 0.75 and columns 0.9 give 0.2 + 0.27 +
// 0.09 + 0.162, a score of 72.2.
double similarity(const WexoMatchFontShape& a, const WexoMatchFontShape& b) {
  int inter = 0, uni = 0;
  for (int i = 0; i < kCells; ++i) {
    inter += a.grid[i] && b.grid[i];
    uni += a.grid[i] || b.grid[i];
  }
  const double iou = uni == 0 ? 0.0 : static_cast<double>(inter) / uni;
  // The tiny floor keeps the ratio defined for a shape left at its default aspect of 0.
  const double aa = std::max(a.aspect, 1e-6), bb = std::max(b.aspect, 1e-6);
  const double aspect = std::min(aa, bb) / std::max(aa, bb);
  // The gap is relative to the denser shape: 0.3 against 0.4 gives 0.75.
  const double density =
      std::max(0.0, 1.0 - std::abs(a.density - b.density) / std::max({a.density, b.density, 1e-6}));
  double columnGap = 0;
  for (int c = 0; c < WexoMatchFontShape::kColumns; ++c) columnGap += std::abs(a.columns[c] - b.columns[c]);
  const double columns = std::max(0.0, 1.0 - columnGap / WexoMatchFontShape::kColumns);
  const double l = 0.25 * aspect + 0.45 * iou + 0.12 * density + 0.18 * columns;
  return l >= 1 ? 100.0 : std::max(l, 0.0) * 100.0;
}

std::vector<WexoMatchFontFace> installedFaces() {
  std::vector<WexoMatchFontFace> out;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // Patterns in the result carry only the properties named here, so a property read in the loop
  // must be listed too.
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_POSTSCRIPT_NAME, FC_FULLNAME, FC_FAMILY, FC_STYLE,
                                          FC_COLOR, FC_SYMBOL, nullptr);
  FcFontSet* set = FcFontList(nullptr, pattern, objects);
  if (set) {
    for (int i = 0; i < set->nfont; ++i) {
      FcPattern* font = set->fonts[i];
      // These pointers refer to memory owned by the font set, so the strings are copied into the
      // face before the set is destroyed.
      FcChar8* file = nullptr;
      FcChar8* ps = nullptr;
      FcChar8* family = nullptr;
      FcBool colour = FcFalse, symbol = FcFalse;
      if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
      if (FcPatternGetString(font, FC_POSTSCRIPT_NAME, 0, &ps) != FcResultMatch) continue;
      if (FcPatternGetString(font, FC_FAMILY, 0, &family) != FcResultMatch) continue;
      // A missing property leaves the false set above, so the face is kept.
      FcPatternGetBool(font, FC_COLOR, 0, &colour);
      FcPatternGetBool(font, FC_SYMBOL, 0, &symbol);
      const std::string psName = reinterpret_cast<const char*>(ps);
      if (colour || symbol || psName.empty() || psName[0] == '.' || psName.rfind("LastResort", 0) == 0) continue;
      WexoMatchFontFace face;
      face.psName = psName;
      face.family = reinterpret_cast<const char*>(family);
      FcChar8* full = nullptr;
      FcChar8* style = nullptr;
      if (FcPatternGetString(font, FC_FULLNAME, 0, &full) == FcResultMatch) {
        face.displayName = reinterpret_cast<const char*>(full);
      } else if (FcPatternGetString(font, FC_STYLE, 0, &style) == FcResultMatch) {
        face.displayName = face.family + " " + reinterpret_cast<const char*>(style);
      } else {
        face.displayName = face.family;
      }
      face.file = reinterpret_cast<const char*>(file);
      int index = 0;
      FcPatternGetInteger(font, FC_INDEX, 0, &index);
      face.index = index;
      out.push_back(std::move(face));
    }
    FcFontSetDestroy(set);
  }
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  // One row per PostScript name: the same face often comes as OpenType and
  // as Type 1; the OpenType file is kept, as every shaper reads it.
  auto type1 = [](const std::string& file) {
    const std::size_t dot = file.rfind('.');
    const std::string ext = dot == std::string::npos ? std::string() : file.substr(dot);
    return ext == ".pfb" || ext == ".pfa" || ext == ".t1";
  };
  // Sorting has to come first: unique merges only neighbours and keeps the first of each run,
  // which this order makes the preferred file.
  std::sort(out.begin(), out.end(), [&](const auto& a, const auto& b) {
    if (a.psName != b.psName) return a.psName < b.psName;
    if (type1(a.file) != type1(b.file)) return !type1(a.file);
    return a.file < b.file;
  });
  out.erase(std::unique(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.psName == b.psName; }),
            out.end());
  return out;
}

std::optional<WexoMatchFontShape> render(std::string_view text, const WexoMatchFontFace& face) {
  // Opened for this one call; rank uses renderWith directly so that a worker opens its library
  // once for all its faces.
  FreeTypeLibrary library;
  return renderWith(library.lib, text, face);
}

std::vector<WexoMatchFontCandidate> rank(const WexoMatchFontShape& sample, std::string_view text,
                                         const std::vector<WexoMatchFontFace>& fonts,
                                         const std::shared_ptr<WexoMatchFontToken>& token,
                                         const std::function<void(std::size_t, std::size_t)>& progress) {
  if (text.empty() || fonts.empty()) return {};
  // hardware_concurrency may return 0 when the number is unknown, so at least one worker is
  // assumed.
  const std::size_t workers =
      std::min<std::size_t>(std::max<std::size_t>(std::thread::hardware_concurrency(), 1), 8);
  // Rounded up so that no font is left over. Ten fonts and eight workers give chunks of 2, and the
  // last three workers find nothing to do.
  const std::size_t chunk = std::max<std::size_t>((fonts.size() + workers - 1) / workers, 1);
  std::mutex shared;
  std::vector<WexoMatchFontCandidate> all;
  std::size_t done = 0;
  const std::string line(text);
  auto work = [&](std::size_t worker) {
    const std::size_t begin = worker * chunk;
    if (begin >= fonts.size()) return;
    const std::size_t end = std::min(begin + chunk, fonts.size());
    FreeTypeLibrary library;  // FreeType objects are not shared between threads
    std::vector<WexoMatchFontCandidate> mine;
    std::size_t seen = 0;
    for (std::size_t i = begin; i < end; ++i) {
      // Tested before each face, so after a cancel a worker finishes at most the face it is
      // drawing.
      if (token && token->cancelled()) break;
      ++seen;
      const WexoMatchFontFace& face = fonts[i];
      if (face.psName.empty() || face.psName[0] == '.' || face.psName.rfind("LastResort", 0) == 0) continue;
      const std::optional<WexoMatchFontShape> drawn = renderWith(library.lib, line, face);
      if (!drawn) continue;
      mine.push_back({face.psName, face.displayName, face.family, similarity(sample, *drawn)});
    }
    std::size_t reached = 0;
    {
      // Results are gathered privately and merged once, so the lock is held briefly.
      std::lock_guard lock(shared);
      all.insert(all.end(), mine.begin(), mine.end());
      done += seen;
      reached = done;
    }
    // Runs outside the lock, once per non-empty chunk rather than per face. Calls can overlap or
    // arrive with a smaller count after a larger one, so the callback must cope with both.
    if (progress) progress(reached, fonts.size());
  };
  std::vector<std::thread> threads;
  threads.reserve(workers - 1);
  // Starts at 1 because the calling thread does chunk 0 itself.
  for (std::size_t w = 1; w < workers; ++w) threads.emplace_back(work, w);
  work(0);
  // The workers hold references to the locals above, so all must end before the list is read or
  // the function returns.
  for (std::thread& thread : threads) thread.join();
  if (token && token->cancelled()) return {};
  std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
    // Chunks merge in whatever order the threads finish; the name settles equal scores so that the
    // list does not depend on timing.
    return a.score != b.score ? a.score > b.score : a.displayName < b.displayName;
  });
  if (all.size() > kMaxCandidates) all.resize(kMaxCandidates);
  return all;
}

}  // namespace brenlow::WexoMatchFontMatcher
