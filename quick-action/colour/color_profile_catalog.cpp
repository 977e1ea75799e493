/*
 * Collects colour profiles from two sources: spaces the program makes itself and ICC files found
 * in the colour folders. For the installed ones, each folder is resolved to its real path and
 * walked once, each candidate file is screened by its header before it is opened, and the
 * survivors are sorted and reduced to one per name. Names are compared without regard to case.
 * Where two profiles share a name the one found first stays, so the order of the folders decides.
 * Folders and files that cannot be read are passed over without an error.
 */
#include "quick-action/colour/color_profile_catalog.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <set>

#include "quick-action/foundation/byte_order.h"
#include "quick-action/foundation/file_io.h"

namespace quickaction {

namespace {

// Bounds on what a colour folder may make us read.
constexpr int kMaxFolderDepth = 4;
// Counts accepted profiles, not files looked at.
constexpr std::size_t kMaxProfiles = 4000;
constexpr std::size_t kMaxProfileFileBytes = 16u << 20;

// One installed profile as listed, before it is opened for use.
struct Found {
  std::string description;
  std::filesystem::path file;
  std::string key;  // colour-space signature, "|", class signature
  ColorSpaceRef space;
};

// The unsigned char parameter matters: tolower is undefined for negative values, which a plain
// char can hold for bytes outside ASCII.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string signature_text(const std::uint8_t* p) { return std::string(reinterpret_cast<const char*>(p), 4); }

bool is_profile_name(const std::filesystem::path& file) {
  const std::string ext = lower(file.extension().string());
  return ext == ".icc" || ext == ".icm";
}

// Returns at least one part, even for empty text, so callers may use parts[0] unchecked. Empty
// parts are kept: "a::b" gives "a", "" and "b".
std::vector<std::string> split(const std::string& key, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = key.find(separator, start);
    parts.push_back(key.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

// "RGB |mntr" passes; "CMYK|prtr" fails on the space and "RGB |link" on the class. ICC signatures
// are padded to four characters, hence the blank in "RGB ". The refused classes are device links,
// abstract profiles and named colours, which do not describe a space to convert pixels into.
bool usable_key(const std::string& key) {
  const std::vector<std::string> parts = split(key, '|');
  const std::string& space = parts[0];
  const std::string kind = parts.size() > 1 ? parts[1] : std::string();
  return (space == "RGB " || space == "GRAY") && kind != "link" && kind != "abst" && kind != "nmcl";
}

// Lists a profile file: its signatures from the header, and, for RGB and gray
// profiles of a usable class, its description and the opened profile.
void list_profile(const std::filesystem::path& file, std::vector<Found>* found) {
  std::vector<std::uint8_t> bytes;
  // 132 bytes are the 128-byte ICC header and the tag count. The size is tested first, so the
  // signature at 36 and the fields read at 12 and 16 lie inside the data.
  if (read_whole_file(file, kMaxProfileFileBytes, &bytes) != 0 || bytes.size() < 132 ||
      std::memcmp(bytes.data() + 36, "acsp", 4) != 0) {
    return;
  }
  const std::string key = signature_text(bytes.data() + 16) + "|" + signature_text(bytes.data() + 12);
  if (!usable_key(key)) return;
  ColorSpaceRef space = ColorSpace::from_icc(bytes);
  if (!space || space->description().empty()) return;
  // Braced initialisers are evaluated left to right, so the description is copied before space is
  // moved away.
  found->push_back({space->description(), file, key, std::move(space)});
}

void walk(const std::filesystem::path& folder, int depth, std::vector<Found>* found) {
  std::error_code ec;
  std::vector<std::filesystem::directory_entry> entries;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    entries.push_back(*it);
  }
  // Directory order is unspecified; sorting makes the same folders give the same winner among
  // equal names on each run.
  std::sort(entries.begin(), entries.end());
  for (const auto& entry : entries) {
    if (found->size() >= kMaxProfiles) return;
    // Linked directories are not entered, so a link to a parent cannot cause a loop; links to
    // profile files still count as regular files. The starting folder has depth 0, so folders up
    // to four levels below it are read.
    if (entry.is_directory(ec) && !entry.is_symlink(ec)) {
      if (depth < kMaxFolderDepth) walk(entry.path(), depth + 1, found);
    } else if (entry.is_regular_file(ec) && is_profile_name(entry.path())) {
      list_profile(entry.path(), found);
    }
  }
}

}  // namespace

std::vector<KorviColorProfile> KorviColorProfileCatalog::builtIn() {
  const ColorSpaceRef spaces[] = {ColorSpace::srgb(),   ColorSpace::display_p3(), ColorSpace::adobe_rgb(),
                                  ColorSpace::romm_rgb(), ColorSpace::rec2020(),  ColorSpace::dci_p3(),
                                  ColorSpace::linear_srgb(), ColorSpace::gray_gamma22()};
  std::vector<KorviColorProfile> out;
  for (const ColorSpaceRef& space : spaces) {
    if (space) out.push_back({space->description(), space});
  }
  return out;
}

std::vector<std::filesystem::path> KorviColorProfileCatalog::profileFolders() {
  std::vector<std::filesystem::path> folders;
  const char* home = std::getenv("HOME");
  const char* data_home = std::getenv("XDG_DATA_HOME");
  // An empty variable counts as unset, here and below. Folders are listed whether or not they
  // exist; installed() skips the missing ones.
  if (data_home && *data_home) {
    folders.push_back(std::filesystem::path(data_home) / "icc");
  } else if (home && *home) {
    folders.push_back(std::filesystem::path(home) / ".local/share/icc");
  }
  if (home && *home) folders.push_back(std::filesystem::path(home) / ".color/icc");
  const char* data_dirs = std::getenv("XDG_DATA_DIRS");
  const std::string dirs = data_dirs && *data_dirs ? data_dirs : "/usr/local/share:/usr/share";
  for (const std::string& dir : split(dirs, ':')) {
    if (!dir.empty()) folders.push_back(std::filesystem::path(dir) / "color/icc");
  }
  return folders;
}

std::vector<KorviColorProfile> KorviColorProfileCatalog::installed() { return installed(profileFolders()); }

std::vector<KorviColorProfile> KorviColorProfileCatalog::installed(const std::vector<std::filesystem::path>& folders) {
  std::vector<Found> found;
  std::set<std::filesystem::path> seen;
  for (const std::filesystem::path& folder : folders) {
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::canonical(folder, ec);
    // canonical fails for a missing folder, and two paths that lead to the same folder resolve to
    // one entry, so it is walked once.
    if (ec || !seen.insert(real).second) continue;
    walk(real, 0, &found);
  }
  // Stability keeps equal names in the order they were found, which the loop below needs to prefer
  // the earlier folder.
  std::stable_sort(found.begin(), found.end(),
                   [](const Found& a, const Found& b) { return lower(a.description) < lower(b.description); });
  std::vector<KorviColorProfile> result;
  std::set<std::string> taken;
  for (const Found& f : found) {
    if (taken.count(lower(f.description))) continue;
    if (f.space->model() != ColorModel::rgb && f.space->model() != ColorModel::gray) continue;
    // A name is claimed only after the model check, so a rejected profile does not block a later
    // one with the same name. Of "Studio RGB" and "studio rgb", the first found is kept.
    taken.insert(lower(f.description));
    result.push_back({f.description, f.space});
  }
  return result;
}

}  // namespace quickaction
