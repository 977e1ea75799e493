// The raster facade's document session: the jobs it makes, the undo spill
// folder and memory policy, the document guard and the document queries.
#include "SkiaBridge/raster-facade/raster_session.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

#include "SkiaBridge/raster-facade/WexoDivuzCanvas.h"
#include "SkiaBridge/raster-facade/camera_raw_documents.h"
#include "SkiaBridge/raster-facade/camera_raw_filter.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/image_geometry.h"
#include "SkiaBridge/raster-facade/engine_command.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/layer_thumbnails.h"
#include "SkiaBridge/raster-facade/layer_transforms_job.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "SkiaBridge/raster-facade/paths_job.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/adjustments_job.h"
#include "SkiaBridge/raster-facade/colour_sampling.h"
#include "SkiaBridge/raster-facade/fill_stroke_job.h"
#include "SkiaBridge/raster-facade/paint_job.h"
#include "SkiaBridge/raster-facade/modes_and_profiles.h"
#include "SkiaBridge/raster-facade/print_composites.h"
#include "SkiaBridge/raster-facade/filters_job.h"
#include "SkiaBridge/raster-facade/ofx_job.h"
#include "SkiaBridge/raster-facade/smart_objects.h"
#include "SkiaBridge/raster-facade/depth_map_job.h"
#include "raster-formats/encode/hdr_headroom.h"
#include "SkiaBridge/raster-facade/optics_job.h"
#include "SkiaBridge/raster-facade/isolate_masks_job.h"
#include "SkiaBridge/raster-facade/liquify_job.h"
#include "SkiaBridge/raster-facade/type_layers_job.h"
#include "platform/log.h"
#include "platform/numbers.h"
#include "platform/paths.h"
#include "platform/perf_log.h"
#include "platform/set_error.h"
#include "platform/user_defaults.h"
#include "raster-colour/lcms_objects.h"
#include "raster-engine/compositor/layer_blend.h"
#include "raster-engine/document/pixel_layer.h"

namespace skiabridge {

namespace {

// The folder names made in wireHistoryMemoryPolicy and the sweep both depend on this prefix. Its
// closing dash matters: the sweep splits names at dashes and expects the process id in the second
// part.
constexpr const char* kSpillPrefix = "BrenlowUndo-";
// 32 shifted left by 20 is 33,554,432 bytes, or 32 MiB.
constexpr std::uint64_t kMinSpillBytes = std::uint64_t{32} << 20;

// Shared by the sessions of this process, so that each folder gets its own number even when the
// process id is the same.
std::atomic<int> g_spill_counter{0};

// sysconf gives -1 for a value it cannot tell, and the result is then 0. Both factors are widened
// before the multiplication so the product is made in 64 bits.
std::uint64_t physical_memory_bytes() {
  long pages = sysconf(_SC_PHYS_PAGES);
  long page_size = sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || page_size <= 0) return 0;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size);
}

// The stale sweep may remove a folder only when its process has ended.
bool process_has_ended(long pid) {
  // kill treats zero and negative ids as process groups, so they must not reach it. The sweep
  // passes 0 for an id it cannot parse, which therefore counts as ended.
  if (pid <= 0) return true;
  if (pid == static_cast<long>(getpid())) return false;
  // Signal 0 delivers nothing and only tests for the process. EPERM means that it exists but
  // belongs to someone else, so it is still running.
  return kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM;
}

// Indexed by the numeric value of the document mode, so the order must follow that enum. An entry
// ending in a slash gets the bit depth added; the others are complete labels.
const char* const kModeDepthForms[] = {"Bitmap/1", "Gray/", "Indexed/8", "RGB/", "CMYK/", "Lab/", "Multichannel/"};

}  // namespace

