#pragma once

// The shape library of the Symbols palette: twelve sections shipped as JSON
// files under the resources' "vorpane/shapelib" folder, one object of shape
// keys to SVG path data per section. Read once; pure functions besides the
// file reads. Main thread only.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace brenlow {

struct WexoLibrarySymbol {
  // Section id, "/" and the key; unique over the library.
  std::string id;
  std::string key;
  std::string name;
  std::string d;
  bool operator==(const WexoLibrarySymbol&) const = default;
};

struct WexoLibrarySection {
  std::string id;
  std::string name;
  std::vector<WexoLibrarySymbol> items;
  bool operator==(const WexoLibrarySection&) const = default;
};

struct WexoLibrarySectionInfo {
  const char* id;
  const char* title;
};

// The sections in the order the library lists them.
inline constexpr WexoLibrarySectionInfo kShapeLibrarySections[] = {
    {"0basic", "Basic"},     {"arrow", "Arrows"},
    {"symbol", "Symbols"},   {"object", "Objects"},
    {"nature", "Nature"},    {"ui", "User Interface"},
    {"weather", "Weather & Time"}, {"music", "Music"},
    {"flowchart", "Flowchart"}, {"dialog_balloon", "Dialog baloons"},
    {"game", "Cards & Chess"}, {"math", "Math"},
};

// A section file past this is refused unread: the shipped ones are small.
inline constexpr std::uintmax_t kMaxShapeSectionBytes = 4u << 20;

class WexoShapeLibrary {
 public:
  WexoShapeLibrary() = delete;

  // The folder the section files live in.
  static std::filesystem::path folder(const std::filesystem::path& resources);
  // Every section that has shapes, in table order; an unreadable file is
  // left out with one warning through `warn`. An empty `resources` gives an
  // empty library.
  static std::vector<WexoLibrarySection> load(const std::filesystem::path& resources,
                                              const std::function<void(const std::string&)>& warn);
  // "arrow_left" reads "Arrow Left", "raph_cloud_2" "Cloud 2".
  static std::string displayName(std::string_view key);
  // The shapes whose lower-cased name or key holds the trimmed, lower-cased
  // filter; sections keeping none are dropped. `section_id` "__all__" starts
  // from every section.
  static std::vector<WexoLibrarySection> visible(const std::vector<WexoLibrarySection>& sections,
                                                 std::string_view section_id, std::string_view filter);
  static std::size_t count(const std::vector<WexoLibrarySection>& sections);
  // A complete SVG drawing the shape in black, its viewBox the path's exact
  // box with a small margin, the data escaped.
  static std::string thumbnailSVG(std::string_view d);
};

}  // namespace brenlow
