#pragma once

// Writes one converted file as its plan says: in place through a temporary
// file beside the original, as a new file beside it that never replaces
// another, or (when the folder refuses new files) where the user chooses in
// a save dialog.

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "quick-action/foundation/quick_action_error.h"
#include "quick-action/foundation/quick_action_kind.h"

namespace quickaction {

// The decision for one file.
struct Plan {
  std::filesystem::path destination;
  std::string uti;  // the output's type identifier
  bool inPlace = false;
};

// Asks the user where to save; nothing when cancelled or impossible.
using DestinationAsker =
    std::function<std::optional<std::filesystem::path>(const Plan& plan, const std::string& fileName)>;

class ResultWriter {
 public:
  ResultWriter(KorviQuickActionKind kind, DestinationAsker ask) : kind_(kind), ask_(std::move(ask)) {}

  // The path written, or nothing with the failure in `error`.
  std::optional<std::filesystem::path> write(std::span<const std::uint8_t> data, const Plan& plan,
                                             const std::filesystem::path& source, const std::string& fileName,
                                             KorviQuickActionError* error) const;

  // Replaces the selected file; its mode, owner and extended attributes stay.
  bool rewriteInPlace(const std::filesystem::path& file, std::span<const std::uint8_t> data,
                      const std::string& fileName, KorviQuickActionError* error) const;

  // Creates the sibling under the planned name or, when that has been taken
  // meanwhile, the next free one. An errno value on failure.
  int writeSibling(std::span<const std::uint8_t> data, const Plan& plan, std::filesystem::path* written) const;

  std::optional<std::filesystem::path> saveWithDialog(std::span<const std::uint8_t> data, const Plan& plan,
                                                      const std::string& fileName,
                                                      KorviQuickActionError* error) const;

 private:
  KorviQuickActionKind kind_;
  DestinationAsker ask_;
};

// `wanted`, or the first of "name_1.ext", "name_2.ext", … that no file takes.
std::filesystem::path free_sibling_name(const std::filesystem::path& wanted);

}  // namespace quickaction
