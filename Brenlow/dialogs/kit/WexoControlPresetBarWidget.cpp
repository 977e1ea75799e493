/*
 * Shows a preset row and keeps it in step with the model it owns. Picks, gear menu commands and
 * the typed preset name go to the model, whose observer calls show_model() to refill the pop-up
 * and set the Delete and Save states. The save popover follows the model too: it opens and closes
 * according to showingSaveSheet(), not directly from a click.
 */
#include "Brenlow/dialogs/kit/WexoControlPresetBarWidget.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "Brenlow/dialogs/kit/dialog_styles.h"
#include "Brenlow/windowing/system_symbol_icons.h"
#include "packages/utilities/foundation/extensions.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// The popover closes itself on a click outside; the bar hears of it.
class SavePopover : public QFrame {
 public:
  // show_popover() empties this before it closes the frame itself, so it reports only dismissals
  // that started elsewhere.
  std::function<void()> onHide;
  using QFrame::QFrame;

 protected:
  void hideEvent(QHideEvent* event) override {
    QFrame::hideEvent(event);
    if (onHide) onHide();
  }
};

}  // namespace

WexoControlPresetBarWidget::WexoControlPresetBarWidget(WexoControlPresetBar::Config config, QWidget* parent)
    : QWidget(parent) {
  model_ = std::make_unique<WexoControlPresetBar>(std::move(config), platform::UserDefaults::shared());
  // `config` has been moved from, so the settings are read back from the model.
  const auto& cfg = model_->config();
  const bool dark = cfg.variant == WexoPresetBarVariant::dark;
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(dark ? 14 : 8);
  auto* label = new QLabel(qs(utilities::localized("Preset:")));
  // The dark look: large semibold label and gear in white at 68 %, a wide pop-up.
  QPalette faint = label->palette();
  faint.setColor(QPalette::WindowText, QColor(255, 255, 255, 173));
  // The label draws with WindowText and the gear with ButtonText, so one palette serves both.
  faint.setColor(QPalette::ButtonText, QColor(255, 255, 255, 173));
  // The dark look takes precedence: labelWidth counts only without it.
  if (dark) {
    QFont big = label->font();
    big.setPixelSize(21);
    big.setWeight(QFont::DemiBold);
    label->setFont(big);
    label->setPalette(faint);
  } else if (cfg.labelWidth) {
    label->setFixedWidth(static_cast<int>(std::lround(*cfg.labelWidth)));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }
  row->addWidget(label);

  popup_ = new QComboBox();
  popup_->setObjectName("wexo.preset.popup");
  popup_->setAccessibleName("Preset");
  popup_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  if (dark) popup_->setFixedWidth(415);
  connect(popup_, &QComboBox::activated, this, [this](int index) {
    if (filling_) return;
    // The tag stored with the row identifies the preset; the title is only for show.
    model_->choose(popup_->itemData(index).toString().toStdString());
  });
  row->addWidget(popup_);

  gear_ = new QToolButton();
  gear_->setObjectName("wexo.preset.gear");
  gear_->setAccessibleName(qs(utilities::localized("Preset Options")));
  auto size = WexoControlPresetBar::gearSize(cfg.controlSize);
  if (dark) {
    gear_->setAutoRaise(true);
    gear_->setPalette(faint);
  } else {
    gear_->setFixedSize(static_cast<int>(size.width), static_cast<int>(size.height));
  }
  QIcon icon = system_symbol_icon("gearshape.fill");
  if (!icon.isNull()) {
    gear_->setIcon(icon);
    // The cast drops the fraction before 3 is added: a point size of 11.5 gives 14 pixels.
    int px = dark ? 19 : static_cast<int>(WexoControlPresetBar::gearSymbolPointSize(cfg.controlSize)) + 3;
    gear_->setIconSize(QSize(px, px));
  } else {
    gear_->setText(QString::fromUtf8("\xE2\x9A\x99"));  // ⚙
  }
  // The gear has no action of its own; a click opens the menu at once.
  gear_->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(gear_);
  menu->addAction(qs(utilities::localized("Save Preset...")), this, [this] { model_->savePresetRequested(); });
  delete_ = menu->addAction(qs(utilities::localized("Delete Preset")), this, [this] { model_->deletePreset(); });
  menu->addSeparator();
  menu->addAction(qs(utilities::localized("Set as Default")), this, [this] { model_->setAsDefault(); });
  menu->addAction(qs(utilities::localized("Reset to Default")), this, [this] { model_->resetToDefault(); });
  gear_->setMenu(menu);
  row->addWidget(gear_);
  if (!dark) row->addStretch(1);

  // Registered last, since show_model() needs popup_, gear_ and delete_. The direct call after it
  // fills the row for the first time.
  observer_ = model_->add_observer([this] { show_model(); });
  show_model();
}

