/*
 * Keeps a pop-up button, its menu of families and the selection binding in step. reconfigure()
 * takes in each new configuration, rebuilds the menu if the families changed and then shows the
 * bound selection. A chosen row goes through chose(), which writes the binding, commits the live
 * preview and tells the owner whether the family still has to be applied. The flag
 * fontFamilyListOpen and the WexoFontPreview instance are shared beyond this button.
 */
#include "Brenlow/palettes/WexoFontFamilyButton.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>

#include "Brenlow/controls/WexoFontPopUpButton.h"
#include "Brenlow/controls/control_size.h"
#include "Brenlow/palettes/font_menus.h"
#include "Brenlow/models/palettes/font_menu_state.h"
#include "Brenlow/models/text/WexoFontPreview.h"
#include "Brenlow/models/text/font_list_entries.h"

namespace brenlow {

WexoFontFamilyButton::WexoFontFamilyButton(Config config, QWidget* parent)
    : QWidget(parent), button_(new WexoFontPopUpButton(this)) {
  installFontPreviewFrontEngine();
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(button_);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // A press only reports through the binding that the list should open; the owner of the binding
  // opens it.
  button_->on_press = [this] {
    fontFamilyListOpen = true;
    config_.list_open(true);
  };
  button_->chosen = [this](QAction* row) { chose(row); };
  reconfigure(std::move(config));
}

// Clears the shared flag and cancels the preview, since neither ends with this widget by itself.
WexoFontFamilyButton::~WexoFontFamilyButton() {
  fontFamilyListOpen = false;
  WexoFontPreview::shared().cancel();
}

void WexoFontFamilyButton::reconfigure(Config config) {
  config_ = std::move(config);
  apply_control_size(button_, config_.controlSize, config_.titleFontSize);
  button_->setBorderless(config_.fixedHeight.has_value());
  if (config_.fixedHeight) button_->setFixedHeight(static_cast<int>(*config_.fixedHeight));
  // An expired engine leaves the earlier hint in place.
  if (std::shared_ptr<WexoEditorEngine> bridge = config_.bridge.lock()) WexoFontPreview::shared().hinted = bridge;
  // The separate flag is needed for a first configuration with no families: it equals the empty
  // built_, yet the button still needs a menu.
  if (!built_once_ || config_.families != built_) {
    rebuildMenu();
    built_ = config_.families;
    built_once_ = true;
  }
  showSelection();
}

// Each row carries its entry as data, which chose() and showSelection() rely on. The mixed entry
// has a blank title and is known by its data alone; the recents header gets no row.
void WexoFontFamilyButton::rebuildMenu() {
  auto* menu = new QMenu();
  for (const std::string& entry : config_.families) {
    if (entry == kRecentSeparatorEntry) {
      menu->addSeparator();
    } else if (entry == kRecentHeaderEntry) {
      continue;
    } else if (entry == kMixedFamilyEntry) {
      menu->addAction(QString())->setData(QString::fromStdString(entry));
    } else {
      menu->addAction(QString::fromStdString(entry))->setData(QString::fromStdString(entry));
    }
  }
  badgeVariableFamilies(menu);
  connectFontMenuPreview(menu);
  button_->setPopUpMenu(menu);
}

void WexoFontFamilyButton::showSelection() {
  const std::string selection = config_.selection();
  QMenu* menu = button_->popUpMenu();
  if (!menu) return;
  const bool mixed = selection == kMixedFamilyEntry;
  const QAction* shown = button_->selectedItem();
  // When a family has two rows, as a recent one and in the full list, the row already shown stays.
  // Otherwise the loop below takes the first match.
  if (!mixed && shown && shown->text().toStdString() == selection) return;
  for (QAction* row : menu->actions()) {
    if (row->isSeparator()) continue;
    const bool match = mixed ? row->data().toString().toStdString() == selection
                             : row->text().toStdString() == selection;
    if (match) {
      if (row != shown) button_->selectItem(row);
      return;
    }
  }
}

// The blank mixed row and marker entries are ignored. A row whose data is not a string is judged
// by its title.
void WexoFontFamilyButton::chose(const QAction* row) {
  if (!row || row->text().isEmpty()) return;
  const std::string title = row->text().toStdString();
  const std::string family = row->data().typeId() == QMetaType::QString ? row->data().toString().toStdString() : title;
  if (!isFamilyEntry(family)) return;
  // The binding is written first, because showSelection() reads the family back from it.
  config_.selection(title);
  showSelection();
  const bool applied = WexoFontPreview::shared().commit(title);
  // The second argument is the reverse of the commit's result: a preview that applied the family
  // gives false, leaving the owner nothing to apply.
  if (config_.onCommit) config_.onCommit(title, !applied);
}

void WexoFontFamilyButton::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) button_->update();
  QWidget::changeEvent(event);
}

}  // namespace brenlow
