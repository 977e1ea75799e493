#pragma once

// The channel pop-up on screen: a combo box of channel titles that also
// answers Alt-2 … Alt-9 anywhere in its window while its list is closed.

#include <QComboBox>
#include <QIcon>

#include <memory>
#include <string_view>

#include "Brenlow/models/controls/WexoChannelPopup.h"

namespace brenlow {

class WexoChannelPopupWidget : public QComboBox {
 public:
  explicit WexoChannelPopupWidget(WexoChannelPopup::Config config, QWidget* parent = nullptr);

  WexoChannelPopup& viewModel() { return *model_; }
  void reconfigure(WexoChannelPopup::Config config);
  void refresh();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::unique_ptr<WexoChannelPopup> model_;
};

// The 14 × 14 point swatch of a channel title, one cached icon per title
// (compared trimmed and lower-cased); null for a title without a swatch.
const QIcon* channelMenuImage(std::string_view title);

}  // namespace brenlow
