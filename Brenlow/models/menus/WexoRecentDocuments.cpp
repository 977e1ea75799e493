/*
 * Keeps the recent documents list in the user defaults and works out item titles and thumbnail
 * placement. Both reading and noting go through paths, which filters and trims what is stored, so
 * rejected entries leave the store at the next note.
 */
#include "Brenlow/models/menus/WexoRecentDocuments.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "platform/user_defaults.h"

namespace brenlow {

namespace {
constexpr const char* kKey = "WexoRecentDocuments";
}

std::vector<std::string> WexoRecentDocuments::paths() {
  std::vector<std::string> list = platform::UserDefaults::shared().get_string_list(kKey);
  std::erase_if(list, [](const std::string& p) { return p.empty() || p.front() != '/'; });
  if (list.size() > kMaximum) list.resize(kMaximum);
  return list;
}

void WexoRecentDocuments::note(const std::string& path) {
  if (path.empty() || path.front() != '/') return;
  std::vector<std::string> list = paths();
  // Removing the old entry before inserting keeps the path from appearing twice.
  std::erase(list, path);
  list.insert(list.begin(), path);
  if (list.size() > kMaximum) list.resize(kMaximum);
  platform::UserDefaults::shared().set(kKey, list);
}

void WexoRecentDocuments::clear() { platform::UserDefaults::shared().remove(kKey); }

std::vector<std::string> recent_item_titles(const std::vector<std::string>& paths) {
  std::map<std::string, int> name_count;
  for (const std::string& p : paths) ++name_count[std::filesystem::path(p).filename().string()];
  std::vector<std::string> titles;
  for (const std::string& p : paths) {
    std::filesystem::path path(p);
    std::string name = path.filename().string();
    // For /a/x.png and /b/x.png the titles are "x.png — a" and "x.png — b".
    if (name_count[name] > 1) name += " — " + path.parent_path().filename().string();
    titles.push_back(name);
  }
  return titles;
}

WexoThumbnailFrame recent_thumbnail_frame(double w, double h, double side) {
  if (w <= 0 || h <= 0) return {};
  // The 1.0 stops enlargement. A 36 by 18 picture with side 18 gets factor 0.5, giving 18 by 9 at
  // (0, 4.5).
  double factor = std::min({side / h, side / w, 1.0});
  double fw = w * factor;
  double fh = h * factor;
  return {(side - fw) / 2, (side - fh) / 2, fw, fh};
}

}  // namespace brenlow
