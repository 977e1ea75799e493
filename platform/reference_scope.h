#pragma once

// Which local file a reference written inside a file may lead to: the image
// links of a document, of artwork placed in another document, of a script's
// scene. Every road that follows such a reference asks here.

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace platform {

struct ReferenceScope {
  // Relative references resolve here; empty: none resolve.
  std::string folder;
  // Set: a file is read only when it lies inside this folder once links are
  // resolved (an empty one holds nothing). Unset: wherever the reference leads.
  std::optional<std::string> bound;
  // Absolute paths and "file://" addresses are followed (inside `bound`,
  // when it is set).
  bool absolute = true;
  // Absolute paths followed wherever they lead, as written: the links the
  // user placed. Not owned.
  const std::set<std::string>* placed = nullptr;

  // A document's own references: relative ones from its folder, absolute
  // ones as they stand.
  static ReferenceScope document(std::string folder);
  // Artwork placed from a file: relative references inside `folder` only,
  // none when it is empty, absolute ones never.
  static ReferenceScope confined(std::string folder);
};

// The path a local reference names as written: the text with a "file://"
// prefix (any case) removed, taken literally. Nothing for data URLs, other
// schemes and empty references.
std::optional<std::string> reference_path_text(std::string_view reference);

// The file `reference` names when `scope` lets it be read; nothing otherwise.
std::optional<std::filesystem::path> reference_file(std::string_view reference, const ReferenceScope& scope);

// Whether `file` lies inside `folder`, both made absolute and their links
// resolved. False for an empty folder.
bool inside_folder(const std::filesystem::path& file, const std::filesystem::path& folder);

}  // namespace platform
