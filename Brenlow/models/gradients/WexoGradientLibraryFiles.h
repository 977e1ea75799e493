#pragma once

// Gradient library files of the Gradient palette: GRD libraries and the
// presets' own JSON form, imported into the preset store and exported from
// it, each outcome as one status line. Reading a file and making presets of
// it runs on any thread (`readGradientLibrary`); adding them to the store on
// the main thread (`addImportedGradients`).

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/gradients/WexoGradientPresetStore.h"
#include "Brenlow/models/swatch-library/WexoGRDLibrary.h"

namespace brenlow {

struct WexoGradientImport {
  // The file name without its extension: every imported preset's group.
  std::string group;
  std::vector<WexoGradientPreset> presets;
  // The file was the JSON form.
  bool json = false;
  int noiseSkipped = 0;
  // The reader's message, or why the file could not be read.
  std::optional<std::string> message;
  // Nothing could be read at all: the message stands alone.
  bool unreadable = false;
};

// Foreground and background are the colours GRD stops that use them take.
WexoGradientImport readGradientLibrary(const std::filesystem::path& file, WexoPresetRGB foreground,
                                       WexoPresetRGB background);
WexoGradientImport gradientLibraryFromBytes(std::span<const std::uint8_t> bytes, const std::string& fileName,
                                            WexoPresetRGB foreground, WexoPresetRGB background);

struct WexoGradientImportOutcome {
  std::string status;
  // The group that should show expanded, when presets went into it.
  std::optional<std::string> expandGroup;
};
WexoGradientImportOutcome addImportedGradients(WexoGradientImport import, WexoGradientPresetStore& store);

// JSON when the extension is ".json" in any case, else a version 5 GRD.
// Gives the status line.
std::string exportGradientPresets(const std::vector<WexoGradientPreset>& presets, const std::filesystem::path& file);

// The presets in the JSON form, compact.
std::string gradientPresetsJSON(const std::vector<WexoGradientPreset>& presets);

}  // namespace brenlow
