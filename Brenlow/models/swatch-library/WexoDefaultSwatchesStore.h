#pragma once

// The user's saved default swatch set: one JSON file ("DefaultSwatches.json"
// in the application support folder) read once when the store is made and
// written on demand. Main thread only.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Brenlow/models/swatch-library/WexoSwatch.h"

namespace brenlow {

struct WexoDefaultSwatchesFile {
  long long version = 1;
  std::chrono::sys_seconds savedAt{};
  std::vector<WexoSwatch> swatches;
  // Ascending.
  std::vector<std::string> tombs;
  bool operator==(const WexoDefaultSwatchesFile&) const = default;
};

// All four keys required; "savedAt" ISO 8601 text. None for anything else.
std::optional<WexoDefaultSwatchesFile> decodeDefaultSwatchesFile(std::string_view text);
// Pretty-printed with sorted keys.
std::string encodeDefaultSwatchesFile(const WexoDefaultSwatchesFile& file);

class WexoDefaultSwatchesStore {
 public:
  enum class StoreError { noApplicationSupport, noLibrary, system };
  static const char* sentence(StoreError error);

  // The process's store, loading the file on first use.
  static WexoDefaultSwatchesStore& shared();
  // A store over `file` (none: no application support folder), loaded now.
  explicit WexoDefaultSwatchesStore(std::optional<std::filesystem::path> file);

  // A file with no swatches counts as none.
  const std::optional<WexoDefaultSwatchesFile>& saved() const { return saved_; }
  bool hasSavedSet() const { return saved_.has_value(); }
  const std::optional<std::filesystem::path>& fileURL() const { return file_; }

  // False with the error (and for `system` the sentence in `err`); `saved`
  // is unchanged then.
  bool save(const std::vector<WexoSwatch>& swatches, const std::set<std::string>& tombs, StoreError* error = nullptr,
            std::string* err = nullptr);
  // Removes the file (already gone is fine) and forgets the saved set.
  bool restoreFactoryDefaults(StoreError* error = nullptr, std::string* err = nullptr);

  // Told after `saved` changed.
  std::function<void()> onChange;

 private:
  std::optional<std::filesystem::path> file_;
  std::optional<WexoDefaultSwatchesFile> saved_;
};

}  // namespace brenlow
