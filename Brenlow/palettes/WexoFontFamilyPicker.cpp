/*
 * Joins the family button to a pop-up list and keeps one open state for both. A press on the
 * button arrives through the list_open binding at setListOpen(), which builds a new popup each
 * time or closes the current one. However the popup is hidden, its callback resets the state here,
 * so a click outside and a closing call end alike. Choices from the list and from the button's
 * menu both note the family as recent and call the owner's onCommit.
 */
#include "Brenlow/palettes/WexoFontFamilyPicker.h"

#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

#include "Brenlow/palettes/WexoFontFamilyButton.h"
#include "Brenlow/controls/WexoFontFamilyListWidget.h"
#include "Brenlow/models/palettes/font_menu_state.h"
#include "Brenlow/models/text/WexoFontPreview.h"
#include "Brenlow/models/text/WexoFontRecents.h"
#include "Brenlow/models/text/font_list_entries.h"

namespace brenlow {

namespace {

// The list's pop-up: it tells the list when it shows and hides, and hides
// on a click outside, as every Qt pop-up does.
class FamilyListPopup : public QFrame {
 public:
  FamilyListPopup(QWidget* owner, std::function<void()> hidden)
      : QFrame(owner, Qt::Popup), hidden_(std::move(hidden)) {
    setFrameShape(QFrame::StyledPanel);
    // Each opening makes a new popup, so a closed one deletes itself; popup_ is a QPointer and
    // turns null with it.
    setAttribute(Qt::WA_DeleteOnClose);
    // A click on the family button closes the list without opening it again.
    setAttribute(Qt::WA_NoMouseReplay);
  }
  WexoFontFamilyListWidget* list = nullptr;

 protected:
  void showEvent(QShowEvent* event) override {
    QFrame::showEvent(event);
    if (list) list->listShown();
  }
  void hideEvent(QHideEvent* event) override {
    QFrame::hideEvent(event);
    if (list) list->listHidden();
    if (hidden_) {
      // Moved out before the call, so the callback runs at most once even if the popup hides again
      // while it runs.
      auto hidden = std::move(hidden_);
      hidden_ = nullptr;
      hidden();
    }
  }

 private:
  std::function<void()> hidden_;
};

}  // namespace

WexoFontFamilyPicker::WexoFontFamilyPicker(Config config, QWidget* parent)
    : QWidget(parent), config_(std::move(config)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  button_ = makeButton();
  layout->addWidget(button_);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Closing here runs the hide callback while the picker's members still exist.
WexoFontFamilyPicker::~WexoFontFamilyPicker() {
  if (popup_) {
    popup_->close();
  }
}

WexoFontRecents& WexoFontFamilyPicker::recents() const {
  return config_.recents ? *config_.recents : WexoFontRecents::shared();
}

// Builds the button on the first call and reconfigures the same one later, so the pointer from
// familyButton() stays valid. The callbacks capture this picker, which is the button's parent and
// outlives it.
WexoFontFamilyButton* WexoFontFamilyPicker::makeButton() {
  WexoFontFamilyButton::Config button;
  button.families = config_.families;
  button.selection = config_.selection;
  button.list_open = {[this] { return list_open_; }, [this](bool open) { setListOpen(open); }};
  button.bridge = config_.bridge;
  button.controlSize = config_.controlSize;
  button.titleFontSize = config_.titleFontSize;
  button.fixedHeight = config_.fixedHeight;
  button.onCommit = [this](const std::string& family, bool mustApply) {
    // Noted before the owner is told, so its handler already finds the family among the recent
    // ones.
    recents().note(family);
    if (config_.onCommit) config_.onCommit(family, mustApply);
  };
  if (button_) {
    button_->reconfigure(std::move(button));
    return button_;
  }
  return new WexoFontFamilyButton(std::move(button), this);
}

void WexoFontFamilyPicker::reconfigure(Config config) {
  config_ = std::move(config);
  makeButton();
  // An open list takes over only the new sample text; its families and selection stay as they were
  // when it opened.
  if (list_) list_->setPreviewText(config_.previewText);
}

QWidget* WexoFontFamilyPicker::popup() const { return popup_; }

void WexoFontFamilyPicker::setListOpen(bool open) {
  if (open == list_open_) return;
  // The state changes before the popup is opened or closed, so a nested call with the same value
  // returns at the check above.
  list_open_ = open;
  fontFamilyListOpen = open;
  if (open) {
    openList();
  } else {
    closeList();
  }
}

void WexoFontFamilyPicker::openList() {
  // The callbacks hold a QPointer, so one that arrives after the picker is gone does nothing.
  auto* popup = new FamilyListPopup(this, [self = QPointer<WexoFontFamilyPicker>(this)] {
    if (!self) return;
    self->list_ = nullptr;
    self->list_open_ = false;
    fontFamilyListOpen = false;
  });
  WexoFontFamilyList::Setup setup;
  setup.families = config_.families;
  setup.selection = config_.selection();
  setup.previewText = config_.previewText;
  setup.bridge = config_.bridge;
  setup.onChoose = [self = QPointer<WexoFontFamilyPicker>(this)](const std::string& family) {
    if (self) self->commitFromList(family);
  };
  setup.dismiss = [self = QPointer<WexoFontFamilyPicker>(this)] {
    if (self) self->setListOpen(false);
  };
  setup.defaults = config_.defaults;
  setup.facts = config_.facts;
  auto* column = new QVBoxLayout(popup);
  column->setContentsMargins(0, 0, 0, 0);
  list_ = new WexoFontFamilyListWidget(std::move(setup), popup);
  // Set before show(), because the popup's showEvent() passes the news on to this list.
  popup->list = list_;
  column->addWidget(list_);
  popup_ = popup;
  // Gives the popup its size now, as the placement below depends on its width and height.
  popup->adjustSize();
  // Under the button; above it when the screen has no room below.
  const QRect anchor(mapToGlobal(QPoint(0, 0)), size());
  // QRect::bottom() is the last row inside, hence the 1: a button at y 900 and 24 high puts the
  // list at 924. With a popup 300 high and a screen ending at 1079 that does not fit, so it moves
  // up to 600. If neither side has room it stays below.
  QPoint at(anchor.left(), anchor.bottom() + 1);
  if (const QScreen* screen = this->screen()) {
    const QRect room = screen->availableGeometry();
    if (at.y() + popup->height() > room.bottom() && anchor.top() - popup->height() >= room.top()) {
      at.setY(anchor.top() - popup->height());
    }
    // The inner max keeps the upper bound from falling under the lower one, which std::clamp
    // forbids. A popup wider than the screen starts at its left edge.
    at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - popup->width())));
  }
  popup->move(at);
  popup->show();
}

void WexoFontFamilyPicker::closeList() {
  if (popup_) popup_->close();
  list_ = nullptr;
}

void WexoFontFamilyPicker::commitFromList(const std::string& family) {
  // Closing comes first, for marker entries too. The popup is deleted later through the event
  // loop, so the list whose callback is running survives this call.
  setListOpen(false);
  if (!isFamilyEntry(family)) return;
  config_.selection(family);
  const bool applied = WexoFontPreview::shared().commit(family);
  recents().note(family);
  if (config_.onCommit) config_.onCommit(family, !applied);
  // Configures the button again so that it shows the family just written to the binding.
  makeButton();
}

}  // namespace brenlow
