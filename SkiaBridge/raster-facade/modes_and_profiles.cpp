/*
 * Changes how the session's raster document stores and interprets colour: its mode, bit depth,
 * indexed table and ICC profile. Each method fetches the document from the session anew and
 * refuses, or returns an empty or negative answer, when there is none. Edits run through the
 * engine and the session's History, and refusals reach the caller as a sentence in the error
 * string. The profile preview works differently: it puts the previewed profile into the document
 * itself, without a History step, and keeps the real one in this object. Assigning or converting a
 * profile therefore ends the preview first, so that comparisons and undo data see the real
 * profile.
 */
#include "SkiaBridge/raster-facade/modes_and_profiles.h"

#include <algorithm>
#include <map>
#include <optional>
#include <memory>
#include <string_view>
#include <system_error>
#include <utility>

#include "SkiaBridge/raster-facade/WexoDivuzCanvas.h"
#include "SkiaBridge/values/WexoDivuzConvertOptions.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/tonal_previews.h"
#include "platform/atomic_file.h"
#include "platform/set_error.h"
#include "platform/paths.h"
#include "raster-colour/lcms_objects.h"
#include "raster-colour/profile_fingerprint.h"
#include "raster-colour/standard_rgb_profiles.h"
#include "raster-engine/document/bit_depth.h"
#include "raster-engine/history/color_table_swap.h"
#include "raster-engine/history/document_geometry_change.h"
#include "raster-engine/history/icc_profile_change.h"
#include "raster-engine/modes/profile_conversion.h"
#include "raster-engine/history/depth_change.h"
#include "raster-engine/history/pixel_tx.h"
#include "raster-engine/modes/color_tables.h"
#include "raster-engine/modes/mode_conversion.h"
#include "raster-engine/modes/mode_rules.h"

