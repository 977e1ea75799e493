#pragma once

// What the raster tool handlers share: the window facts they read at the
// moment of a call (its colours) and the window work they ask for after an
// edit (refreshes, palettes), handed in as plain callbacks so the handlers
// work on a raster model alone; and the small readers every handler uses.
// Main thread.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/mcp/mcp_arguments.h"
#include "Brenlow/models/mcp/mcp_bq_step.h"

namespace skiabridge {
class RasterSession;
}

namespace brenlow {

struct WexoMCPWindow {
  // The window's foreground and background as 0xRRGGBB (black and white
  // when the window has no readable colour).
  std::function<std::uint32_t()> foreground;
  std::function<std::uint32_t()> background;
  // After an edit that changed the document's size, mode or layers.
  std::function<void()> documentDidChange;
  // The Layers palette's Select All (every row but the Background).
  std::function<void()> selectAllLayers;
  // After a change of mode or size: the canvas and status bar take the
  // new size and the Channels palette follows this window now.
  std::function<void()> documentConverted;
  // The window's refresh after a size change (status bar size and text,
  // titles, Undo and Redo titles), the one the Image menu's dialogs run.
  std::function<void()> refreshAfterGeometry;
  // The Channels palette follows this window and shows its rows now.
  std::function<void()> refreshChannels;
  // Image ▸ Mode ▸ Split Channels: the number of channel documents made.
  std::function<std::int64_t()> splitChannels;
  // Whether the window's document has unsaved changes.
  std::function<bool()> hasUnsavedChanges;
  // The part of the document the canvas shows, {x, y, width, height};
  // empty without a canvas.
  std::function<std::array<double, 4>()> visibleImageRect;
  // The window's paint colours: set one ("#rrggbb", recorded for the
  // session), switch them, or back to black and white.
  std::function<void(bool background, const std::string& hex)> setColour;
  std::function<void()> swapColours;
  std::function<void()> defaultColours;
  // Edit ▸ Define Pattern and Edit ▸ Define Brush under a name (none: the
  // command's own); the brush's name, none when it was refused.
  std::function<bool(const std::optional<std::string>& name)> definePattern;
  std::function<std::optional<std::string>(const std::optional<std::string>& name)> defineBrush;
  // The folder of the window's document file; empty when never saved.
  std::function<std::filesystem::path()> documentFolder;
  // The stored brush diameter, what a path stroke without a width uses.
  std::function<double()> brushDiameter;
  // Image ▸ Adjustments ▸ Auto White Balance of the window.
  std::function<bool()> autoWhiteBalance;

  std::uint32_t foregroundRGB() const { return foreground ? foreground() : 0x000000u; }
  std::uint32_t backgroundRGB() const { return background ? background() : 0xFFFFFFu; }
  void changed() const {
    if (documentDidChange) documentDidChange();
  }
  void converted() const {
    if (documentConverted) documentConverted();
  }
  void mcp_refresh_after_geometry() const {
    if (refreshAfterGeometry) refreshAfterGeometry();
  }
};

nlohmann::json mcp_refusal(const std::string& error);
std::string mcp_lowered(std::string text);
// The fill source its "use" names: 0 foreground (also the default and any
// other name), 1 background, 2 pattern, 3 black, 4 white, 5 50% gray, and
// 6 Content-Aware where `content_aware` allows it.
std::int64_t mcp_fill_source(const nlohmann::json& args, bool content_aware);
// `state` with each member of `extra` (an object) laid over it.
nlohmann::json mcp_merged(nlohmann::json state, const nlohmann::json& extra);
// ASCII letters compared without case, every other byte exactly.
bool mcp_same_ignoring_case(const std::string& a, const std::string& b);
// The model's sentence, or "refused" when it gave none.
std::string mcp_reason_or_refused(const std::string& reason);

// "id" when it holds a JSON number whose unsigned 64-bit value is not 0;
// none otherwise (a string, a boolean, 0, a negative or non-finite number).
std::optional<std::uint64_t> mcp_arg_layer_id(const nlohmann::json& args, const char* key = "id");

// A percentage as the model's 0…255: p × 255 / 100 rounded half away from
// zero and clamped; `absent` when the key is missing.
std::int64_t mcp_arg_opacity_255(const nlohmann::json& args, const char* key = "opacity", std::int64_t absent = 255);

// The bytes an edit of outside requests may make the document hold: half
// the machine's memory.
std::uint64_t mcp_memory_budget();
// A refusal sentence (after "tool: ") when a document of rows × cols in the
// model's mode, layers and channels would pass the budget or the document
// limits; none when it fits.
std::optional<std::string> mcp_size_refusal(const skiabridge::RasterSession& model, double rows, double cols);

// Whether a coordinate of an outside request, in document pixels, is finite
// and within a side of the largest document either way: a guide or path
// point at 1e300 is nobody's intent and breaks the arithmetic after it.
inline constexpr double kMCPMaxCoordinate = 32767;
bool mcp_coordinate_in_bounds(double value);

// One facade call `call(model, &reason)` as the History step `label`
// through the step runner.
template <typename Call>
nlohmann::json mcp_facade_step(const std::string& label, skiabridge::RasterSession& model, const nlohmann::json& extra,
                               Call call) {
  return mcp_bq_step(label, model, extra, [&](skiabridge::RasterSession& m, std::optional<std::string>* error) {
    std::string reason;
    const bool done = call(m, &reason);
    if (!done && !reason.empty()) *error = reason;
    return done;
  });
}

// The word of a layer kind code: "pixel", "group", "smart_object",
// "adjustment"; "none" for any other.
std::string mcp_layer_kind_key(int kind);

}  // namespace brenlow
