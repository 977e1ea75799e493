/*
 * Trims the entered name and passes it, or a cancellation, to the matching callback if one is set.
 */
#include "Brenlow/models/scripts/WexoScriptRenameDialog.h"

#include <string_view>

namespace brenlow {

std::string WexoScriptRenameDialog::trimmedName() const {
  constexpr std::string_view blanks = " \t\r\n\v\f";
  const std::size_t first = name.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  // A non-blank character exists here, so find_last_not_of cannot come back empty-handed.
  return name.substr(first, name.find_last_not_of(blanks) - first + 1);
}

void WexoScriptRenameDialog::rename() const {
  const std::string chosen = trimmedName();
  if (!chosen.empty() && onRename) onRename(chosen);
}

void WexoScriptRenameDialog::cancel() const {
  if (onCancel) onCancel();
}

}  // namespace brenlow