namespace skiabridge {

namespace {

// 256 entries of 3 bytes make 768; a file may carry 4 more bytes after them, which gives 772.
constexpr std::size_t kTableBytes = 768;
constexpr std::size_t kActWithTrailerBytes = 772;

// Numbers outside 0 to 6 become RGB, so the cast only ever sees that range: 2 is cast as it
// stands, while -1 and 9 both give RGB.
photodoc::Mode mode_of(std::int64_t mode) {
  return mode >= 0 && mode <= 6 ? static_cast<photodoc::Mode>(mode) : photodoc::Mode::RGB;
}

std::vector<std::uint8_t> table_bytes(const photodoc::ColorTable& table) {
  std::vector<std::uint8_t> bytes(kTableBytes);
  photodoc::color_table_to_bytes(table, bytes.data());
  return bytes;
}

// The engine side of Color Table: the bytes, the mode, then the step.
bool replace_color_table(photodoc::DivuzDocument& document, photodoc::History& history,
                         const std::vector<std::uint8_t>& bytes, std::string* error) {
  // Every refusal comes before the transaction opens, and the bytes are decoded into a local
  // table, so a refused call leaves both the document and its History as they were.
  if (bytes.size() != kTableBytes && bytes.size() != kActWithTrailerBytes)
    return platform::refuse(error, "not a 768-byte colour table");
  if (document.mode != photodoc::Mode::Indexed)
    return platform::refuse(error, "the Color Table belongs to Indexed Color documents");
  if (history.open) return platform::refuse(error, "a History step is already open");
  photodoc::ColorTable next;
  if (!photodoc::color_table_from_bytes(bytes.data(), bytes.size(), next))
    return platform::refuse(error, "not a 768-byte colour table");
  // The old table has to be copied before the assignment below, because the swap added to the step
  // carries it for undo.
  const photodoc::ColorTable before = document.color_table;
  photodoc::PixelTx tx(history, document, "Color Table");
  document.color_table = next;
  tx.add(std::make_unique<photodoc::pixel_ops::ColorTableSwap>(before));
  tx.commit();
  return true;
}

}  // namespace

ModesAndProfiles::ModesAndProfiles(RasterSession& session) : session_(session) {}

// ---- Mode questions and Convert Mode ----

bool ModesAndProfiles::modeTransitionAllowed(std::int64_t from, std::int64_t to, std::int64_t channels) {
  // The count is clamped while still 64 bits wide, so narrowing it cannot wrap: 200 becomes 64 and
  // -7 becomes -1.
  return photodoc::mode_ops::transition_allowed(mode_of(from), mode_of(to),
                                                static_cast<std::int32_t>(std::clamp<std::int64_t>(channels, -1, 64)));
}

std::string ModesAndProfiles::transitionBlockerForMode(std::int64_t mode) const {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (!doc) return "There is no raster document.";
  return photodoc::mode_ops::transition_blocker(*doc, session_.history(), mode_of(mode));
}

// True only when the target differs from the current mode, requires a flat document, and the
// document is not already a flat background. Without a document the answer is false.
bool ModesAndProfiles::modeNeedsFlatten(std::int64_t mode) const {
  const photodoc::DivuzDocument* doc = session_.divuzDocument();
  const photodoc::Mode to = mode_of(mode);
  return doc && to != doc->mode && photodoc::mode_ops::needs_flatten(to) &&
         !photodoc::mode_ops::is_flat_background(*doc);
}

// Answers whether the conversion would be possible if the caller flattened first. The ordinary
// blocker is returned unchanged when a History step is open or no flatten is needed, since
// flattening would not remove it. Otherwise only the pair of modes counts: if that transition
// exists the blocker is dropped and the result is empty, and if not the original sentence stays.
std::string ModesAndProfiles::transitionBlockerBeforeFlatten(std::int64_t mode) const {
  const photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (!doc) return "There is no raster document.";
  std::string blocker = photodoc::mode_ops::transition_blocker(*doc, session_.history(), mode_of(mode));
  if (blocker.empty() || session_.history().open || !modeNeedsFlatten(mode)) return blocker;
  const bool pair_exists = photodoc::mode_ops::transition_allowed(doc->mode, mode_of(mode),
                                                                  photodoc::mode_ops::multichannel_count(*doc));
  return pair_exists ? std::string() : blocker;
}

std::int64_t ModesAndProfiles::indexedExactColors() const {
  const photodoc::DivuzDocument* doc = session_.divuzDocument();
  // -2 stands for no document here, while the default depth below uses -1 for the same case.
  return doc ? photodoc::indexed_exact_colors(*doc) : -2;
}

std::int64_t ModesAndProfiles::indexedDefaultExactDepth() const {
  const photodoc::DivuzDocument* doc = session_.divuzDocument();
  return doc ? photodoc::indexed_default_exact_depth(*doc) : -1;
}

bool ModesAndProfiles::convertToMode(std::int64_t mode, const WexoDivuzConvertOptions& options, std::string* error) {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (!doc) return platform::refuse(error, "There is no raster document.");
  const photodoc::Mode target = mode_of(mode);
  // The tonal preview is cleared before the engine touches the pixels, and this happens even if
  // the conversion is then refused. The return to the composite further down happens only after
  // success, so a refused conversion leaves the channel or mask view alone.
  session_.tonal().clearPreview();
  std::string message;
  if (!photodoc::mode_ops::convert_mode(*doc, session_.history(), target, wexo_convert_options(options), &message))
    return platform::refuse(error, message.empty() ? "The mode conversion was refused." : message);
  session_.channelsAndMasks().returnToComposite();
  return true;
}

bool ModesAndProfiles::convertToBitDepth(std::int64_t depth, std::string* error) {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (!doc) return platform::refuse(error, "No raster document.");
  if (depth != 8 && depth != 16) return platform::refuse(error, "Depth must be 8 or 16 bits per channel.");
  // Asking for the depth the document already has succeeds without adding a History step.
  if (doc->depth == depth) return true;
  std::string message;
  if (!photodoc::convert_bit_depth(*doc, session_.history(), static_cast<std::int32_t>(depth), &message))
    return platform::refuse(error,
                            message.empty() ? "The document could not be converted (out of memory?)." : message);
  // The cached picture holds the old samples; the history's notice does the rest.
  std::shared_ptr<WexoDivuzCanvas> view = session_.boundView();
  if (session_.canvasShowsDocument(view)) view->divuzDocumentDidChange(0, 0, doc->width, doc->height);
  return true;
}

// ---- Colour tables and ACT files ----

std::vector<std::uint8_t> ModesAndProfiles::colorTable() const {
  const photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (!doc) return {};
  return table_bytes(doc->color_table);
}

bool ModesAndProfiles::setColorTable(const std::vector<std::uint8_t>& table, std::string* error) {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (!doc) return platform::refuse(error, "There is no raster document.");
  // This check only sets a lower bound. The exact size is tested in replace_color_table, so 800
  // bytes pass here and are refused there, while 772 bytes pass both.
  if (table.size() < kTableBytes) return platform::refuse(error, "A colour table is 768 bytes (256 × RGB).");
  std::string message;
  if (replace_color_table(*doc, session_.history(), table, &message)) return true;
  return platform::refuse(error, message.empty() ? "The colour table was refused." : message);
}

std::vector<std::string> ModesAndProfiles::presetTableNames() {
  std::vector<std::string> names;
  for (const photodoc::ColorTablePreset& preset : photodoc::color_table_presets()) names.emplace_back(preset.name);
  return names;
}

// The name must match exactly. An unknown name gives an empty vector, which cannot be confused
// with a table because those have 768 bytes.
std::vector<std::uint8_t> ModesAndProfiles::presetTable(const std::string& name) {
  for (const photodoc::ColorTablePreset& preset : photodoc::color_table_presets()) {
    if (name != preset.name) continue;
    photodoc::ColorTable table;
    preset.fill(table);
    return table_bytes(table);
  }
  return {};
}

// Compares all 768 bytes with each preset in list order, so one differing byte means no match, and
// the first preset wins if two hold the same colours.
std::string ModesAndProfiles::matchingPresetTableName() const {
  const photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (!doc) return {};
  const std::vector<std::uint8_t> current = table_bytes(doc->color_table);
  for (const photodoc::ColorTablePreset& preset : photodoc::color_table_presets())
    if (presetTable(preset.name) == current) return preset.name;
  return {};
}

// Works on a decoded copy of the caller's table and returns the result; the document is not
// touched. Both ends must lie within 0 to 255 and the table must have at least 768 bytes,
// otherwise the result is empty. Bytes after the first 768 are not read.
std::vector<std::uint8_t> ModesAndProfiles::tablePickRange(const std::vector<std::uint8_t>& table, std::int64_t from,
                                                           std::int64_t to, std::uint32_t fromRGB,
                                                           std::uint32_t toRGB) {
  if (table.size() < kTableBytes || from < 0 || from > 255 || to < 0 || to > 255) return {};
  photodoc::ColorTable planes;
  photodoc::color_table_from_bytes(table.data(), kTableBytes, planes);
  photodoc::fill_color_table_ramp(planes, static_cast<std::int32_t>(from), static_cast<std::int32_t>(to), fromRGB,
                                  toRGB);
  return table_bytes(planes);
}

bool ModesAndProfiles::loadColorTable(const std::filesystem::path& path, std::string* error) {
  std::error_code code;
  const std::uintmax_t size = std::filesystem::file_size(path, code);
  // The size is looked at first so that a large file is refused with the sentence about the format
  // instead of a read failure. If the size cannot be found, the read below decides.
  if (!code && size > kActWithTrailerBytes)
    return platform::refuse(error, "That is not an ACT colour table (.act = 768 or 772 bytes).");
  std::vector<std::uint8_t> bytes;
  if (!platform::read_file(path, &bytes, nullptr, kActWithTrailerBytes) || bytes.empty())
    return platform::refuse(error, "The colour table file could not be read.");
  if (bytes.size() != kTableBytes && bytes.size() != kActWithTrailerBytes)
    return platform::refuse(error, "That is not an ACT colour table (.act = 768 or 772 bytes).");
  // Drops the 4 extra bytes of a 772-byte file, so they have no influence on the table. The
  // document and mode checks follow in setColorTable, after the file has been read.
  bytes.resize(kTableBytes);
  return setColorTable(bytes, error);
}

bool ModesAndProfiles::saveColorTable(const std::filesystem::path& path, std::string* error) const {
  const photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (!doc) return platform::refuse(error, "There is no raster document.");
  // Only the 768 colour bytes are written, so a table loaded from a 772-byte file is saved 4 bytes
  // shorter.
  const std::vector<std::uint8_t> bytes = table_bytes(doc->color_table);
  std::string message;
  if (platform::write_file_atomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                      &message, platform::kUserFileMode))
    return true;
  return platform::refuse(error, message.empty() ? "The colour table could not be written." : message);
}

