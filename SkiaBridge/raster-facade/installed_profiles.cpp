/*
 * Gathers the RGB ICC profiles found in the user's folders, the system's folders and the program's
 * resources, and returns them sorted with one entry per name. Folder order carries meaning: it
 * decides which of several profiles with the same name survives. Files that cannot be read or do
 * not fit are skipped silently.
 */
#include "SkiaBridge/raster-facade/installed_profiles.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "raster-colour/lcms_objects.h"

namespace skiabridge {

namespace {

namespace fs = std::filesystem;

// Each folder with whether it is the user's own.
std::vector<std::pair<fs::path, bool>> icc_folders() {
  std::vector<std::pair<fs::path, bool>> folders;
  const char* home = std::getenv("HOME");
  const char* data_home = std::getenv("XDG_DATA_HOME");
  // An empty variable counts as unset, here and for the others.
  if (data_home && *data_home) {
    folders.emplace_back(fs::path(data_home) / "icc", true);
  } else if (home && *home) {
    folders.emplace_back(fs::path(home) / ".local/share/icc", true);
  }
  if (home && *home) folders.emplace_back(fs::path(home) / ".color/icc", true);
  const char* data_dirs = std::getenv("XDG_DATA_DIRS");
  std::string dirs = data_dirs && *data_dirs ? data_dirs : "/usr/local/share:/usr/share";
  std::size_t start = 0;
  // Empty parts are skipped: "/a::/b" gives /a/color/icc and /b/color/icc.
  while (start <= dirs.size()) {
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    if (end > start) folders.emplace_back(fs::path(dirs.substr(start, end - start)) / "color/icc", false);
    start = end + 1;
  }
  return folders;
}

}  // namespace

std::vector<WexoDivuzICCProfileInfo> installed_rgb_profiles(const ProfileNameLess& less) {
  std::vector<WexoDivuzICCProfileInfo> found;
  std::vector<std::pair<fs::path, bool>> folders = icc_folders();
  // Taken before the resource folder is added, so a smaller index marks an installed folder. Only
  // those accept .icm and ignore case.
  const std::size_t installed = folders.size();
  folders.emplace_back(platform::resources_dir() / "resourcex" / "profiles", false);
  for (std::size_t f = 0; f < folders.size(); ++f) {
    const auto& [folder, user] = folders[f];
    std::error_code ec;
    // With the error code, a missing folder gives an empty range instead of throwing.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
      std::string extension = entry.path().extension().string();
      if (f < installed)
        for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
      const bool wanted = extension == ".icc" || (f < installed && extension == ".icm");
      if (!wanted || !entry.is_regular_file(ec)) continue;
      // An ICC header of 128 bytes and the tag count of 4 make 132 the minimum; the maximum is 64
      // MiB.
      if (entry.file_size(ec) <= 131 || ec || entry.file_size(ec) > (std::uintmax_t(64) << 20)) continue;
      std::vector<std::uint8_t> bytes;
      if (!platform::read_file(entry.path(), &bytes) || bytes.size() <= 131) continue;
      // Bytes 16 to 19 of the header hold the colour space, padded with a space.
      if (std::string(bytes.begin() + 16, bytes.begin() + 20) != "RGB ") continue;
      photodoc::color::lcms::Profile profile = photodoc::color::lcms::open_profile(bytes);
      std::string name = profile ? photodoc::color::lcms::description(profile.get()) : std::string();
      if (name.empty()) name = entry.path().stem().string();
      found.push_back({name, entry.path().string(), user});
    }
  }
  // Stability keeps equal names in folder order, so the user's copy precedes the system's and is
  // the one kept below.
  std::stable_sort(found.begin(), found.end(), [&](const auto& a, const auto& b) { return less(a.name, b.name); });
  std::vector<WexoDivuzICCProfileInfo> unique;
  std::set<std::string> names;
  for (auto& p : found)
    if (names.insert(p.name).second) unique.push_back(std::move(p));
  return unique;
}

}  // namespace skiabridge
