/*
 * Builds one-layer documents from decoded planes and gives the writers the steps they share. A
 * reader passes its planes to make_decoded_document, which checks them, moves them into a layer
 * and validates the result, with failures going through fail_decode. A writer calls
 * check_retro_image first, because retro_over_white and collect_palette then index the pixels by
 * width, height and stride without further bounds tests. Nothing is kept between calls, and
 * write_retro picks the writer.
 */
#include "raster-formats/historical/retro_assembly.h"

#include <cmath>
#include <cstring>
#include <unordered_map>

#include "raster-formats/historical/pcx_format.h"
#include "raster-formats/historical/sun_raster_format.h"
#include "raster-formats/historical/wbmp_format.h"
#include "raster-formats/historical/xbm_format.h"
#include "raster-formats/historical/xpm_format.h"

namespace photodoc {

namespace {

bool alpha_used(const Plane8& alpha) {
  for (std::int32_t y = 0; y < alpha.rows; ++y) {
    const std::uint8_t* row = alpha.row(y);
    for (std::int32_t x = 0; x < alpha.cols; ++x) {
      if (row[x] != 255) return true;
    }
  }
  return false;
}

}  // namespace

// Modes without a case of their own become kind 0, so a writer treats them as colour.
std::int32_t retro_kind_for_mode(Mode mode) {
  switch (mode) {
    case Mode::Bitmap:
      return 3;
    case Mode::Grayscale:
      return 1;
    case Mode::Indexed:
      return 2;
    default:
      return 0;
  }
}

const char* retro_kind_name(std::int32_t kind) {
  switch (kind) {
    case 0:
      return "RGB";
    case 1:
      return "Grayscale";
    case 2:
      return "Indexed Color";
    default:
      return "unknown";
  }
}

std::unique_ptr<DivuzDocument> fail_decode(std::string* error, const char* format_name, const std::string& message) {
  if (error) *error = std::string(format_name) + ": " + message;
  return nullptr;
}

std::unique_ptr<DivuzDocument> make_decoded_document(Mode mode, std::vector<Plane8>& planes, Plane8* alpha,
                                                     const std::uint8_t* colour_table, const char* format_name,
                                                     std::string* error, double resolution) {
  // A mode numbered above 5 counts as zero channels without asking mode_plane_count, and the next
  // test refuses it. That test also guarantees planes[0] exists before it serves as the size
  // reference.
  const int channels = static_cast<int>(mode) > 5 ? 0 : mode_plane_count(mode);
  if (channels < 1 || static_cast<int>(planes.size()) != channels) {
    return fail_decode(error, format_name, "internal plane count mismatch");
  }
  if (!planes[0].has_data()) return fail_decode(error, format_name, "plane allocation failed");
  const std::int32_t rows = planes[0].rows, cols = planes[0].cols;
  for (const Plane8& plane : planes) {
    if (!plane.has_data() || plane.rows != rows || plane.cols != cols) {
      return fail_decode(error, format_name, "internal plane geometry mismatch");
    }
  }
  const bool alpha_present = alpha && alpha->has_data();
  if (alpha_present && (alpha->rows != rows || alpha->cols != cols)) {
    return fail_decode(error, format_name, "internal alpha geometry mismatch");
  }
  const bool use_alpha = alpha_present && alpha_used(*alpha);

  auto doc = std::make_unique<DivuzDocument>();
  doc->mode = mode;
  doc->height = rows;
  doc->width = cols;
  doc->depth = 8;
  // NaN, infinities and values outside 1 to 30000 fall back to 72, so a reader may pass an
  // unchecked header value.
  doc->dpi = std::isfinite(resolution) && resolution >= 1 && resolution <= 30000 ? resolution : 72;
  if (mode == Mode::Indexed && colour_table) {
    std::memcpy(doc->color_table.r, colour_table, 256);
    std::memcpy(doc->color_table.g, colour_table + 256, 256);
    std::memcpy(doc->color_table.b, colour_table + 512, 256);
  } else {
    ColorTable::identity(&doc->color_table);
  }
  auto layer = std::make_unique<PixelLayer>();
  layer->bounds = {0, 0, rows, cols};
  // From here the caller's vector is empty, even if the insertion or the validation below fails.
  layer->planes = std::move(planes);
  planes.clear();
  if (use_alpha) {
    layer->alpha = std::move(*alpha);
    *alpha = Plane8{};
    layer->name = "Layer 0";
    layer->background = false;
  } else {
    layer->name = "Background";
    layer->background = true;
  }
  // The document takes ownership of the layer, and 0 stands for failure. The id must become the
  // active layer before validate runs over the finished document.
  const std::uint64_t id = doc->layers.insert(std::unique_ptr<Layer>(std::move(layer)), 0, -1);
  if (id == 0) return fail_decode(error, format_name, "layer install failed");
  doc->active_layer = id;
  std::string why;
  if (!doc->validate(&why)) return fail_decode(error, format_name, "decoded document invalid: " + why);
  return doc;
}

// The match is exact: an entry of (1, 1, 1) is not black. On false, `zero_is_black` keeps whatever
// value the caller gave it.
bool is_black_white_palette(const DecodedPalette& palette, std::uint8_t* zero_is_black) {
  if (palette.count != 2) return false;
  const auto is = [&](int i, std::uint8_t v) {
    return palette.red[i] == v && palette.green[i] == v && palette.blue[i] == v;
  };
  if (is(0, 0) && is(1, 255)) {
    if (zero_is_black) *zero_is_black = 1;
    return true;
  }
  if (is(0, 255) && is(1, 0)) {
    if (zero_is_black) *zero_is_black = 0;
    return true;
  }
  return false;
}

bool check_retro_image(const RetroImage& image, const char* format_name, std::string& error) {
  const std::string name(format_name);
  if (!image.pixels) return error = name + ": no pixels to write.", false;
  if (image.width < 1 || image.height < 1) return error = name + ": the image is empty.", false;
  if (image.width > kMaxDocumentWidth || image.height > kMaxDocumentHeight) {
    error = name + ": " + std::to_string(image.width) + "×" + std::to_string(image.height) +
            " is larger than this app can reopen (" + std::to_string(kMaxDocumentWidth) + "×" +
            std::to_string(kMaxDocumentHeight) + ").";
    return false;
  }
  // Four bytes a pixel, so a width of 10 needs a stride of at least 40; longer rows are fine.
  if (static_cast<std::uint64_t>(image.stride) < static_cast<std::uint64_t>(image.width) * 4) {
    return error = name + ": the row stride is shorter than a row of pixels.", false;
  }
  return true;
}

void retro_over_white(const RetroImage& image, std::int32_t row, std::int32_t column, std::uint8_t rgb[3]) {
  const std::uint8_t* p = image.pixels + static_cast<std::size_t>(row) * static_cast<std::size_t>(image.stride) +
                          static_cast<std::size_t>(column) * 4;
  const unsigned a = p[3];
  for (int c = 0; c < 3; ++c) {
    // Adding 127 before the division rounds to nearest. Black at alpha 128 gives (0 + 127 * 255 +
    // 127) / 255 = 127, and alpha 0 gives 255 whatever the stored colour.
    rgb[c] = a == 255 ? p[c] : static_cast<std::uint8_t>((p[c] * a + (255 - a) * 255 + 127) / 255);
  }
}

// Counting goes on after the limit while the list stops growing, so a return above `limit` tells
// the caller the palette does not fit. A limit below 1 means 256.
std::int32_t collect_palette(const RetroImage& image, std::int32_t limit, std::vector<std::uint32_t>* entries,
                             bool transparent_entry) {
  if (entries) entries->clear();
  if (!image.pixels || image.width < 1 || image.height < 1) return 0;
  if (limit < 1) limit = 256;
  std::vector<std::uint32_t> list;
  std::unordered_map<std::uint32_t, std::int32_t> seen;
  std::int32_t count = 0;
  bool transparent_seen = false;
  for (std::int32_t y = 0; y < image.height; ++y) {
    const std::uint8_t* row = image.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.stride);
    for (std::int32_t x = 0; x < image.width; ++x) {
      // All fully transparent pixels share one slot, which counts towards the limit. The marker's
      // top byte keeps it distinct from real colours.
      if (transparent_entry && row[x * 4 + 3] == 0) {
        if (!transparent_seen) {
          transparent_seen = true;
          if (count < limit) list.push_back(0x01000000u);
          ++count;
        }
        continue;
      }
      std::uint8_t rgb[3];
      retro_over_white(image, y, x, rgb);
      const std::uint32_t key = retro_colour_key(rgb);
      // Only a new colour is inserted and counted. Key and entry order the bytes differently: (1,
      // 2, 3) has key 0x010203 but entry 0x030201.
      if (seen.try_emplace(key, count).second) {
        if (count < limit) list.push_back(rgb[0] | static_cast<std::uint32_t>(rgb[1]) << 8 | static_cast<std::uint32_t>(rgb[2]) << 16);
        ++count;
      }
    }
  }
  if (entries && count <= limit) *entries = std::move(list);
  return count;
}