// ---- Profile names ----

namespace {

// Fingerprint to name of the profiles the application ships, read once.
const std::map<std::string, std::string>& application_profiles() {
  // Built on the first call and kept for the life of the process, so profiles added to the folder
  // later are not noticed. A missing folder gives an empty table, and a file that cannot be read
  // or has no fingerprint is skipped.
  static const std::map<std::string, std::string> table = [] {
    std::map<std::string, std::string> names;
    std::error_code ec;
    const std::filesystem::path folder = platform::resources_dir() / "resourcex" / "profiles";
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
      if (entry.path().extension() != ".icc" || !entry.is_regular_file(ec)) continue;
      std::vector<std::uint8_t> bytes;
      if (!platform::read_file(entry.path(), &bytes)) continue;
      std::optional<std::string> key = photodoc::color::profile_fingerprint(bytes);
      if (!key) continue;
      std::string name = ModesAndProfiles::profileDescription(bytes);
      // The profile's own description is preferred, with the file name without its extension as
      // fallback. emplace keeps the first entry, so a second file with the same fingerprint does
      // not replace the name.
      names.emplace(*key, name.empty() ? entry.path().stem().string() : name);
    }
    return names;
  }();
  return table;
}

}  // namespace

std::string ModesAndProfiles::profileDescription(const std::vector<std::uint8_t>& profile) {
  if (profile.empty()) return {};
  photodoc::color::lcms::Profile opened = photodoc::color::lcms::open_profile(profile);
  return opened ? photodoc::color::lcms::description(opened.get()) : std::string();
}

