// Colour modes, colour tables and the profile preview: the facade's names
// for what ModesAndProfiles does.

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/modes_and_profiles.h"

namespace skiabridge {

// Gives the interface one set of names for mode changes, colour tables and profiles, passing the
// work to ModesAndProfiles. Questions that need no document go to its static functions, and the
// rest go through modes_, which must exist by then. The embedded profile and the colour proof
// settings are the exception: they are read from the document directly, and the proof settings are
// written there too.
bool WexoDivuzModel::modeTransitionAllowed(std::int64_t from, std::int64_t to, std::int64_t channels) {
  return ModesAndProfiles::modeTransitionAllowed(from, to, channels);
}

std::string WexoDivuzModel::transitionBlockerForMode(std::int64_t mode) const {
  return modes_->transitionBlockerForMode(mode);
}

// A separate question from transitionBlockerForMode, so a caller that means to flatten first has
// to ask this one.
std::string WexoDivuzModel::transitionBlockerBeforeFlatten(std::int64_t mode) const {
  return modes_->transitionBlockerBeforeFlatten(mode);
}

bool WexoDivuzModel::modeNeedsFlatten(std::int64_t mode) const { return modes_->modeNeedsFlatten(mode); }

std::int64_t WexoDivuzModel::indexedExactColors() const { return modes_->indexedExactColors(); }

std::int64_t WexoDivuzModel::indexedDefaultExactDepth() const { return modes_->indexedDefaultExactDepth(); }

bool WexoDivuzModel::convertToMode(std::int64_t mode, const WexoDivuzConvertOptions& options, std::string* error) {
  return modes_->convertToMode(mode, options, error);
}

// Takes no options, unlike convertToMode, and reports failure through the returned flag and the
// error text.
bool WexoDivuzModel::convertToBitDepth(std::int64_t depth, std::string* error) {
  return modes_->convertToBitDepth(depth, error);
}

std::vector<std::uint8_t> WexoDivuzModel::colorTable() const { return modes_->colorTable(); }

bool WexoDivuzModel::setColorTable(const std::vector<std::uint8_t>& table, std::string* error) {
  return modes_->setColorTable(table, error);
}

// Static, like presetTable and tablePickRange, so the presets can be listed before any document is
// open.
std::vector<std::string> WexoDivuzModel::presetTableNames() { return ModesAndProfiles::presetTableNames(); }

std::vector<std::uint8_t> WexoDivuzModel::presetTable(const std::string& name) {
  return ModesAndProfiles::presetTable(name);
}

std::string WexoDivuzModel::matchingPresetTableName() const { return modes_->matchingPresetTableName(); }

std::vector<std::uint8_t> WexoDivuzModel::tablePickRange(const std::vector<std::uint8_t>& table, std::int64_t from,
                                                         std::int64_t to, std::uint32_t fromRGB, std::uint32_t toRGB) {
  return ModesAndProfiles::tablePickRange(table, from, to, fromRGB, toRGB);
}

// The path and the error go on unchanged, so any message about an unreadable file is the one
// modes_ writes.
bool WexoDivuzModel::loadColorTable(const std::filesystem::path& path, std::string* error) {
  return modes_->loadColorTable(path, error);
}

bool WexoDivuzModel::saveColorTable(const std::filesystem::path& path, std::string* error) const {
  return modes_->saveColorTable(path, error);
}

bool WexoDivuzModel::assignICCProfile(const std::vector<std::uint8_t>& profile, const std::string& name,
                                      std::string* error) {
  return modes_->assignICCProfile(profile, name, error);
}

bool WexoDivuzModel::convertToICCProfile(const std::vector<std::uint8_t>& profile, const std::string& name,
                                         std::int64_t intent, std::string* error) {
  return modes_->convertToICCProfile(profile, name, intent, error);
}

std::vector<std::uint8_t> WexoDivuzModel::iccProfileData() const {
  // Returns a copy that the caller may keep or change without touching the document. An empty
  // result can mean either no document or a document without a profile.
  return doc_ ? doc_->icc_profile : std::vector<std::uint8_t>();
}

// The preview for assigning a profile is ended with endICCProfilePreview, and
// iccProfilePreviewArmed tells whether it is on.
void WexoDivuzModel::beginICCProfilePreview(const std::vector<std::uint8_t>& profile) {
  modes_->beginICCProfilePreview(profile);
}

void WexoDivuzModel::endICCProfilePreview() { modes_->endICCProfilePreview(); }

bool WexoDivuzModel::iccProfilePreviewArmed() const { return modes_->iccProfilePreviewArmed(); }

bool WexoDivuzModel::previewConvertToICCProfile(const std::vector<std::uint8_t>& profile) {
  return modes_->previewConvertToICCProfile(profile);
}

// The conversion preview has an end call of its own, so a dialog must use the one that matches the
// preview it started.
void WexoDivuzModel::endConvertProfilePreview() { modes_->endConvertProfilePreview(); }

// An empty string is returned both without a document and when no preset is set; colorProofPath
// behaves the same way.
std::string WexoDivuzModel::colorProofPreset() const { return doc_ ? doc_->proof_preset : std::string(); }

std::string WexoDivuzModel::colorProofPath() const { return doc_ ? doc_->proof_profile_path : std::string(); }

bool WexoDivuzModel::colorProofEnabled() const { return doc_ && doc_->proof_enabled; }

bool WexoDivuzModel::setColorProofPreset(const std::string& preset, const std::string& path, bool enabled) {
  if (!doc_) return false;
  // All three values must match for the call to count as no change, so switching the proof on or
  // off with the same preset still goes through.
  if (doc_->proof_preset == preset && doc_->proof_profile_path == path && doc_->proof_enabled == enabled) return false;
  doc_->proof_preset = preset;
  doc_->proof_profile_path = path;
  doc_->proof_enabled = enabled;
  // True means that something changed, while false covers both a missing document and equal
  // values. The fields are assigned directly, with no History step and no redraw here, so the
  // caller has to act on the result.
  return true;
}

}  // namespace skiabridge