// Drops the directories and the last extension, then replaces each byte that is not an ASCII
// letter or digit: "icons/my-pic.v2.xbm" becomes "my_pic_v2". A leading dot is not an extension,
// so ".xbm" gives "_xbm". A leading digit gets an underscore in front, and an empty name becomes
// "image".
std::string retro_symbol_name(const std::string& file_name) {
  const std::size_t slash = file_name.rfind('/');
  std::string name = slash == std::string::npos ? file_name : file_name.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot != 0) name.resize(dot);
  for (char& c : name) {
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!keep) c = '_';
  }
  if (name.empty()) return "image";
  if (name[0] >= '0' && name[0] <= '9') name.insert(name.begin(), '_');
  return name;
}

bool write_retro(WexoRetroFormat format, const RetroImage& image, const std::string& symbol,
                 std::vector<std::uint8_t>& out, std::string& error) {
  switch (format) {
    case WexoRetroFormat::PCX:
      return write_pcx(image, out, error);
    case WexoRetroFormat::SunRaster:
      return write_sun_raster(image, 0, out, error);
    case WexoRetroFormat::XBM:
      return write_xbm(image, symbol, out, error);
    case WexoRetroFormat::XPM:
      return write_xpm(image, symbol, out, error);
    case WexoRetroFormat::WBMP:
      return write_wbmp(image, out, error);
  }
  // Reached only by a code outside the enum; clearing `out` keeps earlier bytes from passing for a
  // result.
  out.clear();
  error = "This format is not written here.";
  return false;
}

}  // namespace photodoc