const std::vector<std::uint8_t>& ModesAndProfiles::workingRGBProfileData() {
  // The sRGB profile the program ships, so that a document tagged with the
  // working space is named by it.
  static const auto* bytes = new std::vector<std::uint8_t>([] {
    const photodoc::color::StandardRgbSpace* srgb = photodoc::color::standard_rgb_space("sRGB Profile");
    std::vector<std::uint8_t> made = srgb ? photodoc::color::standard_rgb_profile(*srgb) : std::vector<std::uint8_t>();
    return made.empty() ? photodoc::mode_ops::srgb_profile_bytes() : made;
  }());
  return *bytes;
}

// Looks the profile up by fingerprint, not by its description. An empty string means either that
// no fingerprint could be made or that no shipped profile has it. The first call also pays for
// reading the profiles folder.
std::string ModesAndProfiles::bundledProfileNameForICC(const std::vector<std::uint8_t>& profile) {
  std::optional<std::string> key = photodoc::color::profile_fingerprint(profile);
  if (!key) return {};
  const auto& table = application_profiles();
  auto found = table.find(*key);
  return found == table.end() ? std::string() : found->second;
}

// ---- Assign Profile and Convert to Profile ----

bool ModesAndProfiles::assignICCProfile(const std::vector<std::uint8_t>& profile, const std::string& name,
                                        std::string* error) {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (!doc) return platform::refuse(error, "No raster document.");
  // The preview has to end before the comparison and the History change below. Otherwise
  // doc->icc_profile would still be the previewed profile, and undo would bring that back instead
  // of the real one.
  endICCProfilePreview();
  // An empty profile removes the tag, so its name is cleared whatever the caller passed. For a
  // profile the application ships, the shipped name replaces the caller's.
  std::string stored = profile.empty() ? std::string() : name;
  if (!profile.empty()) {
    std::string bundled = bundledProfileNameForICC(profile);
    if (!bundled.empty()) stored = bundled;
  }
  // With identical profile bytes only the name can differ, and it is updated directly without a
  // History step.
  if (profile == doc->icc_profile) {
    doc->icc_name = stored;
    return true;
  }
  photodoc::History& history = session_.history();
  std::string open_error;
  photodoc::History::Step* step = history.begin("Assign Profile", &open_error);
  if (!step) return platform::refuse(error, open_error.empty() ? "A history step is already open." : open_error);
  // The change receives the old and the new profile with their names, so it must be made before it
  // is applied. Pixel values stay as they are; only their interpretation changes.
  auto change = photodoc::IccProfileChange::make(doc->icc_profile, doc->icc_name, profile, stored);
  change->apply(*doc);
  step->add(std::move(change));
  history.end_step();
  return true;
}

