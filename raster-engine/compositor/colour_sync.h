#pragma once

// How a compositor's document colours reach the screen: the document's
// profile (or one that stands in for it), the display space, the user's look
// and, for table-based profiles, a lattice of the profile's conversion. It
// follows the document at every frame and builds the display stage that
// converts the composite in place: a filter on document colours, then an
// lcms2 transform on straight colour. Main thread, except display_row.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "raster-colour/lcms_objects.h"
#include "raster-engine/compositor/argb32.h"
#include "raster-engine/compositor/color_filter.h"
#include "raster-engine/compositor/color_space.h"
#include "raster-engine/compositor/lut3d.h"
#include "raster-engine/document/mode.h"

namespace photodoc {

namespace color {
class CmykProfile;
}

class ColourSync {
 public:
  // Setters return true when the setting changed.
  // ICC bytes that stand in for the document's own profile; empty: none.
  bool set_display_profile(const std::uint8_t* bytes, std::size_t length);
  // The colour space of the canvas; null: no conversion.
  bool set_display_space(ColorSpaceRef space);
  // The user's look, applied to the document's colours; null or unusable: none.
  bool set_look(const Lut3D* look);

  // Follows the document's mode and profile. True when the profile CMYK
  // pixels convert through changed: every layer must be converted again.
  bool sync(Mode mode, const std::vector<std::uint8_t>& icc_profile);

  // Builds the lattice of a table-based document profile (once per sync);
  // true when usable.
  bool ensure_profile_lattice();
  // The lattice (after the look) as one filter; null without a usable lattice.
  ColorFilterRef composite_colour_filter();

  // Makes the display stage again when the colours changed since it was
  // made, or when the frame turns the lattice on or off; true when it did,
  // for the composite then holds the old stage's colours.
  bool refresh_display_stage(bool use_lattice);
  bool has_display_stage() const { return stage_ && (stage_->filter || stage_->transform); }
  // The display stage over one row of premultiplied pixels: the filter, then
  // the transform on straight colour. Worker threads call it at once.
  void display_row(Argb32* row, std::int32_t count) const;

  // What the sync found.
  const ColorSpaceRef& document_space() const { return document_space_; }
  bool needs_lattice() const { return lattice_ != Lattice::kNone; }
  bool look_on() const { return look_.has_value(); }
  // The profile CMYK pixels convert through; null before a CMYK sync.
  const color::CmykProfile* cmyk_profile() const { return cmyk_profile_.get(); }

 private:
  enum class Lattice { kNone, kWanted, kReady, kFailed };
  struct DisplayStage {
    bool lattice = false;  // built for a frame that uses the lattice
    ColorFilterRef filter;
    color::lcms::Transform transform;
  };

  // Settings.
  std::vector<std::uint8_t> profile_override_;
  ColorSpaceRef display_space_;
  std::optional<Lut3D> look_;
  // A setting changed since the last sync, which then starts afresh.
  bool stale_ = true;

  // What the last sync followed and found.
  std::vector<std::uint8_t> document_profile_;
  bool through_profile_ = false;  // the mode shows through document_profile_
  ColorSpaceRef document_space_;
  Lattice lattice_ = Lattice::kNone;
  Lut3D profile_lattice_;
  std::shared_ptr<const color::CmykProfile> cmyk_profile_;
  std::vector<std::uint8_t> cmyk_profile_bytes_;

  // Built on demand; empty when a change made them stale.
  std::optional<ColorFilterRef> composite_filter_;
  std::optional<DisplayStage> stage_;
};

}  // namespace photodoc
