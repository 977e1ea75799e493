#pragma once

// The blend-mode pop-up on screen: a combo box built from its
// WexoBlendModePopup, rebuilt only when the key list changes, reporting the
// entry under the pointer while its list is open.

#include <QComboBox>

#include <memory>

#include "Brenlow/models/controls/WexoBlendModePopup.h"

namespace brenlow {

class WexoBlendModePopupWidget : public QComboBox {
 public:
  explicit WexoBlendModePopupWidget(WexoBlendModePopup::Config config, QWidget* parent = nullptr);

  // QComboBox::model() is the item model; this is the pop-up's own.
  WexoBlendModePopup& viewModel() { return *model_; }
  // The owner's refresh: new configuration or a new bound key.
  void reconfigure(WexoBlendModePopup::Config config);
  void refresh();

  void hidePopup() override;

 private:
  std::unique_ptr<WexoBlendModePopup> model_;
};

}  // namespace brenlow