// Converts the samples of every pixel layer and then tags the document with the new profile, as
// one History step. It succeeds without a step when the document already has exactly this profile,
// and in that case the given name is not stored.
bool ModesAndProfiles::convertToICCProfile(const std::vector<std::uint8_t>& profile, const std::string& name,
                                           std::int64_t intent, std::string* error) {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (!doc) return platform::refuse(error, "No raster document.");
  if (doc->mode != photodoc::Mode::RGB)
    return platform::refuse(error, "Convert to Profile works on RGB documents (convert the mode first).");
  if (profile.empty()) return platform::refuse(error, "No destination profile.");
  endICCProfilePreview();
  if (profile == doc->icc_profile) return true;
  {
    photodoc::color::lcms::Profile dest = photodoc::color::lcms::open_profile(profile);
    if (!dest || !photodoc::color::lcms::is_rgb(dest.get()))
      return platform::refuse(error, "The destination is not an RGB profile.");
  }
  // A document profile that is no RGB profile converts as sRGB.
  std::vector<std::uint8_t> source;
  if (!doc->icc_profile.empty()) {
    photodoc::color::lcms::Profile own = photodoc::color::lcms::open_profile(doc->icc_profile);
    if (own && photodoc::color::lcms::is_rgb(own.get()))
      source = doc->icc_profile;
  }
  const std::uint32_t icc_intent = photodoc::mode_ops::icc_intent_for_argument(intent);
  photodoc::History& history = session_.history();
  std::string open_error;
  photodoc::History::Step* step = history.begin("Convert to Profile", &open_error);
  if (!step) return platform::refuse(error, open_error.empty() ? "A history step is already open." : open_error);
  // The state from before the conversion is captured before any layer is touched. It serves twice:
  // it is swapped back if a layer fails, and it becomes the undo data on success. Without a
  // complete capture the step is dropped and no pixel is changed.
  std::unique_ptr<photodoc::DocumentGeometryChange> capture = photodoc::DocumentGeometryChange::capture_before(*doc);
  if (!capture || !capture->complete) {
    history.drop_open_step();
    return platform::refuse(error, "Not enough memory to make the conversion undoable.");
  }
  bool rebuild_deep = false;
  std::string message;
  bool ok = true;
  doc->layers.for_each([&](photodoc::Layer& layer) {
    // After the first failure the remaining layers are skipped, since for_each itself runs on to
    // the end. Layers already converted are put back by the swap below.
    if (!ok || !layer.is_pixel()) return;
    auto& pixels = static_cast<photodoc::PixelLayer&>(layer);
    // Checked before this layer is converted. One 16-bit layer with inconsistent deep planes is
    // enough to have the rederivation run once for the whole document after the loop.
    if (pixels.planes.size() >= 3 && pixels.planes[0].has_data() && pixels.planes[0].rows > 0 &&
        pixels.planes[0].cols > 0 && doc->depth == 16 && !pixels.deep_planes_consistent())
      rebuild_deep = true;
    ok = photodoc::mode_ops::convert_profile(pixels, source, profile, &message, icc_intent);
  });
  if (!ok) {
    // The pixels must be swapped back before the step is dropped, because layers ahead of the
    // failing one have already been converted.
    capture->swap(*doc);
    history.drop_open_step();
    return platform::refuse(error, message.empty() ? "Colour conversion failed." : message);
  }
  if (rebuild_deep) photodoc::rederive_deep_from_proxy(*doc);
  // The pixel capture and the profile change go into the same step, so one undo brings back the
  // old samples together with the profile that describes them.
  step->add(std::move(capture));
  auto change = photodoc::IccProfileChange::make(doc->icc_profile, doc->icc_name, profile, name);
  change->apply(*doc);
  step->add(std::move(change));
  history.end_step();
  std::shared_ptr<WexoDivuzCanvas> view = session_.boundView();
  if (session_.canvasShowsDocument(view)) view->divuzDocumentDidChange(0, 0, doc->width, doc->height);
  return true;
}

// ---- The profile preview of Convert to Profile ----

void ModesAndProfiles::redrawThroughProfile() {
  std::shared_ptr<WexoDivuzCanvas> view = session_.boundView();
  // Only the profile differs, not the samples, so the canvas gets its lighter notice instead of
  // the changed-rectangle one used after a conversion.
  if (session_.canvasShowsDocument(view)) view->divuzSelectionOnlyDidChange();
}