// The jobs receive a reference to a session that is still being built, so their constructors
// should keep it without reading the session, as PrintComposites does. Members are initialised in
// the order the class declares them, whatever the order written here. The spill folder is not made
// here but in wireHistoryMemoryPolicy.
RasterSession::RasterSession()
    : history_(std::make_unique<photodoc::History>()),
      tonal_(std::make_unique<TonalPreviews>(*this)),
      filters_(std::make_unique<FiltersJob>(*this)),
      ofx_(std::make_unique<OFXJob>(*this)),
      files_(std::make_unique<FileRoad>(*this)),
      cameraRaw_(std::make_unique<CameraRawDocuments>(*this)),
      cameraRawFilter_(std::make_unique<CameraRawFilterJob>(*this)),
      geometry_(std::make_unique<ImageGeometry>(*this)),
      selection_(std::make_unique<SelectionJob>(*this)),
      modes_(std::make_unique<ModesAndProfiles>(*this)),
      printing_(std::make_unique<PrintComposites>(*this)),
      channels_(std::make_unique<ChannelsAndMasks>(*this)),
      layers_(std::make_unique<LayerCommands>(*this)),
      thumbnails_(std::make_unique<LayerThumbnails>(*this)),
      smartObjects_(std::make_unique<SmartObjects>(*this)),
      transforms_(std::make_unique<LayerTransformsJob>(*this)),
      pathsJob_(std::make_unique<PathsJob>(*this)),
      typeLayers_(std::make_unique<TypeLayersJob>(*this)),
      painting_(std::make_unique<PaintJob>(*this)),
      fillStroke_(std::make_unique<FillStrokeJob>(*this)),
      sampling_(std::make_unique<ColourSampling>(*this)),
      adjustments_(std::make_unique<AdjustmentsJob>(*this)),
      optics_(std::make_unique<OpticsJob>(*this)),
      depth_(std::make_unique<DepthMapJob>(*this)),
      isolateMasks_(std::make_unique<IsolateMasksJob>(*this)),
      liquify_(std::make_unique<LiquifyJob>(*this)) {}

RasterSession::~RasterSession() {
  // The session holds the canvas weakly, so it may be gone already. A canvas that has since been
  // bound to another document is left alone, and the test of doc_ keeps two null pointers from
  // passing as a match.
  if (std::shared_ptr<WexoDivuzCanvas> view = boundView_.lock()) {
    // Unbinding also lets go of the paths scene, which goes with this model.
    if (view->divuzDocument() == doc_.get() && doc_) view->unbindDivuzDocument();
  }
  boundView_.reset();
  // The history deletes its own spill files before the folder goes.
  history_.reset();
  // The path is empty when no folder could be made. The error_code form reports a failed removal
  // without throwing, which a destructor must not do.
  if (!spillDir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(spillDir_, ec);
  }
}

