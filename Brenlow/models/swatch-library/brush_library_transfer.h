#pragma once

// Brush libraries in and out of the raster brush presets: ABR libraries
// and Korvi's own JSON file (the stored preset form). Reading and decoding
// are pure and may run off the main thread; adding to the store and the
// status line are the main thread's.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/brushes/WexoDivuzBrushesStore.h"
#include "Brenlow/models/swatch-library/WexoABRLibrary.h"

namespace brenlow {

// What a read of one library file gives.
struct WexoBrushLibraryRead {
  // The group the presets go to: the one asked for, else the file's stem.
  std::string group;
  std::vector<WexoDivuzBrush> presets;
  std::int64_t unreadableSampled = 0;
  std::int64_t shapeApproximated = 0;
  std::optional<std::string> message;
  // Set when the file could not be read at all: the whole status line.
  std::optional<std::string> failure;
};

// The ABR records as presets, their masks let go as their texts are made;
// tips outside the presets' bound (sides 1…999), or whose text `budget`
// (the read's, else one holding `result`'s masks) cannot hold, count as
// unreadable sampled tips.
std::vector<WexoDivuzBrush> presetsFromABR(WexoABRReadResult result, std::int64_t* unreadable,
                                           WexoABRBudget* budget = nullptr);
std::vector<WexoABRBrush> abrFromPresets(const std::vector<WexoDivuzBrush>& presets);
// Korvi's own file: none unless every element reads.
std::optional<std::vector<WexoDivuzBrush>> presetsFromJSONFile(const std::string& text);
std::string presetsToJSONFile(const std::vector<WexoDivuzBrush>& presets);

WexoBrushLibraryRead readBrushLibrary(const std::filesystem::path& file, const std::optional<std::string>& group);
// Adds what was read (its presets moved into the store) and sets the
// status line.
void finishBrushImport(WexoDivuzBrushesStore& store, WexoBrushLibraryRead read);
void importBrushLibrary(WexoDivuzBrushesStore& store, const std::filesystem::path& file,
                        const std::optional<std::string>& group);
// Writes JSON for a ".json" name, else ABR version 2; sets the status line.
void exportBrushLibrary(WexoDivuzBrushesStore& store, const std::vector<WexoDivuzBrush>& presets,
                        const std::filesystem::path& file);

}  // namespace brenlow
