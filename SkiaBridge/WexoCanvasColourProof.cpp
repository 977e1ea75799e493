/*
 * Loads a colour look from a file and hands it to a compositor together with the display space and
 * an optional substitute profile. setLUTPreviewPath fills the raw table and
 * setDisplayProfileOverride stores the profile, but neither touches a compositor: their settings
 * reach it only through push. There the raw table goes out as it is, or as a cached copy expressed
 * for the document's colour space, which must be made again after another look is loaded.
 */
#include "SkiaBridge/WexoCanvasColourProof.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/set_error.h"
#include "platform/user_defaults.h"
#include "raster-colour/standard_rgb_profiles.h"
#include "raster-engine/compositor/look_tables.h"
#include "raster-engine/compositor/raster_compositor.h"
#include "raster-engine/document/divuz_document.h"

namespace skiabridge {

namespace {

// Look files are a few megabytes at most (a 128³ .cube is about 60 MB of text).
constexpr std::size_t kMaxLookBytes = std::size_t(96) << 20;

// Without the dot and in lower case, so "Look.CUBE" gives "cube"; a name without an extension
// gives an empty string.
std::string lower_extension(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  if (!extension.empty()) extension.erase(0, 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

}  // namespace

photodoc::ColorSpaceRef WexoCanvasColourProof::displaySpace() {
  // The static is filled on the first call, so a later change of the preference has no effect
  // until the process starts again.
  static const photodoc::ColorSpaceRef space = []() -> photodoc::ColorSpaceRef {
    // Absent: off, so that an sRGB screen shows sRGB numbers as they are.
    if (!platform::UserDefaults::shared().get_bool("WexoWideGamutP3", false)) return photodoc::ColorSpace::srgb();
    const photodoc::color::StandardRgbSpace* p3 = photodoc::color::standard_rgb_space("Display P3");
    const std::vector<std::uint8_t> bytes = p3 ? photodoc::color::standard_rgb_profile(*p3) : std::vector<std::uint8_t>();
    photodoc::ColorSpaceRef made = photodoc::ColorSpace::from_icc(bytes.data(), bytes.size());
    return made ? made : photodoc::ColorSpace::srgb();
  }();
  return space;
}

bool WexoCanvasColourProof::setLUTPreviewPath(const std::string& path, bool enabled, std::string* error) {
  if (error) error->clear();
  if (!enabled || path.empty()) {
    on_ = false;
    if (path.empty()) {
      path_.clear();
      valid_ = false;
      raw_.reset();
      expressedValid_ = false;
    }
    return true;
  }
  // path_ is set only after a successful load, so a file that failed is read again on the next
  // try.
  if (valid_ && path == path_) {
    on_ = true;
    return true;
  }
  // The old look goes before the new file is opened, so every failure below leaves the proof off
  // with nothing loaded.
  on_ = false;
  valid_ = false;
  path_.clear();
  raw_.reset();
  expressedValid_ = false;
  std::string bytes;
  if (!platform::read_file(path, &bytes, nullptr, kMaxLookBytes) || bytes.empty())
    return platform::refuse(error, "Could not read the Color Proof LUT file.");
  const std::string extension = lower_extension(path);
  photodoc::Lut3D table;
  std::string reason;
  bool read = false;
  if (extension == "icc" || extension == "icm") {
    // The document's numbers taken as the profile's, shown on the display.
    read = photodoc::display_profile_transform(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                                               displaySpace(), 65, std::filesystem::path(path).stem().string(),
                                               &table, &reason);
  } else {
    read = photodoc::parse_lut_file(bytes.data(), bytes.size(), extension, &table, &reason);
  }
  if (!read || !photodoc::lut_is_usable(table))
    return platform::refuse(error, reason.empty() ? "The Color Proof LUT could not be read." : reason);
  raw_ = std::move(table);
  valid_ = true;
  path_ = path;
  on_ = true;
  return true;
}

bool WexoCanvasColourProof::setDisplayProfileOverride(const std::vector<std::uint8_t>& profile) {
  if (profile == override_) return false;
  override_ = profile;
  return true;
}

bool WexoCanvasColourProof::push(photodoc::RasterCompositor& compositor, const photodoc::DivuzDocument* document) {
  bool changed = compositor.set_display_profile(override_.data(), override_.size());
  changed |= compositor.set_display_space(displaySpace());
  // set_look stands left of the || because it must run even when changed is already true; the
  // other way round it would be skipped.
  if (!on_ || !valid_) return compositor.set_look(nullptr) || changed;
  // Looks are made for sRGB colours; the compositor applies them to the
  // document's own.
  photodoc::ColorSpaceRef space;
  if (document) {
    compositor.sync_color_transform(*document);
    space = compositor.document_space();
  }
  // An sRGB document needs no conversion, so it takes the raw table just as a missing space does.
  if (space && space->equals(*photodoc::ColorSpace::srgb())) space.reset();
  if (!space) return compositor.set_look(&raw_) || changed;
  // A conversion that failed leaves expressedValid_ false, so it is tried again at the next push,
  // and the raw table stands in meanwhile.
  if (!expressedValid_ || expressedFor_ != space) {
    expressedValid_ = photodoc::look_table_from_lut(raw_, photodoc::ColorSpace::srgb(), space, &expressed_);
    expressedFor_ = space;
  }
  return compositor.set_look(expressedValid_ ? &expressed_ : &raw_) || changed;
}

}  // namespace skiabridge