// Clears undo folders left in the temporary folder by processes that did not remove their own. A
// candidate must pass the prefix, the process check and the ownership check before anything is
// deleted. Trouble in reaching the temporary folder or in removing an entry is passed over
// silently, since the cleanup is not needed for a session to work.
void RasterSession::sweepStaleSpillDirectories() {
  std::error_code ec;
  std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
  if (ec) return;
  std::filesystem::directory_iterator it(temp, ec);
  if (ec) return;
  for (const auto& entry : it) {
    std::string name = entry.path().filename().string();
    if (name.rfind(kSpillPrefix, 0) != 0) continue;
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Splits at each dash, and the piece after the last one is added below the loop.
    // BrenlowUndo-4711-2 gives BrenlowUndo, 4711 and 2; a name with fewer than three parts is
    // skipped.
    for (std::size_t dash = name.find('-'); dash != std::string::npos; dash = name.find('-', start)) {
      parts.push_back(name.substr(start, dash - start));
      start = dash + 1;
    }
    parts.push_back(name.substr(start));
    if (parts.size() < 3) continue;
    long long pid = 0;
    if (!platform::parse_int(parts[1], &pid)) pid = 0;
    if (!process_has_ended(static_cast<long>(pid))) continue;
    // Only our own folders, never what a link points at.
    struct stat info {};
    if (lstat(entry.path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid()) continue;
    std::error_code remove_error;
    std::filesystem::remove_all(entry.path(), remove_error);
  }
}

// Gives the history its spill folder and its memory limits. Without a folder the session still
// works, and the limits are set either way.
void RasterSession::wireHistoryMemoryPolicy() {
  static std::once_flag swept;
  // Runs once per process, however many sessions are made, and before this session creates its own
  // folder.
  std::call_once(swept, &RasterSession::sweepStaleSpillDirectories);

  // The name carries the process id, which lets a later run tell whether the folder still has an
  // owner.
  int counter = ++g_spill_counter;
  std::string prefix = std::string(kSpillPrefix) + std::to_string(getpid()) + "-" + std::to_string(counter);
  std::string error;
  std::filesystem::path dir;
  if (platform::make_private_temp_dir(prefix, &dir, &error)) {
    // Remembered only on success, because the destructor deletes whatever this path names.
    spillDir_ = dir;
    history_->set_spill_directory(dir.string());
    history_->set_spill_limit(kMinSpillBytes);
  } else {
    platform::log(platform::LogLevel::Default, "Brenlow",
                  "[M5.5] undo spill directory unavailable (" + (error.empty() ? std::string("?") : error) +
                      ") — the History stays in RAM");
  }
  // A machine with 16 GiB gets a maximum of 4 GiB and a resident budget of 2 GiB. When the memory
  // size is unknown, both calls receive 0.
  std::uint64_t memory = physical_memory_bytes();
  history_->set_max_bytes(memory / 4);
  history_->set_resident_budget(memory / 8);
  // The sink captures nothing from the session, so it holds no reference that could go stale.
  history_->warning_sink = [](const std::string& message) {
    platform::log(platform::LogLevel::Default, "Brenlow", "[M5.5] undo spill: " + message);
  };
}

// The common guard for commands: it sets the error only when there is no document, and leaves it
// alone otherwise.
bool RasterSession::requireDocument(std::string* error) const {
  if (doc_) return true;
  platform::set_error(error, "There is no raster document.");
  return false;
}

// Compares addresses, not contents. Without a view or a document the answer is false, so an
// unbound canvas never matches an empty session.
bool RasterSession::canvasShowsDocument(const std::shared_ptr<WexoDivuzCanvas>& view) const {
  return view && doc_ && view->divuzDocument() == doc_.get();
}

// ---- Document queries ----

std::int64_t RasterSession::rows() const { return doc_ ? doc_->height : 0; }

std::int64_t RasterSession::cols() const { return doc_ ? doc_->width : 0; }

double RasterSession::dpi() const { return doc_ ? doc_->dpi : 72; }

// 3 is the RGB slot in kModeDepthForms. It stands in both for no document and for a mode value
// above 6.
int RasterSession::mode() const {
  if (!doc_) return 3;
  int value = static_cast<int>(doc_->mode);
  return value > 6 ? 3 : value;
}

std::string RasterSession::modeName() const { return doc_ ? photodoc::mode_name(doc_->mode) : std::string(); }

// The name is looked up once and kept in the document, although the method is const: bundled
// profiles first, then the profile's own description, then a fixed text. Code that replaces
// icc_profile has to clear icc_name too, or the old name keeps being returned.
std::string RasterSession::iccProfileName() const {
  if (!doc_ || doc_->icc_profile.empty()) return {};
  if (doc_->icc_name.empty()) {
    std::string name = ModesAndProfiles::bundledProfileNameForICC(doc_->icc_profile);
    if (name.empty()) name = ModesAndProfiles::profileDescription(doc_->icc_profile);
    doc_->icc_name = name.empty() ? "Embedded profile" : name;
  }
  return doc_->icc_name;
}

std::string RasterSession::titleProfileName() const {
  if (!doc_) return {};
  const std::vector<std::uint8_t>& icc = doc_->icc_profile;
  // An ICC header is 128 bytes long and holds the colour space signature in bytes 16 to 19.
  // Shorter data leaves the string empty, which matches no expected space.
  std::string space = icc.size() >= 128 ? std::string(icc.begin() + 16, icc.begin() + 20) : std::string();
  // The profile's name is used only if its space fits the document mode; a CMYK document carrying
  // an RGB profile reads Untagged CMYK. Signatures are four characters, hence the trailing blank
  // in the RGB and Lab ones.
  auto embedded_or = [&](const char* expected, const char* untagged) {
    return space == expected ? iccProfileName() : std::string(untagged);
  };
  switch (doc_->mode) {
    case photodoc::Mode::Bitmap:
      return "Untagged Bitmap";
    case photodoc::Mode::Grayscale:
      return embedded_or("GRAY", "Untagged Gray");
    case photodoc::Mode::Indexed:
    case photodoc::Mode::RGB:
      return embedded_or("RGB ", "Untagged RGB");
    case photodoc::Mode::CMYK:
      return embedded_or("CMYK", "Untagged CMYK");
    case photodoc::Mode::Lab:
      return embedded_or("Lab ", "Lab");
    case photodoc::Mode::Multichannel:
      return "Untagged Multichannel";
  }
  // Reached only by a mode value outside the enum, and treated as RGB like the fallback in mode().
  return "Untagged RGB";
}

bool RasterSession::quickMaskActive() const { return doc_ && photodoc::quick_mask_channel_index(*doc_) >= 0; }

// RGB at depth 16 gives RGB/16, while Bitmap/1 and Indexed/8 ignore the stored depth. Values above
// 6 use the RGB entry, which also keeps the index inside the table.
std::string RasterSession::modeDepthLabel() const {
  if (!doc_) return {};
  int value = static_cast<int>(doc_->mode);
  if (value > 6) value = 3;
  std::string label = kModeDepthForms[value];
  if (label.back() == '/') label += std::to_string(doc_->depth);
  return label;
}

std::int64_t RasterSession::layerCount() const { return doc_ ? doc_->layers.count() : 0; }

std::int64_t RasterSession::visibleLayerCount() const { return doc_ ? doc_->layers.visible_count() : 0; }

// An id of 0 means that no layer is active. Callers have to check for null, as the queries below
// do.
photodoc::Layer* RasterSession::activeLayer() const {
  if (!doc_ || doc_->active_layer == 0) return nullptr;
  return doc_->layers.find(doc_->active_layer);
}

std::string RasterSession::activeLayerName() const {
  photodoc::Layer* layer = activeLayer();
  return layer ? layer->name : std::string();
}

// Shifted by one so that 0 can mean no active layer; a kind numbered 0 is reported as 1.
int RasterSession::activeLayerKind() const {
  photodoc::Layer* layer = activeLayer();
  return layer ? static_cast<int>(layer->kind()) + 1 : 0;
}

// The cast to PixelLayer is valid only after is_pixel(), so the order of these tests matters.
bool RasterSession::activeLayerIsBackground() const {
  photodoc::Layer* layer = activeLayer();
  return layer && layer->is_pixel() && static_cast<photodoc::PixelLayer*>(layer)->background;
}

bool RasterSession::activeLayerHasMask() const {
  photodoc::Layer* layer = activeLayer();
  return layer && layer->mask.has_value();
}

// Counts colour channels only; alphaChannelCount() gives the others. Most modes have a fixed
// number, but Multichannel takes it from real planes.
std::int64_t RasterSession::channelCount() const {
  if (!doc_) return 0;
  switch (doc_->mode) {
    case photodoc::Mode::Bitmap:
    case photodoc::Mode::Grayscale:
    case photodoc::Mode::Indexed:
      return 1;
    case photodoc::Mode::RGB:
    case photodoc::Mode::Lab:
      return 3;
    case photodoc::Mode::CMYK:
      return 4;
    case photodoc::Mode::Multichannel:
      break;
  }
  // The active pixel layer decides, then the background layer, then 0. In Multichannel the count,
  // and flatBytes() with it, can therefore change when another layer becomes active.
  photodoc::Layer* active = activeLayer();
  if (active && active->is_pixel()) return static_cast<std::int64_t>(static_cast<photodoc::PixelLayer*>(active)->planes.size());
  if (photodoc::PixelLayer* background = doc_->background_layer()) return static_cast<std::int64_t>(background->planes.size());
  return 0;
}

std::int64_t RasterSession::alphaChannelCount() const {
  return doc_ ? static_cast<std::int64_t>(doc_->alpha_channels.size()) : 0;
}

// One byte per sample, without alpha channels or regard to the bit depth: 3000 by 2000 in RGB
// gives 18,000,000. The factors are widened first so that the product does not overflow 32 bits.
std::uint64_t RasterSession::flatBytes() const {
  if (!doc_) return 0;
  return static_cast<std::uint64_t>(channelCount()) * static_cast<std::uint64_t>(doc_->height) *
         static_cast<std::uint64_t>(doc_->width);
}

// Adds up what is actually stored: layer planes and alpha, masks and alpha channels, at one byte
// per sample. Planes without data add nothing.
std::uint64_t RasterSession::layeredBytes() const {
  if (!doc_) return 0;
  auto area = [](const photodoc::Plane8& plane) {
    return static_cast<std::uint64_t>(plane.rows) * static_cast<std::uint64_t>(plane.cols);
  };
  std::uint64_t sum = 0;
  doc_->layers.for_each([&](const photodoc::Layer& layer) {
    if (layer.is_pixel()) {
      const auto& pixel = static_cast<const photodoc::PixelLayer&>(layer);
      for (const photodoc::Plane8& plane : pixel.planes) {
        if (plane.has_data()) sum += area(plane);
      }
      if (pixel.alpha && pixel.alpha->has_data()) sum += area(*pixel.alpha);
    }
    // A mask is counted by the area of its bounds, on layers of any kind, not just pixel layers.
    if (layer.mask) sum += static_cast<std::uint64_t>(layer.mask->bounds.height()) * layer.mask->bounds.width();
  });
  for (const auto& channel : doc_->alpha_channels) {
    if (channel.plane.has_data()) sum += area(channel.plane);
  }
  // Never less than the flat size, so a 3000 by 2000 RGB document whose layers hold no data still
  // reports 18,000,000.
  return std::max(sum, flatBytes());
}

bool RasterSession::hasHDRHeadroom() const {
  const photodoc::DivuzDocument* document = divuzDocument();
  return document != nullptr && photodoc::has_hdr_headroom(*document);
}

// The plural is dropped for exactly one layer: 0 layers, 1 layer, 2 layers.
std::string RasterSession::summary() const {
  if (!doc_) return "no document";
  std::int64_t layers = layerCount();
  return std::string(photodoc::mode_name(doc_->mode)) + " " + std::to_string(doc_->width) + "×" +
         std::to_string(doc_->height) + " px @ " + platform::format_shortest(doc_->dpi) + " ppi, " +
         std::to_string(layers) + " layer" + (layers == 1 ? "" : "s");
}

// A layer that was never raised reads as 0. The lookup uses find, so asking about an unknown id
// adds no entry to the map.
std::uint64_t RasterSession::layerContentEpoch(std::uint64_t layer_id) const {
  auto it = layerContentEpoch_.find(layer_id);
  return it == layerContentEpoch_.end() ? 0 : it->second;
}

// The first raise creates the entry at 0 and makes it 1. A caller that keeps an earlier value can
// compare it to see that the content has changed.
void RasterSession::raiseLayerContentEpoch(std::uint64_t layerId) { ++layerContentEpoch_[layerId]; }

// The command runs only when a document exists, so it may use the document without a check of its
// own. Its reason is gathered in a local string and handed on together with the fallback text.
bool RasterSession::runLayerCommand(const char* fallback, std::string* error,
                                     const std::function<bool(std::string*)>& command) {
  if (!requireDocument(error)) return false;
  std::string why;
  return engine_command_result(command(&why), why, fallback, error);
}

std::vector<std::uint8_t> RasterSession::iccProfileData() const {
  return doc_ ? doc_->icc_profile : std::vector<std::uint8_t>();
}

std::string RasterSession::colorProofPreset() const { return doc_ ? doc_->proof_preset : std::string(); }

std::string RasterSession::colorProofPath() const { return doc_ ? doc_->proof_profile_path : std::string(); }

bool RasterSession::colorProofEnabled() const { return doc_ && doc_->proof_enabled; }

// The result tells whether anything changed, not whether the call succeeded: setting the same
// three values again returns false, as does having no document.
bool RasterSession::setColorProofPreset(const std::string& preset, const std::string& path, bool enabled) {
  if (!doc_) return false;
  if (doc_->proof_preset == preset && doc_->proof_profile_path == path && doc_->proof_enabled == enabled) return false;
  doc_->proof_preset = preset;
  doc_->proof_profile_path = path;
  doc_->proof_enabled = enabled;
  return true;
}

// Pauses layer previews first, then the profile preview, and remembers separately what each call
// reported. The const_cast lets const callers use it although pausing changes the session.
RasterSession::BlendingOptionsPreviewPause::BlendingOptionsPreviewPause(const RasterSession& session)
    : session_(const_cast<RasterSession&>(session)),
      swapped_(session_.layers().pausePreviews()),
      profileSwapped_(session_.modes().pauseICCProfilePreview()) {}

// Resumes in the reverse order, and only the parts whose pause reported a swap. The session must
// outlive this object.
RasterSession::BlendingOptionsPreviewPause::~BlendingOptionsPreviewPause() {
  if (profileSwapped_) session_.modes().resumeICCProfilePreview();
  if (swapped_) session_.layers().resumePreviews();
}

void RasterSession::resetMasksAndChannels() {
  thumbnails_->documentAdopted();
  channels_->documentAdopted();
}

// 0 is the failure value, in keeping with active_layer, where 0 means none. The two failures set
// different messages.
std::uint64_t RasterSession::activePixelLayerIdOrError(std::string* error) const {
  if (!doc_) {
    platform::set_error(error, "There is no raster document.");
    return 0;
  }
  photodoc::Layer* layer = activeLayer();
  if (!layer || !layer->is_pixel()) {
    platform::set_error(error, "The active layer is not a pixel layer.");
    return 0;
  }
  return layer->id;
}

// Keeps the document's channel order and any duplicate names, so a position in the result is also
// the channel's index.
std::vector<std::string> RasterSession::alphaChannelNames() const {
  std::vector<std::string> names;
  if (doc_)
    for (const photodoc::AlphaChannel& channel : doc_->alpha_channels) names.push_back(channel.name);
  return names;
}

}  // namespace skiabridge
