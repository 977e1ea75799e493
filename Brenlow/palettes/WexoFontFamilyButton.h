#pragma once

// The family field of the text controls: a pop-up button showing the
// current family that opens the family picker's list when pressed, and
// keeps a menu of the families (recents separated, variable families
// badged) that the arrow keys open and that previews families live while
// open. Choosing a row commits it through the live preview.

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/controls/WexoBinding.h"
#include "Brenlow/models/controls/WexoControlSize.h"

namespace brenlow {

class WexoEditorEngine;
class WexoFontPopUpButton;

class WexoFontFamilyButton : public QWidget {
 public:
  struct Config {
    // The picker's entries, markers and the mixed placeholder included.
    std::vector<std::string> families;
    WexoBinding<std::string> selection;
    WexoBinding<bool> list_open;
    std::weak_ptr<WexoEditorEngine> bridge;
    WexoControlSize controlSize = WexoControlSize::small;
    double titleFontSize = 12;
    std::optional<double> fixedHeight;
    // The committed family, and whether the caller still applies it (the
    // live preview did not).
    std::function<void(const std::string& family, bool mustApply)> onCommit;
  };

  explicit WexoFontFamilyButton(Config config, QWidget* parent = nullptr);
  ~WexoFontFamilyButton() override;

  // A new configuration; the menu is rebuilt only when the families differ.
  void reconfigure(Config config);
  WexoFontPopUpButton* button() const { return button_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void rebuildMenu();
  void showSelection();
  void chose(const QAction* row);

  Config config_;
  std::vector<std::string> built_;
  bool built_once_ = false;
  WexoFontPopUpButton* button_;
};

}  // namespace brenlow
