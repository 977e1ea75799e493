#pragma once

// The family field of the text controls: the family button, and under it,
// while open, the family list in a pop-up. A family chosen in the list or
// the button's menu ends the live preview keeping it (one undo step), is
// recorded among the recent families and handed to `onCommit`; closing the
// list without a choice restores the text.

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/controls/WexoBinding.h"
#include "Brenlow/models/controls/WexoControlSize.h"
#include "Brenlow/models/text/WexoFontFamilyList.h"

class QFrame;

namespace brenlow {

class WexoEditorEngine;
class WexoFontFamilyButton;
class WexoFontFamilyListWidget;
class WexoFontRecents;

class WexoFontFamilyPicker : public QWidget {
 public:
  struct Config {
    std::vector<std::string> families;
    WexoBinding<std::string> selection;
    std::weak_ptr<WexoEditorEngine> bridge;
    // The text the rows' sample is made of.
    std::string previewText;
    WexoControlSize controlSize = WexoControlSize::small;
    double titleFontSize = 12;
    std::optional<double> fixedHeight;
    // The committed family, and whether the caller still applies it.
    std::function<void(const std::string& family, bool mustApply)> onCommit;
    // The shared ones when null or empty.
    WexoFontRecents* recents = nullptr;
    platform::UserDefaults* defaults = nullptr;
    WexoFontFamilyList::FamilyFacts facts;
  };

  explicit WexoFontFamilyPicker(Config config, QWidget* parent = nullptr);
  ~WexoFontFamilyPicker() override;

  void reconfigure(Config config);
  bool listOpen() const { return list_open_; }
  void setListOpen(bool open);
  WexoFontFamilyButton* familyButton() const { return button_; }
  // While the list is open.
  WexoFontFamilyListWidget* list() const { return list_; }
  QWidget* popup() const;

 private:
  WexoFontFamilyButton* makeButton();
  void openList();
  void closeList();
  void commitFromList(const std::string& family);
  WexoFontRecents& recents() const;

  Config config_;
  bool list_open_ = false;
  WexoFontFamilyButton* button_ = nullptr;
  QPointer<QFrame> popup_;
  WexoFontFamilyListWidget* list_ = nullptr;
};

}  // namespace brenlow
