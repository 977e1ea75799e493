#pragma once

// What the welcome window shows, without Qt: the tool cards, the version and
// machine lines, and the recent images (the application's own list of opened
// images, then Open Recent's paths it does not hold). Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brenlow {

struct WexoSplashTool {
  std::string title;
  std::string subtitle;
  // A freedesktop icon name.
  std::string icon;
  // The menu action the card sends, with the adjustment row it names.
  std::string selector;
  std::optional<std::string> adjustID;
  bool available = true;
  // Shown instead of the subtitle when the card is not available.
  std::string reason;
};

struct WexoSplashSection {
  std::string name;
  std::vector<WexoSplashTool> tools;
};

// The tool table in display order; a card whose command `is_built` denies
// is unavailable and says so.
std::vector<WexoSplashSection> splash_tool_sections(const std::function<bool(std::string_view selector)>& is_built);

// "Version 1.2 (345)", "Version 1.2", "Build 345" or empty.
std::string splash_version_line(std::string_view short_version, std::string_view build);
// The machine as the caption names it ("Intel (x86_64)", "Apple silicon (arm64)", else as given).
std::string splash_architecture_line(std::string_view machine, bool translated = false);

// The detail line of a recent row: the pixel size, else the byte size, then
// the date, joined with " · ".
std::string recent_detail_text(const std::optional<std::string>& pixel_size, std::uint64_t bytes,
                               const std::string& date);
inline constexpr std::string_view kRecentUnavailable = "Not available — moved or deleted";

class WexoRecentImages {
 public:
  static constexpr std::size_t kMaximum = 20;
  static WexoRecentImages& shared();

  // Records an image that was opened (absolute paths only): moved to the
  // front, the list cut to 20, and the published list rebuilt.
  void noteOpened(const std::string& path);
  // The stored paths whose file exists, then `also` (Open Recent's list)
  // without the paths already listed.
  void refresh(const std::vector<std::string>& also);
  const std::vector<std::string>& urls() const { return urls_; }
  std::vector<std::string> visibleURLs() const;
  // The stored list under "WexoRecentImages", newest first.
  static std::vector<std::string> storedPaths();

  std::function<void()> changed;

 private:
  std::vector<std::string> urls_;
  std::vector<std::string> last_also_;
};

}  // namespace brenlow