// The observer captures `this`, so it is taken off before the members go.
WexoControlPresetBarWidget::~WexoControlPresetBarWidget() { model_->remove_observer(observer_); }

void WexoControlPresetBarWidget::show_model() {
  // Set for the whole refill, during which row numbers do not yet match the model's items.
  filling_ = true;
  popup_->clear();
  // The first row is shown if no item carries the selected tag.
  int chosen = 0;
  for (const auto& item : model_->items()) {
    if (item.divider) {
      popup_->insertSeparator(popup_->count());
      continue;
    }
    popup_->addItem(qs(item.title), qs(item.tag));
    // The row just added is count() - 1. A divider takes a row as well, so after an item, a
    // divider and an item the last one is row 2.
    if (item.tag == model_->selection()) chosen = popup_->count() - 1;
  }
  popup_->setCurrentIndex(chosen);
  filling_ = false;
  delete_->setEnabled(model_->deleteEnabled());
  show_popover(model_->showingSaveSheet());
  // Must follow show_popover(), which may just have made save_ or set it to null.
  if (save_) save_->setEnabled(model_->canSave());
}

// Runs at every model change, so asking for the state it is already in does nothing.
void WexoControlPresetBarWidget::show_popover(bool open) {
  if (!open) {
    if (popover_) {
      QFrame* closing = popover_;
      // The members are cleared before hide(), so a call that comes back in during the closing
      // finds no popover. Emptying onHide keeps this closing from being taken for a cancel by the
      // user.
      popover_ = nullptr;
      name_field_ = nullptr;
      save_ = nullptr;
      static_cast<SavePopover*>(closing)->onHide = nullptr;
      closing->hide();
      // Deleted later because the closing can come from a click on one of the popover's own
      // buttons, whose signal is still being handled.
      closing->deleteLater();
    }
    return;
  }
  // An open popover is kept, and with it the name typed so far.
  if (popover_) return;
  auto* popover = new SavePopover(this, Qt::Popup);
  popover->setFrameShape(QFrame::StyledPanel);
  popover->setMinimumWidth(260);
  auto* column = new QVBoxLayout(popover);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(10);
  auto* headline = new QLabel(qs(utilities::localized("Save Preset")));
  QFont bold = headline->font();
  bold.setBold(true);
  headline->setFont(bold);
  column->addWidget(headline);
  auto* explain = new QLabel(qs(utilities::localized("Enter a name for the current settings.")));
  explain->setForegroundRole(QPalette::PlaceholderText);
  column->addWidget(explain);
  name_field_ = new QLineEdit();
  name_field_->setPlaceholderText(qs(utilities::localized("Preset name")));
  name_field_->setFixedWidth(220);
  connect(name_field_, &QLineEdit::textEdited, this, [this](const QString& t) { model_->setDraftName(t.toStdString()); });
  connect(name_field_, &QLineEdit::returnPressed, this, [this] {
    // Return follows the same condition that enables the Save button.
    if (model_->canSave()) model_->save();
  });
  column->addWidget(name_field_);
  auto* buttons = new QHBoxLayout();
  buttons->setSpacing(10);
  buttons->addStretch(1);
  auto* cancel = new QPushButton(qs(utilities::localized("Cancel")));
  dialogButtonStyle(cancel, 68);
  connect(cancel, &QPushButton::clicked, this, [this] { model_->cancelSave(); });
  buttons->addWidget(cancel);
  save_ = new QPushButton(qs(utilities::localized("Save")));
  dialogDefaultButtonStyle(save_, 68);
  // Off until show_model() sets it from canSave(), right after this method returns.
  save_->setEnabled(false);
  connect(save_, &QPushButton::clicked, this, [this] { model_->save(); });
  buttons->addWidget(save_);
  column->addLayout(buttons);
  // Escape, a click outside: the popover's own dismissal.
  popover->onHide = [this] {
    // If the model has already ended the saving, there is nothing left to cancel.
    if (model_->showingSaveSheet()) model_->cancelSave();
  };
  // Stored before show(), so a model change while it opens does not build a second popover.
  popover_ = popover;
  // Gives the popover its laid-out width, which the centring below relies on.
  popover->adjustSize();
  // Centred under the gear: with a gear 30 wide and a popover 260 wide, x is 15 - 130 = -115, so
  // it starts 115 to the left of the gear's edge.
  popover->move(gear_->mapToGlobal(QPoint(gear_->width() / 2 - popover->width() / 2, gear_->height())));
  popover->show();
  name_field_->setFocus(Qt::PopupFocusReason);
}

}  // namespace brenlow
