/*
 * Decides when a number field's text is committed and when the field must be rewritten from its
 * configuration.
 */
#include "Brenlow/models/dialogs/WexoClassicNumberField.h"

namespace brenlow {

std::optional<std::string> WexoClassicNumberField::update(const Config& config, bool typing, const std::string& shown) {
  commit_ = config.commit;
  mode_ = config.mode;
  int previous = last_external_edit_;
  last_external_edit_ = config.externalEdit;
  // Text being typed is replaced only if externalEdit has changed since the last update; otherwise
  // a refresh would overwrite the user's typing. Equal text needs no rewrite.
  if ((!typing || config.externalEdit != previous) && config.text != shown) return config.text;
  return std::nullopt;
}

void WexoClassicNumberField::textDidChange(const std::string& text) const {
  if (mode_ == CommitMode::everyChange && commit_) commit_(text);
}

void WexoClassicNumberField::didEndEditing(const std::string& text) const {
  if (commit_) commit_(text);
}

}  // namespace brenlow
