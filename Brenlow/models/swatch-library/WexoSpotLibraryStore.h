#pragma once

// Spot-colour libraries: the two built in and those the user imported from
// ASE or ACO files, each kept as one small JSON file in the "SpotLibraries"
// folder of the application support folder and read back at every reload.
// Main thread only.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brenlow {

struct WexoSpotColor {
  // A new one each time a colour is built or read; never stored.
  std::string id;
  std::string name;
  std::string hex;
  std::optional<double> c, m, y, k;
};

struct WexoSpotLibrary {
  std::string id;
  std::string name;
  std::vector<WexoSpotColor> colors;
  bool isBuiltin = false;
};

class WexoSpotLibraryStore {
 public:
  // Files larger than this are not read as swatch files.
  static constexpr std::uintmax_t kMaxImportBytes = 64u << 20;

  // Over `folder` (none: no application support folder); reloads at once.
  explicit WexoSpotLibraryStore(std::optional<std::filesystem::path> folder);
  // Over the application support folder's "SpotLibraries".
  WexoSpotLibraryStore();

  // "css" and "werner", made once a process.
  static const std::vector<WexoSpotLibrary>& builtInLibraries();
  std::vector<WexoSpotLibrary> allLibraries() const;
  const std::vector<WexoSpotLibrary>& imported() const { return imported_; }
  // The folder, made when missing (a failure is ignored).
  std::optional<std::filesystem::path> libraryFolder() const;
  void reload();
  // The new library's id ("ase:" and its name), or none when nothing was
  // read or written.
  std::optional<std::string> importLibrary(const std::filesystem::path& file, std::string* err = nullptr);

  // Told after `imported` changed.
  std::function<void()> onChange;

 private:
  std::optional<std::filesystem::path> folder_;
  std::vector<WexoSpotLibrary> imported_;
};

}  // namespace brenlow
