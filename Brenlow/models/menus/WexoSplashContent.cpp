/*
 * Supplies the splash content as plain data: tool sections, version and architecture lines, the
 * detail text of a recent file and the recent images. WexoRecentImages works with two lists, the
 * one stored in the user defaults and the shown one in urls_, which refresh rebuilds from the
 * stored paths and the caller's extra ones. Noting an opened file writes the store first and then
 * refreshes, and observers hear of it only if the shown list differs.
 */
#include "Brenlow/models/menus/WexoSplashContent.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "platform/numbers.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

constexpr const char* kRecentKey = "WexoRecentImages";

// A null adjust marks a tool without an adjustment id; its adjustID then stays unset.
struct ToolRow {
  const char* section;
  const char* title;
  const char* subtitle;
  const char* icon;
  const char* selector;
  const char* adjust;
};

// Rows of one section must stand together, because the builder compares each row only with the
// last section and a stray row would open a second section of the same name.
constexpr ToolRow kTools[] = {
    {"Adjust", "Levels…", "Set the black point, white point and gamma.", "view-media-equalizer", "x_image_adjust:",
     "levels"},
    {"Adjust", "Curves…", "Reshape the tone curve, channel by channel.", "draw-bezier-curves", "x_image_adjust:",
     "curves"},
    {"Adjust", "Brightness/Contrast…", "The two simplest tonal controls.", "display-brightness-symbolic",
     "x_image_adjust:", "brightness-contrast"},
    {"Adjust", "Hue/Saturation…", "Shift hue, saturation and lightness (RGB).", "color-management",
     "x_image_adjust:", "hue-saturation"},
    {"Image", "Image Size…", "Resample the photo: pixel size and resolution.", "zoom-fit-best", "x_image_size",
     nullptr},
    {"Image", "Canvas Size…", "Grow or trim the canvas around the image.", "transform-crop", "x_canvas_size", nullptr},
    {"Analyse", "Histogram…", "Inspect the tonal distribution of the image.", "view-statistics", "x_histogram",
     nullptr},
    {"Analyse", "Export PNG…", "Write the flattened document out as a PNG.", "document-export", "x_export_png",
     nullptr},
};

}  // namespace

std::vector<WexoSplashSection> splash_tool_sections(const std::function<bool(std::string_view selector)>& is_built) {
  std::vector<WexoSplashSection> sections;
  for (const ToolRow& row : kTools) {
    if (sections.empty() || sections.back().name != row.section) sections.push_back({row.section, {}});
    WexoSplashTool tool{row.title, row.subtitle, row.icon, row.selector, std::nullopt, true, {}};
    if (row.adjust) tool.adjustID = row.adjust;
    // An empty is_built leaves all tools available.
    if (is_built && !is_built(tool.selector)) {
      tool.available = false;
      std::string title = tool.title;
      // The ellipsis takes several bytes in UTF-8, so the length cut comes from the literal;
      // "Levels…" yields a reason starting "Levels is not available".
      if (title.ends_with("…")) title.resize(title.size() - std::string_view("…").size());
      tool.reason = title + " is not available in this version of Korvi yet.";
    }
    sections.back().tools.push_back(std::move(tool));
  }
  return sections;
}

// "2.1" and "340" give "Version 2.1 (340)"; two empty parts give an empty line.
std::string splash_version_line(std::string_view short_version, std::string_view build) {
  if (!short_version.empty() && !build.empty()) {
    return "Version " + std::string(short_version) + " (" + std::string(build) + ")";
  }
  if (!short_version.empty()) return "Version " + std::string(short_version);
  if (!build.empty()) return "Build " + std::string(build);
  return {};
}

// The translated flag matters only for x86_64, and an unrecognised machine name is returned as it
// is.
std::string splash_architecture_line(std::string_view machine, bool translated) {
  if (machine == "arm64" || machine == "arm64e" || machine == "aarch64") return "Apple silicon (arm64)";
  if (machine == "x86_64") return translated ? "Intel (x86_64, Rosetta)" : "Intel (x86_64)";
  return std::string(machine);
}

// A known pixel size takes the place of the byte count, and a count of zero is left out. "800 ×
// 600" with the date "Today" gives "800 × 600 · Today".
std::string recent_detail_text(const std::optional<std::string>& pixel_size, std::uint64_t bytes,
                               const std::string& date) {
  std::vector<std::string> parts;
  if (pixel_size) {
    parts.push_back(*pixel_size);
  } else if (bytes >= 1) {
    parts.push_back(platform::format_byte_count(bytes));
  }
  if (!date.empty()) parts.push_back(date);
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : " · ") + part;
  return text;
}

WexoRecentImages& WexoRecentImages::shared() {
  // Never deleted, so the object stays usable even while static objects are destroyed at exit.
  static WexoRecentImages* images = new WexoRecentImages();
  return *images;
}

std::vector<std::string> WexoRecentImages::storedPaths() {
  const nlohmann::json stored = platform::UserDefaults::shared().get_json(kRecentKey);
  std::vector<std::string> paths;
  if (!stored.is_array()) return paths;
  for (const nlohmann::json& entry : stored) {
    // One entry that is not an object voids the whole list, whereas an object lacking a string
    // path is merely skipped below.
    if (!entry.is_object()) return {};
  }
  for (const nlohmann::json& entry : stored) {
    auto path = entry.find("path");
    if (path != entry.end() && path->is_string()) paths.push_back(path->get<std::string>());
  }
  return paths;
}

void WexoRecentImages::noteOpened(const std::string& path) {
  if (path.empty() || path.front() != '/') return;
  std::vector<std::string> paths = storedPaths();
  std::erase(paths, path);
  paths.insert(paths.begin(), path);
  if (paths.size() > kMaximum) paths.resize(kMaximum);
  nlohmann::json entries = nlohmann::json::array();
  for (const std::string& kept : paths) entries.push_back({{"path", kept}});
  platform::UserDefaults::shared().set(kRecentKey, std::move(entries));
  // Passing the previous extras again keeps them in the shown list.
  refresh(last_also_);
}

void WexoRecentImages::refresh(const std::vector<std::string>& also) {
  // When noteOpened calls, also refers to last_also_ itself; copy-assigning a vector to itself
  // leaves it unchanged.
  last_also_ = also;
  std::vector<std::string> result;
  std::set<std::string> seen;
  // With an error code exists does not throw, and a path it cannot check counts as missing.
  // Missing paths remain stored, so a file that comes back is listed again at a later refresh.
  std::error_code ec;
  for (const std::string& path : storedPaths()) {
    // Without a bookmark to follow the file, a path is listed while it exists.
    if (!std::filesystem::exists(path, ec)) continue;
    if (seen.insert(path).second) result.push_back(path);
  }
  // Extras follow the stored paths and are not checked for existence; one already listed keeps its
  // earlier place.
  for (const std::string& path : also) {
    if (seen.insert(path).second) result.push_back(path);
  }
  if (result == urls_) return;
  // The new list must be in place before the callback runs, so that an observer reading it sees
  // the update.
  urls_ = std::move(result);
  if (changed) changed();
}

// The extras can make urls_ longer than kMaximum; taking the smaller size also keeps the end
// iterator in range for a short list.
std::vector<std::string> WexoRecentImages::visibleURLs() const {
  return {urls_.begin(), urls_.begin() + static_cast<std::ptrdiff_t>(std::min(urls_.size(), kMaximum))};
}

}  // namespace brenlow
