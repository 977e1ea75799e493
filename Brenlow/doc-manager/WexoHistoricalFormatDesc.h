#pragma once

// The historical formats a window offers: the Open As list (a forced reader
// or a raw description) and the Export Historical list (the historical or
// retro writer), both tables built once; the raw pixel dialog's fields
// read into a description; and the one pending Open As choice the document
// read asks about. Formats that always refuse are listed nowhere. Plain
// C++, main thread only.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "raster-formats/historical/historical_formats.h"

namespace brenlow {

struct WexoHistoricalFormatDesc {
  int format = -1;  // the historical code; -1 when another road handles the entry
  std::string title;
  std::string ext;  // without the dot; may be empty
  std::optional<std::string> nativeUTI;  // opened by that own reader instead
  std::optional<int> retro;              // written by the retro writer with that code
};

const std::vector<WexoHistoricalFormatDesc>& open_as_formats();
const std::vector<WexoHistoricalFormatDesc>& export_historical_formats();

// The raw dialog's mode list, in order: RGB, Grayscale, CMYK, Indexed, Multichannel, Bitmap.
struct WexoRawMode {
  const char* title;
  photodoc::Mode mode;
};
const std::vector<WexoRawMode>& raw_mode_list();

// The dialog's texts as a description: width and height (512 when they do
// not parse, at least 1), channels (3, clamped to 1..16), header bytes (0,
// at least 0), the pop-up row (clamped) and the check box.
photodoc::HistoricalRawOptions raw_options_from_fields(const std::string& width, const std::string& height,
                                                       const std::string& channels, const std::string& header,
                                                       int mode_row, bool interleaved);

struct WexoOpenAsChoice {
  int format = -1;
  std::optional<photodoc::HistoricalRawOptions> raw;
  std::optional<std::string> nativeUTI;
};

// The pending choice for `url` (also through symbolic links); reading does
// not clear it.
void set_pending_open_as_choice(const std::filesystem::path& url, WexoOpenAsChoice choice);
void clear_pending_open_as_choice();
std::optional<WexoOpenAsChoice> pending_open_as_choice(const std::optional<std::filesystem::path>& url);

}  // namespace brenlow
