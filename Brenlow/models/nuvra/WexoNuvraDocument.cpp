/*
 * Moves pictures between the open document and the Nuvra client, in both directions. Going out,
 * the flattened document becomes a named PNG and the selection a one-channel PNG of the same size.
 * Coming back, a job is first checked for success, then its downloaded bytes are decoded, drawn
 * onto a transparent canvas as large as the document, optionally feathered, and placed as a layer.
 * Pixels held in memory have their colour multiplied by alpha; only the PNG writer undoes that.
 * The state kept between calls is two process-wide hooks, through which the owner supplies a
 * picture's name and hears about a new layer.
 */
#include "Brenlow/models/nuvra/WexoNuvraDocument.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/raster-facade/smart_objects.h"
#include "platform/log.h"
#include "platform/worker_pool.h"
#include "raster-engine/kernels/distance_transform.h"

namespace brenlow::nuvra {

namespace {

// Built on first use, so it can be set or read at any point of start-up. Empty until setOwnerHooks
// fills it, hence the test before each call.
std::function<std::optional<std::string>(const skiabridge::RasterSession&)>& nameHook() {
  static std::function<std::optional<std::string>(const skiabridge::RasterSession&)> hook;
  return hook;
}

std::function<void(skiabridge::RasterSession&)>& refreshHook() {
  static std::function<void(skiabridge::RasterSession&)> hook;
  return hook;
}

// A canvas of width × height with `image` drawn stretched over `rect`,
// nearest pixel; none when it cannot be allocated.
std::optional<WexoNvrImage> drawnCanvas(const WexoNvrImage& image, std::int32_t width, std::int32_t height,
                                        WexoNvrRect rect) {
  // Only four-channel sources are taken, since the copy below moves four bytes per pixel.
  if (width < 1 || height < 1 || image.width < 1 || image.height < 1 || image.channels != 4) return std::nullopt;
  WexoNvrImage canvas;
  canvas.width = width;
  canvas.height = height;
  try {
    // Zero bytes are transparent, so whatever the rectangle does not cover stays clear.
    canvas.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  // A rectangle with a zero side means the image at its own size in the top left corner. A
  // negative or NaN side instead leaves the canvas empty on the next line.
  if (rect.width == 0 || rect.height == 0) rect = {0, 0, static_cast<double>(image.width), static_cast<double>(image.height)};
  if (!(rect.width > 0) || !(rect.height > 0)) return canvas;
  // Pixels whose centres lie inside the rectangle take the nearest source pixel.
  const auto first = [](double edge) { return static_cast<long long>(std::ceil(edge - 0.5)); };
  // The range is half open and clipped to the canvas: edges 2 and 5 give columns 2, 3 and 4,
  // because ceil(1.5) is 2 and ceil(4.5) is 5. Two rectangles that share an edge therefore neither
  // overlap nor leave a gap.
  const long long x0 = std::max(0LL, first(rect.x)), x1 = std::min<long long>(width, first(rect.x + rect.width));
  const long long y0 = std::max(0LL, first(rect.y)), y1 = std::min<long long>(height, first(rect.y + rect.height));
  if (x0 >= x1 || y0 >= y1) return canvas;
  // The source column depends on x alone, so it is worked out once and then only read by the
  // parallel rows.
  std::vector<std::int32_t> column(static_cast<std::size_t>(x1 - x0));
  for (long long x = x0; x < x1; ++x) {
    // Maps the pixel's centre back into the source. With 100 source pixels over a width of 200
    // from x 0, column 3 gives 3.5 × 100 / 200 = 1.75, so source column 1.
    const double s = (static_cast<double>(x) + 0.5 - rect.x) * image.width / rect.width;
    column[static_cast<std::size_t>(x - x0)] =
        static_cast<std::int32_t>(std::clamp<double>(std::floor(s), 0, image.width - 1));
  }
  // Bands count from y0, not from the canvas top, and each writes its own rows, so they need no
  // lock.
  platform::parallel_bands(static_cast<int>(y1 - y0), 16, 0, [&](int a, int b) {
    for (int k = a; k < b; ++k) {
      const long long y = y0 + k;
      const double s = (static_cast<double>(y) + 0.5 - rect.y) * image.height / rect.height;
      const auto sy = static_cast<std::size_t>(std::clamp<double>(std::floor(s), 0, image.height - 1));
      const std::uint8_t* in = image.pixels.data() + sy * static_cast<std::size_t>(image.width) * 4;
      std::uint8_t* out = canvas.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4;
      for (long long x = x0; x < x1; ++x)
        std::copy_n(in + static_cast<std::size_t>(column[static_cast<std::size_t>(x - x0)]) * 4, 4, out + x * 4);
    }
  });
  return canvas;
}

}  // namespace

// Replaces both hooks together. An empty nameOf makes unnamed uploads "Untitled"; an empty refresh
// is skipped after a layer is placed.
void WexoNuvraDocument::setOwnerHooks(
    std::function<std::optional<std::string>(const skiabridge::RasterSession&)> nameOf,
    std::function<void(skiabridge::RasterSession&)> refresh) {
  nameHook() = std::move(nameOf);
  refreshHook() = std::move(refresh);
}

// All refusals that need only the document's mode and size come before the encoding, which is the
// costly step. The messages are written for the user.
WexoNuvraDocument::Upload WexoNuvraDocument::prepareUpload(skiabridge::RasterSession& model,
                                                           const std::optional<std::string>& suggestedName) {
  if (!model.hasDocument()) throw WexoNuvraError::document("Open a picture first.");
  if (model.mode() == 4)
    throw WexoNuvraError::document(
        "Nuvra cannot work on a CMYK picture. Convert it with Image ▸ Mode ▸ RGB Color first.");
  if (model.mode() == 6)
    throw WexoNuvraError::document(
        "Nuvra cannot work on a Multichannel picture. Convert it with Image ▸ Mode ▸ RGB Color first.");
  // Negative sizes become 0 before the unsigned cast, which would otherwise turn them into huge
  // numbers. A picture of exactly the limit still passes.
  if (static_cast<std::uint64_t>(std::max<std::int64_t>(0, model.cols())) *
          static_cast<std::uint64_t>(std::max<std::int64_t>(0, model.rows())) >
      kMaxUploadPixels) {
    throw WexoNuvraError::document(
        "Nuvra works on pictures of at most 100 megapixels. Make this one smaller with Image ▸ Image Size first.");
  }
  std::vector<std::uint8_t> png;
  std::string why;
  if (!model.files().encodeFlatPNG(&png, &why))
    throw WexoNuvraError::document("The picture could not be prepared for Nuvra: " + why);
  // An encoder that reports success but yields no bytes counts as a failure too.
  if (png.empty()) throw WexoNuvraError::document("The picture could not be prepared for Nuvra.");
  std::string name;
  // An empty suggestion counts as none, so the hook is still asked.
  if (suggestedName && !suggestedName->empty()) {
    name = *suggestedName;
  } else if (nameHook()) {
    name = nameHook()(model).value_or("");
  }
  if (name.empty()) name = "Untitled";
  // A slash would read as a folder separator in the file name: "a/b" goes out as "a-b.png".
  std::replace(name.begin(), name.end(), '/', '-');
  Upload upload;
  upload.data.assign(png.begin(), png.end());
  upload.filename = name + ".png";
  return upload;
}

std::optional<std::vector<std::uint8_t>> WexoNuvraDocument::pngData(const WexoNvrImage& image, double resolution) {
  // Values outside the open range 1 to 100000, NaN included, are written as 72.
  const double r = resolution > 1 && resolution < 100000 ? resolution : 72;
  // The buffer may be longer than the picture needs but never shorter, as the loops below index it
  // by width and height.
  if (image.width < 1 || image.height < 1 || (image.channels != 1 && image.channels != 4) ||
      image.pixels.size() < static_cast<std::size_t>(image.width) * image.height * image.channels) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> out;
  if (image.channels == 1) {
    if (!skiabridge::FileRoad::encodePNGRows(image.pixels.data(), image.width, image.height, 1, r, &out))
      return std::nullopt;
    return out;
  }
  // PNG keeps straight colour.
  std::vector<std::uint8_t> straight(image.pixels.size());
  platform::parallel_bands(image.height, 16, 0, [&](int a, int b) {
    for (std::size_t i = static_cast<std::size_t>(a) * image.width * 4; i < static_cast<std::size_t>(b) * image.width * 4;
         i += 4) {
      const unsigned alpha = image.pixels[i + 3];
      for (int c = 0; c < 3; ++c) {
        const unsigned v = image.pixels[i + c];
        // Divides the colour by alpha, rounded to nearest: value 64 at alpha 128 gives (16320 +
        // 64) / 128 = 128. Alpha 0 would divide by zero and becomes black; a colour above its
        // alpha would pass 255 and is capped.
        straight[i + c] = alpha == 0 ? 0 : static_cast<std::uint8_t>(std::min(255u, (v * 255 + alpha / 2) / alpha));
      }
      straight[i + 3] = static_cast<std::uint8_t>(alpha);
    }
  });
  if (!skiabridge::FileRoad::encodePNGRows(straight.data(), image.width, image.height, 4, r, &out)) return std::nullopt;
  return out;
}

// Returns none both when nothing is selected and when the mask cannot be made, so a caller cannot
// tell the two apart.
std::optional<std::vector<std::uint8_t>> WexoNuvraDocument::selectionMaskPNG(skiabridge::RasterSession& model) {
  if (!model.hasDocument() || !model.selection().hasSelection()) return std::nullopt;
  const std::int64_t cols = model.cols(), rows = model.rows();
  if (cols <= 0 || rows <= 0) return std::nullopt;
  WexoNvrImage mask;
  mask.pixels = model.selection().selectionCoveragePlane();
  // One coverage byte per document pixel is required, so the mask lines up with the uploaded
  // picture.
  if (mask.pixels.size() < static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows)) return std::nullopt;
  mask.width = static_cast<std::int32_t>(cols);
  mask.height = static_cast<std::int32_t>(rows);
  mask.channels = 1;
  return pngData(mask, model.dpi());
}

// Fades the patch in place towards its transparent pixels. Every failure returns before the first
// pixel is written, so on false the image is unchanged.
bool WexoNuvraDocument::featherPatchRGBA(WexoNvrImage& image, int radius, std::string* error) {
  if (image.channels != 4 || image.width < 1 || image.height < 1) {
    if (error) *error = "the patch is not an RGBA image";
    return false;
  }
  if (radius < 1) return true;
  const std::size_t count = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
  std::vector<std::uint8_t> alpha(count);
  for (std::size_t i = 0; i < count; ++i) alpha[i] = image.pixels[i * 4 + 3];
  std::vector<std::int32_t> squared;
  try {
    squared.resize(count);
  } catch (const std::bad_alloc&) {
    if (error) *error = "out of memory";
    return false;
  }
  // Distances to the nearest transparent pixel.
  if (!photodoc::fast::distance_transform(alpha.data(), image.width, image.height, image.width, 1, true,
                                          squared.data(), error)) {
    return false;
  }
  const double r = radius;
  platform::parallel_bands(image.height, 16, 0, [&](int a, int b) {
    for (std::size_t i = static_cast<std::size_t>(a) * image.width; i < static_cast<std::size_t>(b) * image.width; ++i) {
      // The transform yields squared distances, hence the root.
      const double d = std::sqrt(static_cast<double>(squared[i]));
      // From the radius inwards pixels stay as they are; a factor above 1 would brighten them.
      if (d >= r) continue;
      // With radius 4, a pixel at distance 1 keeps a quarter, so 200 becomes 50. Alpha is scaled
      // along with the colour, which keeps the colour premultiplied.
      const double f = d / r;
      for (int c = 0; c < 4; ++c)
        image.pixels[i * 4 + c] = static_cast<std::uint8_t>(std::lround(image.pixels[i * 4 + c] * f));
    }
  });
  return true;
}

// Draws first and feathers afterwards, so the radius counts document pixels however much the image
// was stretched. A failed feather costs only the soft edge: the patch is returned with a hard one.
std::optional<WexoNvrImage> WexoNuvraDocument::featheredPatch(const WexoNvrImage& image, std::int32_t width,
                                                              std::int32_t height, int radius, const WexoNvrRect& rect) {
  std::optional<WexoNvrImage> canvas = drawnCanvas(image, width, height, rect);
  if (!canvas) return std::nullopt;
  std::string why;
  if (!featherPatchRGBA(*canvas, std::clamp(radius, 0, 20), &why)) {
    platform::log(platform::LogLevel::Warn, "",
                  "[Nuvra] feather " + std::to_string(radius) + " px skipped: " + (why.empty() ? "?" : why));
    return drawnCanvas(image, width, height, rect);
  }
  return canvas;
}

// Meant for a job that has ended: any status but "succeeded", even a missing one, throws. A GPU
// still starting is tested before cancellation and so wins over it.
WexoNvrJob WexoNuvraDocument::checkFinishedNuvraJob(const WexoNvrJob& job) {
  platform::log(platform::LogLevel::Debug, "",
                "[Nuvra] " + job.type.value_or("job") + " " + job.status.value_or("?") + " · " + job.summary());
  if (job.status && *job.status == "succeeded") return job;
  if (std::optional<std::string> gpu = job.gpuStartingMessage()) throw WexoNuvraError::gpuStarting(*gpu);
  if (job.status && *job.status == "cancelled") throw WexoNuvraError::cancelled();
  throw WexoNuvraError::api(200, job.error && job.error->code ? *job.error->code : "failed",
                            job.error && job.error->message ? *job.error->message : "the job did not finish");
}

// Allows 16 bytes per document pixel plus 1 MiB: 1000 × 1000 gives 16,000,000 + 1,048,576 =
// 17,048,576 bytes. The fixed part leaves room for tiny pictures, and the final minimum matters
// where size_t is narrower than 64 bits.
std::size_t WexoNuvraDocument::downloadLimit(const skiabridge::RasterSession& model) {
  const auto pixels = static_cast<std::uint64_t>(std::max<std::int64_t>(1, model.cols())) *
                      static_cast<std::uint64_t>(std::max<std::int64_t>(1, model.rows()));
  const std::uint64_t limit = 16 * pixels + (std::uint64_t(1) << 20);
  return static_cast<std::size_t>(std::min<std::uint64_t>(limit, std::numeric_limits<std::size_t>::max()));
}

// Returns the new layer's id, never 0. Each refusal is thrown before a layer exists, so a failed
// call adds none.
std::uint64_t WexoNuvraDocument::applyNuvraResultToDocument(const std::string& bytes,
                                                            const std::optional<WexoNvrRect>& rect,
                                                            const std::string& layerName,
                                                            skiabridge::RasterSession& model, int featherRadius) {
  if (!model.hasDocument()) throw WexoNuvraError::document("Open a picture first.");
  if (model.mode() != 3 && model.mode() != 1)
    throw WexoNuvraError::document("A Nuvra result can only be added to an RGB or Grayscale picture.");
  const auto cols = static_cast<std::int32_t>(std::max<std::int64_t>(1, model.cols()));
  const auto rows = static_cast<std::int32_t>(std::max<std::int64_t>(1, model.rows()));
  // The channel count is not set here, and drawnCanvas accepts only 4, so this relies on the
  // record's default.
  WexoNvrImage result;
  std::string why;
  const std::vector<std::uint8_t> encoded(bytes.begin(), bytes.end());
  // Checked from the file's header: a result larger than the picture is
  // refused before its pixels are decoded.
  if (!skiabridge::SmartObjects::decodeImagePixels(encoded, static_cast<std::uint64_t>(cols) * rows, &result.pixels,
                                                   &result.width, &result.height, &why)) {
    // Compares the decoder's exact wording; if that text changes, the user gets the general
    // message below instead.
    if (why == "The image is larger than the picture.")
      throw WexoNuvraError::document("The result Nuvra sent is larger than the picture.");
    throw WexoNuvraError::document("The result Nuvra sent could not be read.");
  }
  // Without a rectangle the result is stretched over the whole picture, unlike a rectangle with a
  // zero side, which keeps the result's own size.
  const WexoNvrRect area = rect.value_or(WexoNvrRect{0, 0, static_cast<double>(cols), static_cast<double>(rows)});
  std::optional<WexoNvrImage> canvas = featherRadius < 1 ? drawnCanvas(result, cols, rows, area)
                                                         : featheredPatch(result, cols, rows, featherRadius, area);
  if (!canvas) throw WexoNuvraError::document("The result Nuvra sent could not be placed.");
  std::string refused;
  const std::uint64_t id =
      model.smartObjects().placeImagePixels(canvas->pixels.data(), cols, rows, layerName, &refused);
  if (id == 0)
    throw WexoNuvraError::document(refused.empty() ? std::string("The result could not be added as a layer.") : refused);
  // Runs only once the layer is in the document, so the owner redraws with it present.
  if (refreshHook()) refreshHook()(model);
  platform::log(platform::LogLevel::Debug, "", "[Nuvra] placed layer " + std::to_string(id) + " — " + layerName);
  return id;
}

}  // namespace brenlow::nuvra
