/*
 * Loads the shape sections from their JSON files and answers searches, counts and thumbnails over
 * them. load() reads one file per table entry through readSection and builds items with an id, a
 * readable name and path data. The other functions work only on what they are passed, so callers
 * keep the loaded list themselves and hand it to visible() and count().
 */
#include "Brenlow/models/symbols/WexoShapeLibrary.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <system_error>

#include <nlohmann/json.hpp>

#include "Brenlow/models/geometry/WexoShapePath.h"
#include "Brenlow/models/patterns/WexoPatternFills.h"
#include "vector-engine/geometry/path_ops.h"
#include "vector-engine/geometry/path_text.h"
#include "vector-engine/geometry/number_format.h"

namespace brenlow {

namespace {

std::string lowered(std::string_view text) {
  std::string out(text);
  // std::tolower is undefined for negative values, so each byte goes through unsigned char first.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// False for a file that is missing, too large, not a JSON object or holding a value that is not a
// string. In the last case the map may already be partly filled, so the caller must discard it.
bool readSection(const std::filesystem::path& file, std::map<std::string, std::string>* shapes) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  if (error || size > kMaxShapeSectionBytes) return false;
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // With exceptions off, malformed text gives a discarded value; that is not an object, so it
  // fails the next test instead of throwing.
  const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_object()) return false;
  for (const auto& [key, value] : json.items()) {
    if (!value.is_string()) return false;
    (*shapes)[key] = value.get<std::string>();
  }
  return true;
}

}  // namespace

std::filesystem::path WexoShapeLibrary::folder(const std::filesystem::path& resources) {
  return resources / "vorpane" / "shapelib";
}

std::vector<WexoLibrarySection> WexoShapeLibrary::load(const std::filesystem::path& resources,
                                                       const std::function<void(const std::string&)>& warn) {
  std::vector<WexoLibrarySection> sections;
  if (resources.empty()) return sections;
  for (const WexoLibrarySectionInfo& info : kShapeLibrarySections) {
    const std::filesystem::path file = folder(resources) / (std::string(info.id) + ".json");
    // std::map keeps the keys in plain byte order.
    std::map<std::string, std::string> shapes;
    if (!readSection(file, &shapes)) {
      if (warn) warn("WexoSymbols: shapelib/" + std::string(info.id) + ".json not readable at " + file.string());
      // One bad file costs only its own section; the map, perhaps partly filled, goes out of scope
      // here.
      continue;
    }
    WexoLibrarySection section{info.id, info.title, {}};
    // Only the "symbol" section has its paths passed through stripFrame; the others keep their
    // data as read.
    const bool strip = std::string_view(info.id) == "symbol";
    for (const auto& [key, d] : shapes) {
      if (d.empty()) continue;
      section.items.push_back(
          {section.id + "/" + key, key, displayName(key), strip ? WexoShapePath::stripFrame(d) : d});
    }
    // A file that was read but holds no usable path is left out without a warning.
    if (!section.items.empty()) sections.push_back(std::move(section));
  }
  return sections;
}

// Drops a leading "raph_", splits at underscores and capitalises each piece. "raph_cloud_2"
// becomes "cloud" and "2", then "Cloud 2"; empty pieces vanish, so "a__b" gives "A B".
std::string WexoShapeLibrary::displayName(std::string_view key) {
  if (key.substr(0, 5) == "raph_") key.remove_prefix(5);
  std::string out;
  std::size_t start = 0;
  while (start <= key.size()) {
    std::size_t end = key.find('_', start);
    if (end == std::string_view::npos) end = key.size();
    std::string piece(key.substr(start, end - start));
    if (!piece.empty()) {
      if (std::isalpha(static_cast<unsigned char>(piece[0])))
        piece[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(piece[0])));
      if (!out.empty()) out += ' ';
      out += piece;
    }
    // After the last piece end equals key.size(), so start moves past it and the loop stops.
    start = end + 1;
  }
  return out;
}

// Copies the sections matching the id, then narrows the copies by the filter. An id that no
// section has gives an empty list, as does a filter that nothing matches.
std::vector<WexoLibrarySection> WexoShapeLibrary::visible(const std::vector<WexoLibrarySection>& sections,
                                                          std::string_view section_id, std::string_view filter) {
  std::vector<WexoLibrarySection> chosen;
  for (const WexoLibrarySection& section : sections)
    if (section_id == "__all__" || section.id == section_id) chosen.push_back(section);
  while (!filter.empty() && (filter.front() == ' ' || filter.front() == '\t')) filter.remove_prefix(1);
  while (!filter.empty() && (filter.back() == ' ' || filter.back() == '\t')) filter.remove_suffix(1);
  // A filter of only spaces and tabs counts as no filter.
  if (filter.empty()) return chosen;
  const std::string needle = lowered(filter);
  std::vector<WexoLibrarySection> kept;
  for (WexoLibrarySection& section : chosen) {
    std::vector<WexoLibrarySymbol> items;
    for (WexoLibrarySymbol& item : section.items)
      if (lowered(item.name).find(needle) != std::string::npos || lowered(item.key).find(needle) != std::string::npos)
        items.push_back(std::move(item));
    if (items.empty()) continue;
    section.items = std::move(items);
    kept.push_back(std::move(section));
  }
  return kept;
}

std::size_t WexoShapeLibrary::count(const std::vector<WexoLibrarySection>& sections) {
  std::size_t n = 0;
  for (const WexoLibrarySection& section : sections) n += section.items.size();
  return n;
}

// When the path has no bounds the viewBox attribute is omitted, and the SVG is still complete.
std::string WexoShapeLibrary::thumbnailSVG(std::string_view d) {
  const svgscene::Rect box = svgscene::path_bounds(svgscene::parse_path_data(d));
  std::string view_box;
  if (!box.empty()) {
    // A margin of a stroke-free unit keeps antialiased edges inside.
    const double w = std::max(box.x1 - box.x0, 1.0), h = std::max(box.y1 - box.y0, 1.0);
    // The larger side sets the margin on all four edges. A box of 100 by 40 gives a pad of 2 and a
    // viewBox of 104 by 44 starting 2 left of and above the path.
    const double pad = std::max(w, h) * 0.02;
    view_box = " viewBox=\"" + svgscene::format_number(box.x0 - pad) + " " + svgscene::format_number(box.y0 - pad) +
               " " + svgscene::format_number(w + 2 * pad) + " " + svgscene::format_number(h + 2 * pad) + "\"";
  }
  // Escaping keeps a quote or angle bracket in the data from ending the attribute.
  return "<svg xmlns=\"http://www.w3.org/2000/svg\"" + view_box + "><path d=\"" + xmlEscaped(d) +
         "\" fill=\"black\"/></svg>";
}

}  // namespace brenlow
