/*
 * Turns the installed plug-ins into menu rows. Pointers to the plug-ins are sorted by title once,
 * and the rows are then built in that order, each going either to the flat list or to a named
 * group. The rows inside a group therefore need no sort of their own; only the groups are sorted,
 * by name, at the end.
 */
#include "Brenlow/models/ofx/ofx_plugin_menu_rows.h"

#include <algorithm>
#include <map>

namespace brenlow {

namespace {

std::string trim_blanks(const std::string& text) {
  std::size_t a = text.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return {};
  std::size_t b = text.find_last_not_of(" \t\r\n");
  return text.substr(a, b - a + 1);
}

std::string folded(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Falls back to the exact text when the folded titles tie, so "Blur" precedes "blur" whatever
// order they arrive in.
bool title_before(const std::string& a, const std::string& b) {
  const std::string fa = folded(a), fb = folded(b);
  return fa != fb ? fa < fb : a < b;
}

// Skips blank components, so "/ /Blur/Soft" gives "Blur".
std::string group_of(const std::string& grouping) {
  std::size_t at = 0;
  while (at <= grouping.size()) {
    std::size_t end = grouping.find('/', at);
    if (end == std::string::npos) end = grouping.size();
    std::string part = trim_blanks(grouping.substr(at, end - at));
    if (!part.empty()) return part;
    at = end + 1;
  }
  return {};
}

}  // namespace

std::string ofxPluginMenuTitle(const skiabridge::WexoOFXPlugin& plugin) {
  return plugin.label.empty() ? plugin.identifier : plugin.label;
}

OFXPluginMenuLayout ofx_plugin_menu_layout(const std::vector<skiabridge::WexoOFXPlugin>& plugins,
                                           const std::set<std::string>& editable) {
  std::vector<const skiabridge::WexoOFXPlugin*> sorted;
  for (const auto& p : plugins) sorted.push_back(&p);
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) {
    return title_before(ofxPluginMenuTitle(*a), ofxPluginMenuTitle(*b));
  });
  auto row_for = [&](const skiabridge::WexoOFXPlugin& p) {
    OFXPluginMenuRow row{p.identifier, ofxPluginMenuTitle(p), p.identifier};
    if (editable.count(p.identifier)) row.title += "…";
    if (!p.version.empty()) row.tooltip += "  ·  v" + p.version;
    if (std::string g = trim_blanks(p.grouping); !g.empty()) row.tooltip += "  ·  " + g;
    return row;
  };
  std::size_t grouped = 0;
  for (const auto* p : sorted)
    if (!trim_blanks(p->grouping).empty()) ++grouped;
  OFXPluginMenuLayout layout;
  // Whole-number form of the three-quarters test: 26 plug-ins need 20 with a grouping (80 >= 78),
  // as 19 give only 76.
  const bool use_groups = sorted.size() > 25 && grouped * 4 >= sorted.size() * 3;
  std::map<std::string, std::vector<OFXPluginMenuRow>> groups;
  for (const auto* p : sorted) {
    if (!use_groups || trim_blanks(p->grouping).empty()) {
      layout.ungrouped.push_back(row_for(*p));
    } else {
      groups[group_of(p->grouping)].push_back(row_for(*p));
    }
  }
  for (auto& [name, rows] : groups) layout.groups.push_back({name, std::move(rows)});
  // The map hands the groups over in byte order, with "Zoom" before "blur"; this sort puts them in
  // the same caseless order as the rows.
  std::stable_sort(layout.groups.begin(), layout.groups.end(),
                   [](const auto& a, const auto& b) { return title_before(a.name, b.name); });
  return layout;
}

}  // namespace brenlow
