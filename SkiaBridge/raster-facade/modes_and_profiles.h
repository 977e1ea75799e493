#pragma once

// The raster document's colour modes, colour tables and profile preview:
// which mode conversions exist and why one is refused, Convert Mode, the
// Indexed colour table with its built-in tables, ramps and ACT files, and
// the live profile preview of Convert to Profile. Reaches the document only
// through its session. Main thread only.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace skiabridge {

class RasterSession;
struct WexoDivuzConvertOptions;

class ModesAndProfiles {
 public:
  explicit ModesAndProfiles(RasterSession& session);
  ModesAndProfiles(const ModesAndProfiles&) = delete;
  ModesAndProfiles& operator=(const ModesAndProfiles&) = delete;

  // Modes 0 to 6; any other value is RGB.
  static bool modeTransitionAllowed(std::int64_t from, std::int64_t to, std::int64_t channels);
  // "There is no raster document." without one; empty when allowed.
  std::string transitionBlockerForMode(std::int64_t mode) const;
  bool modeNeedsFlatten(std::int64_t mode) const;
  // What flattening first would not cure: an open step, or a pair of modes
  // that does not convert at all. Empty when the conversion may start once
  // the document is flat.
  std::string transitionBlockerBeforeFlatten(std::int64_t mode) const;
  // -2 and -1 without a document.
  std::int64_t indexedExactColors() const;
  std::int64_t indexedDefaultExactDepth() const;
  // One step "Convert Mode"; on success the channel view returns to the
  // composite.
  bool convertToMode(std::int64_t mode, const WexoDivuzConvertOptions& options, std::string* error);
  // 8 or 16; one step "Convert to 8/16 Bits/Channel", none for the current
  // depth.
  bool convertToBitDepth(std::int64_t depth, std::string* error);

  // Colour tables: 768 bytes, R, G, B per entry; setting one is one step
  // "Color Table".
  std::vector<std::uint8_t> colorTable() const;
  bool setColorTable(const std::vector<std::uint8_t>& table, std::string* error);
  static std::vector<std::string> presetTableNames();
  // Empty for a name that is not a built-in table (case matters).
  static std::vector<std::uint8_t> presetTable(const std::string& name);
  std::string matchingPresetTableName() const;
  // Entries from..to become a ramp; empty for a short table or an index
  // outside 0 to 255, the table unchanged when to < from.
  static std::vector<std::uint8_t> tablePickRange(const std::vector<std::uint8_t>& table, std::int64_t from,
                                                  std::int64_t to, std::uint32_t fromRGB, std::uint32_t toRGB);
  // ACT files: 768 bytes, or 772 with 4 ignored bytes; saved as 768.
  bool loadColorTable(const std::filesystem::path& path, std::string* error);
  bool saveColorTable(const std::filesystem::path& path, std::string* error) const;

  // The profile's meaning changes, not its pixels: one step "Assign
  // Profile" (none when the bytes are the document's; then only the name is
  // kept). Empty bytes untag the document. A profile among the
  // application's own is named by it, whatever `name` says.
  bool assignICCProfile(const std::vector<std::uint8_t>& profile, const std::string& name, std::string* error);
  // Every pixel layer's colours go from the document's profile (sRGB when
  // untagged) into `profile` through `intent` (0 perceptual, 1 saturation,
  // 2 relative, 3 absolute colorimetric, else relative), then `profile` is
  // embedded: one step "Convert to Profile". A failure on any layer leaves
  // every layer as it was.
  bool convertToICCProfile(const std::vector<std::uint8_t>& profile, const std::string& name, std::int64_t intent,
                           std::string* error);

  // The profile's description; empty for unreadable bytes or none.
  static std::string profileDescription(const std::vector<std::uint8_t>& profile);
  // The sRGB profile that untagged documents and pastes mean, made once.
  static const std::vector<std::uint8_t>& workingRGBProfileData();
  // The application profile's name whose fingerprint the profile shares;
  // empty when it has none or is not one of ours.
  static std::string bundledProfileNameForICC(const std::vector<std::uint8_t>& profile);

  // The document shows itself through `profile` (empty: untagged) without a
  // history step until the preview ends; the first begin keeps the real
  // profile and name, the end puts them back.
  void beginICCProfilePreview(const std::vector<std::uint8_t>& profile);
  void endICCProfilePreview();
  bool iccProfilePreviewArmed() const { return iccPreviewArmed_; }
  // Saves and snapshots write the real profile: pause puts it back for the
  // write (true when a preview was running), resume shows the previewed one
  // again.
  bool pauseICCProfilePreview();
  void resumeICCProfilePreview();

  // Convert to Profile's live preview: the visible part of the active pixel
  // layer converted from the real profile into `profile`, shown through
  // `profile`. False, with any earlier preview left as it was, unless an RGB
  // document has an active pixel layer and the profiles can be used.
  bool previewConvertToICCProfile(const std::vector<std::uint8_t>& profile);
  void endConvertProfilePreview();

  // Another document was adopted: the preview ends without writing the
  // kept profile into the new document.
  void documentAdopted();

 private:
  void redrawThroughProfile();

  RasterSession& session_;
  bool iccPreviewArmed_ = false;
  std::vector<std::uint8_t> iccPreviewProfile_;
  std::string iccPreviewName_;
};

}  // namespace skiabridge
