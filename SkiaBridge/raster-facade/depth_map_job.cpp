/*
 * Turns a depth map into an 8-bit plane of the document's size and stores it as a channel, a layer
 * mask, a selection or a layer. The request is checked against the document first, then the
 * samples are oriented, optionally refined against the composite, and reduced to bytes; the
 * document changes only in the final switch. Separately, the job remembers the opened file's date
 * and size and the picture's dimensions. Those are later compared with the current file, document
 * and applied History steps to decide whether the file's embedded depth still fits.
 */
#include "SkiaBridge/raster-facade/depth_map_job.h"

#include <algorithm>
#include <system_error>

#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/print_composites.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "platform/set_error.h"
#include "raster-engine/filters/depth_map.h"
#include "raster-engine/history/mask_swap_change.h"
#include "raster-engine/history/pixel_tx.h"
#include "raster-engine/layers/layer_tree_queries.h"
#include "raster-engine/layers/new_layers.h"
#include "raster-engine/selection/saved_selections.h"

namespace skiabridge {
namespace {

// Serves both as the History step's label and as the base name of a new layer.
constexpr const char* kLabel = "Depth Map";

// These modes are refused for the channel, mask and layer outputs; only the selection output
// accepts them.
bool flat_mode(photodoc::Mode mode) { return mode == photodoc::Mode::Bitmap || mode == photodoc::Mode::Indexed; }

// The colour planes a new layer of the mode gets: the depth in the lightness
// or black plane, neutral values in the others.
bool layer_planes(photodoc::DivuzDocument& doc, const photodoc::Plane8& depth, std::vector<photodoc::Plane8>& planes) {
  const std::int32_t rows = doc.height, cols = doc.width;
  auto filled = [&](std::uint8_t v) { return photodoc::Plane8::allocate(rows, cols, v); };
  switch (doc.mode) {
    case photodoc::Mode::Grayscale: planes.push_back(depth.clone()); break;
    // The same depth in all three planes makes a neutral grey layer.
    case photodoc::Mode::RGB:
      for (int i = 0; i < 3; ++i) planes.push_back(depth.clone());
      break;
    case photodoc::Mode::Lab:
      planes.push_back(depth.clone());
      // 128 is the neutral a and b value, so only lightness carries the depth.
      planes.push_back(filled(128));
      planes.push_back(filled(128));
      break;
    case photodoc::Mode::CMYK:
      // 255 means no ink, which leaves cyan, magenta and yellow empty and the depth in black
      // alone.
      for (int i = 0; i < 3; ++i) planes.push_back(filled(255));
      planes.push_back(depth.clone());
      break;
    // Multichannel ends up here, since applyDepthMap refuses Bitmap and Indexed before asking for
    // planes. The new layer matches the plane count of the Background, or of the active pixel
    // layer when there is no Background, and gets at least one plane.
    default: {
      const photodoc::PixelLayer* source = doc.background_layer();
      if (source == nullptr) source = doc.active_pixel_layer();
      const std::size_t count = source != nullptr && !source->planes.empty() ? source->planes.size() : 1;
      for (std::size_t i = 0; i < count; ++i) planes.push_back(depth.clone());
      break;
    }
  }
  // Allocation failures are not checked one by one above; a single plane without data fails the
  // whole set here.
  return std::all_of(planes.begin(), planes.end(), [](const photodoc::Plane8& p) { return p.has_data(); });
}

}  // namespace

// The index counts within alpha_channels only, leaving out the colour channels. applyDepthMap uses
// it to choose between replacing a channel and appending one.
std::int64_t DepthMapJob::depthAlphaChannelIndexNamed(const std::string& name) const {
  const photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (doc == nullptr || name.empty()) return -1;
  for (std::size_t i = 0; i < doc->alpha_channels.size(); ++i) {
    if (doc->alpha_channels[i].name == name) return static_cast<std::int64_t>(i);
  }
  return -1;
}

std::vector<std::uint8_t> DepthMapJob::depthProxyRGBAWithMaxDim(std::int64_t maxDim, std::int32_t* outWidth,
                                                                std::int32_t* outHeight,
                                                                std::int64_t* outRowBytes) const {
  std::int32_t w = 0, h = 0;
  std::vector<std::uint8_t> rgba = session_.printing().compositeRGBAWithMaxDim(std::max<std::int64_t>(maxDim, 8), &w, &h);
  // An empty buffer and zero sizes go together, so the caller never gets dimensions without
  // pixels.
  if (rgba.empty() || w < 1 || h < 1) rgba.clear(), w = 0, h = 0;
  if (outWidth != nullptr) *outWidth = w;
  if (outHeight != nullptr) *outHeight = h;
  if (outRowBytes != nullptr) *outRowBytes = 4 * static_cast<std::int64_t>(w);
  return rgba;
}

// Refusals that depend on the document or the target come before the costly pipeline. A false
// return puts the reason in `error` where one is passed, and `outIndex` then holds -1.
bool DepthMapJob::applyDepthMap(const WexoDepthMap& map, bool invert, double lowPercentile, double highPercentile,
                                bool refineEdges, std::int32_t output, const std::string& channelName,
                                bool replaceExisting, std::int64_t* outIndex, std::string* error) {
  if (outIndex != nullptr) *outIndex = -1;
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (doc == nullptr) return platform::refuse(error, "There is no raster document.");
  // The INT32_MAX limits make the narrowing casts below lossless and keep the 64-bit product from
  // overflowing. More samples than rows * cols are accepted, and the surplus is dropped when they
  // are copied.
  if (map.rows < 1 || map.cols < 1 || map.rows > INT32_MAX || map.cols > INT32_MAX ||
      map.samples.size() < static_cast<std::uint64_t>(map.rows) * static_cast<std::uint64_t>(map.cols)) {
    return platform::refuse(error, "Depth Map: the depth data is empty.");
  }
  photodoc::History& history = session_.history();
  if (history.open) return platform::refuse(error, "A History step is already open.");
  if (doc->height < 1 || doc->width < 1) return platform::refuse(error, "The document has no size.");
  const bool flat = flat_mode(doc->mode);
  if (output == kDepthOutputLayer && flat) return platform::refuse(error, "Bitmap and Indexed documents have no layers.");
  const std::string name = channelName.empty() ? std::string("Depth") : channelName;
  std::int64_t replaced = -1;
  if (output == kDepthOutputLayerMask) {
    if (flat) return platform::refuse(error, "Bitmap and Indexed documents have no layer masks.");
    // The mask goes to whichever layer is active, so one must exist, must not be the Background
    // and must not be locked.
    const photodoc::Layer* layer = doc->active_layer != 0 ? doc->layers.find(doc->active_layer) : nullptr;
    if (layer == nullptr) return platform::refuse(error, "Select the layer that should take the mask first.");
    if (layer == doc->background_layer()) {
      return platform::refuse(error, "The Background cannot have a layer mask; convert it to a layer first.");
    }
    if (layer->locked) return platform::refuse(error, "A locked layer cannot take a mask.");
  } else if (output == kDepthOutputChannel) {
    if (flat) return platform::refuse(error, "Bitmap and Indexed documents have no alpha channels.");
    // The name is looked up even when replacing is not allowed, so that a clash is reported
    // instead of creating a second channel of that name.
    replaced = depthAlphaChannelIndexNamed(name);
    if (replaced >= 0 && !replaceExisting) {
      return platform::refuse(error, "A channel called \u201c" + name + "\u201d already exists.");
    }
    // Replacing adds nothing to the total. With three colour channels and thirteen alphas, a new
    // channel would make 17 and is refused, while replacing one stays at 16 and passes.
    const std::int64_t channels = photodoc::selection_ops::color_channel_count(*doc) +
                                  static_cast<std::int64_t>(doc->alpha_channels.size()) + (replaced >= 0 ? 0 : 1);
    if (channels > photodoc::selection_ops::kMaxDocumentChannels) {
      return platform::refuse(error, "A document can hold 16 channels.");
    }
  }

  photodoc::depth::DepthMapData data;
  data.rows = static_cast<std::int32_t>(map.rows);
  data.cols = static_cast<std::int32_t>(map.cols);
  // A copy is taken because the orientation step works on `data`, while the caller's map is const.
  data.samples.assign(map.samples.begin(), map.samples.begin() + static_cast<std::ptrdiff_t>(map.rows * map.cols));
  data.isDisparity = map.isDisparity;
  // A quarter turn exchanges rows and columns, so orientation has to be settled before the
  // pipeline fits the samples to the document's height and width.
  if (!photodoc::depth::apply_orientation(data, map.exifOrientation)) {
    return platform::refuse(error, "Depth Map: the depth data could not be oriented.");
  }
  std::vector<float> guide;
  // The guide is the luma of the composite and is used only when it has exactly the document's
  // size. If no such composite comes back, the guide stays empty and the map is written without
  // edge refinement; this is not an error.
  if (refineEdges) {
    std::int32_t w = 0, h = 0;
    const std::vector<std::uint8_t> rgba =
        session_.printing().compositeRGBAWithMaxDim(std::max(doc->width, doc->height), &w, &h);
    if (w == doc->width && h == doc->height && !rgba.empty()) photodoc::depth::rgba_luma(rgba.data(), w, h, 4 * static_cast<std::int64_t>(w), guide);
  }
  photodoc::depth::PipelineOptions options;
  options.lowPercentile = lowPercentile;
  options.highPercentile = highPercentile;
  options.invert = invert;
  // Follows the guide actually obtained, not the caller's request.
  options.refineEdges = !guide.empty();
  options.guided = {0, 0.001, 0, 0};
  // The view points into `guide`, which must therefore stay alive and unresized until the pipeline
  // returns. With an empty guide, null is passed in place of the view.
  const photodoc::fast::ConstPlaneF guideView(guide.data(), doc->width, doc->height, doc->width);
  std::vector<float> values;
  std::string why;
  if (!photodoc::depth::depth_pipeline(data, doc->height, doc->width, guide.empty() ? nullptr : &guideView, options,
                                       values, &why)) {
    return platform::refuse(error, why.empty() ? "Depth Map: the depth data could not be processed." : why);
  }
  photodoc::Plane8 plane;
  if (!photodoc::depth::to_plane8(values.data(), doc->height, doc->width, plane)) {
    return platform::refuse(error, "Depth Map: the plane could not be allocated.");
  }
  values = {};

  switch (output) {
    case kDepthOutputChannel: {
      photodoc::AlphaChannel channel;
      channel.name = name;
      channel.plane = std::move(plane);
      channel.overlayRGBA = photodoc::selection_ops::kNewChannelOverlayRGBA;
      channel.overlayOpacity = photodoc::selection_ops::kNewChannelOverlayOpacity;
      // A new channel goes at the end of the list.
      std::int32_t index = static_cast<std::int32_t>(doc->alpha_channels.size());
      // A replacement keeps the old channel's place and overlay colour and opacity. They are
      // copied now because the removal below takes the old channel out of the list.
      if (replaced >= 0) {
        const photodoc::AlphaChannel& old = doc->alpha_channels[static_cast<std::size_t>(replaced)];
        channel.overlayRGBA = old.overlayRGBA;
        channel.overlayOpacity = old.overlayOpacity;
        index = static_cast<std::int32_t>(replaced);
      }
      photodoc::PixelTx tx(history, *doc, kLabel, error);
      if (!tx.is_open()) return false;
      // Removal has to come first. Inserting first would push the old channel to index + 1, and
      // removing at `index` would then delete the new one. Both changes share one transaction, so
      // a single undo restores the old channel.
      if (replaced >= 0) tx.apply(std::make_unique<photodoc::selection_ops::AlphaChannelRemoveChange>(index));
      tx.apply(std::make_unique<photodoc::selection_ops::AlphaChannelInsertChange>(index, std::move(channel)));
      tx.commit();
      if (outIndex != nullptr) *outIndex = index;
      return true;
    }
    case kDepthOutputLayerMask: {
      photodoc::Layer* layer = doc->active_layer != 0 ? doc->layers.find(doc->active_layer) : nullptr;
      if (layer == nullptr) return platform::refuse(error, "The active layer is gone.");
      photodoc::LayerMask mask;
      mask.plane = std::move(plane);
      // The mask plane covers the whole document, not just the layer's extent.
      mask.bounds = {0, 0, doc->height, doc->width};
      mask.default_value = 0;
      // An existing mask is replaced, but its enabled and linked flags carry over; a layer without
      // a mask gets both switched on.
      mask.enabled = layer->mask ? layer->mask->enabled : true;
      mask.linked = layer->mask ? layer->mask->linked : true;
      const std::uint64_t id = layer->id;
      photodoc::PixelTx tx(history, *doc, kLabel, error);
      if (!tx.is_open()) return false;
      tx.apply(photodoc::MaskSwapChange::holding(id, &mask));
      tx.commit();
      return true;
    }
    // The plane is loaded at offset 0, 0 and replaces the current selection. History and label are
    // handed to load_selection, so no transaction is opened here.
    case kDepthOutputSelection:
      return session_.runLayerCommand("Depth Map: the selection could not be loaded.", error, [&](std::string* m) {
        return photodoc::selection_ops::load_selection(*doc, history, plane, 0, 0, photodoc::CombineMode::Replace, m,
                                                       kLabel);
      });
    case kDepthOutputLayer: {
      std::vector<photodoc::Plane8> planes;
      if (!layer_planes(*doc, plane, planes)) return platform::refuse(error, "Depth Map: the layer could not be allocated.");
      // The first such layer is called plainly "Depth Map"; a unique name is made only when that
      // one is taken.
      const std::string layerName = photodoc::layer_ops::name_in_use(*doc, kLabel)
                                        ? photodoc::layer_ops::unique_layer_name(*doc, kLabel)
                                        : std::string(kLabel);
      // The planes are moved out inside the lambda, so it can do its work only once.
      // add_pixel_layer signals failure with 0, which the comparison turns into false.
      return session_.runLayerCommand("Depth Map: the layer could not be created.", error, [&](std::string* m) {
        return photodoc::layer_ops::add_pixel_layer(*doc, history, layerName, std::move(planes), std::nullopt,
                                                    {0, 0, doc->height, doc->width}, doc->active_layer, kLabel,
                                                    m) != 0;
      });
    }
    default: return platform::refuse(error, "Depth Map: unknown output.");
  }
}

// Has to run after the document is loaded, because it records the document's dimensions. The old
// record is dropped first, so if the file's date or size cannot be read nothing is remembered and
// embeddedDepthAvailable refuses.
void DepthMapJob::noteOpenedFile(const std::filesystem::path& url) {
  opened_.reset();
  const photodoc::DivuzDocument* doc = session_.divuzDocument();
  std::error_code ec;
  const auto modified = std::filesystem::last_write_time(url, ec);
  if (doc == nullptr || ec) return;
  const auto bytes = std::filesystem::file_size(url, ec);
  if (ec) return;
  opened_ = OpenedFile{url, modified, bytes, doc->height, doc->width};
}

bool DepthMapJob::reorientedSinceOpen() const {
  const photodoc::History& history = session_.history();
  // Steps from `position` onwards are undone and do not count: a flip that has been undone no
  // longer blocks the embedded depth.
  for (std::uint64_t i = 0; i < history.position && i < history.steps.size(); ++i) {
    const photodoc::History::Step& step = *history.steps[i];
    if (!step.spill_path.empty()) return true;
    for (const auto& record : step.records) {
      // A flip or a half turn leaves rows and columns unchanged, so the size comparison in
      // embeddedDepthAvailable cannot notice it; the record kind can.
      if (std::string_view(record->kind()) == "DocumentGeometry") return true;
    }
  }
  return false;
}

bool DepthMapJob::embeddedDepthAvailable(const std::optional<std::filesystem::path>& url, std::string* reason) const {
  // Passing this check means `url` holds a path, which the dereferences below rely on.
  if (!depth_source::embeddedDepthAvailableAtURL(url, reason)) return false;
  const photodoc::DivuzDocument* doc = session_.divuzDocument();
  std::error_code ec;
  const bool same_file = opened_ && opened_->url == *url;
  // Testing same_file first means opened_ is dereferenced only when it is set.
  if (!same_file || doc == nullptr || doc->height != opened_->rows || doc->width != opened_->cols ||
      reorientedSinceOpen()) {
    return platform::refuse(reason, "The picture's size or orientation has changed since the file was opened.");
  }
  const auto modified = std::filesystem::last_write_time(*url, ec);
  // The size is queried only if the date was read, because a second successful call would clear
  // `ec` and hide the first failure.
  const auto bytes = ec ? 0 : std::filesystem::file_size(*url, ec);
  // The date is compared for equality, so a file replaced by an older copy is refused as well.
  if (ec || modified != opened_->modified || bytes != opened_->bytes) {
    return platform::refuse(reason, "The file has changed since it was opened.");
  }
  return true;
}

}  // namespace skiabridge
