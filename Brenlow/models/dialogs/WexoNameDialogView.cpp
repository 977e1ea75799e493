/*
 * Trims the typed name and hands it to the opener's callbacks, either of which may be unset.
 */
#include "Brenlow/models/dialogs/WexoNameDialogView.h"

#include <string_view>

namespace brenlow {

std::string WexoNameDialogView::name() const {
  constexpr std::string_view blanks = " \t\r\n\v\f";
  const std::size_t first = text.find_first_not_of(blanks);
  // Empty or all-blank text ends here, and the suggestion is returned untrimmed.
  if (first == std::string::npos) return suggestion;
  const std::size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

void WexoNameDialogView::commit() const {
  if (onOK) onOK(name());
}

void WexoNameDialogView::cancel() const {
  if (onCancel) onCancel();
}

}  // namespace brenlow