void ModesAndProfiles::beginICCProfilePreview(const std::vector<std::uint8_t>& profile) {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (!doc) return;
  // The real profile is saved only when the preview starts. With A in the document, previewing B
  // and then C leaves A saved, so ending the preview returns to A and not to B.
  if (!iccPreviewArmed_) {
    iccPreviewProfile_ = doc->icc_profile;
    iccPreviewName_ = doc->icc_name;
    iccPreviewArmed_ = true;
  }
  doc->icc_profile = profile;
  doc->icc_name.clear();
  redrawThroughProfile();
}

// Puts the real profile and name back and redraws. It may be called when no preview runs, and then
// changes nothing in the document. Without a document there is nothing to restore, so only the
// flag is cleared.
void ModesAndProfiles::endICCProfilePreview() {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (iccPreviewArmed_ && doc) {
    doc->icc_profile = std::move(iccPreviewProfile_);
    doc->icc_name = std::move(iccPreviewName_);
    iccPreviewProfile_.clear();
    iccPreviewName_.clear();
    iccPreviewArmed_ = false;
    redrawThroughProfile();
    return;
  }
  iccPreviewArmed_ = false;
}

// Exchanges the previewed profile for the real one while keeping the preview armed, so that code
// in between sees the document's true tag. Nothing is redrawn. True means that
// resumeICCProfilePreview must follow before the preview is ended or paused again, because a
// second swap would put the previewed profile back.
bool ModesAndProfiles::pauseICCProfilePreview() {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (!iccPreviewArmed_ || !doc) return false;
  std::swap(doc->icc_profile, iccPreviewProfile_);
  std::swap(doc->icc_name, iccPreviewName_);
  return true;
}

// The same swap as in pauseICCProfilePreview, in the other direction. Call it only after a pause
// that returned true; without one it would exchange the two profiles the wrong way round.
void ModesAndProfiles::resumeICCProfilePreview() {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (!iccPreviewArmed_ || !doc) return;
  std::swap(doc->icc_profile, iccPreviewProfile_);
  std::swap(doc->icc_name, iccPreviewName_);
}

bool ModesAndProfiles::previewConvertToICCProfile(const std::vector<std::uint8_t>& profile) {
  photodoc::DivuzDocument* doc = session_.divuzDocument();
  if (!doc || doc->mode != photodoc::Mode::RGB || profile.empty()) return false;
  const std::uint64_t layer = session_.activePixelLayerIdOrError(nullptr);
  if (layer == 0) return false;
  // While a preview runs the document shows the previewed profile; the
  // conversion starts from the real one.
  const std::vector<std::uint8_t>& source = iccPreviewArmed_ ? iccPreviewProfile_ : doc->icc_profile;
  // When source and destination are the same non-empty profile there is nothing to convert, so a
  // missing context is acceptable and the preview is armed as an identity. In any other case a
  // missing context means failure.
  const bool identity = !source.empty() && source == profile;
  std::shared_ptr<const photodoc::mode_ops::IccRowCtx> context(photodoc::mode_ops::icc_preview_ctx(source, profile));
  if (!context && !identity) return false;
  // Stays all zero when no canvas is bound; the rectangle is passed on to the tonal preview either
  // way.
  double visible[4] = {};
  if (auto view = session_.boundView()) view->divuzVisibleDocumentRect(visible);
  // The lambda holds its own shared reference to the context, so the context lives as long as any
  // copy of the map does.
  auto map = [context](std::uint8_t* r, std::uint8_t* g, std::uint8_t* b, std::size_t n) {
    photodoc::mode_ops::icc_preview_row(context.get(), r, g, b, n);
  };
  if (!session_.tonal().armSurrogatePreviewFor(layer, map, visible[0], visible[1], visible[2], visible[3], identity))
    return false;
  // The document takes the previewed profile only after the converted pixels are armed. A failure
  // above therefore leaves the profile fields as they were, and the two must go together:
  // converted samples shown through the old profile would have the wrong colours.
  beginICCProfilePreview(profile);
  return true;
}

// Undoes both halves of previewConvertToICCProfile: the substituted pixels and the borrowed
// profile.
void ModesAndProfiles::endConvertProfilePreview() {
  session_.tonal().clearPreview();
  endICCProfilePreview();
}

// Forgets the saved profile without writing it back, unlike endICCProfilePreview, so a profile
// saved from one document cannot end up in another.
void ModesAndProfiles::documentAdopted() {
  iccPreviewArmed_ = false;
  iccPreviewProfile_.clear();
  iccPreviewName_.clear();
}

}  // namespace skiabridge
