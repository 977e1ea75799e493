/*
 * Builds the profile dialog in code and passes what the user does on to the ProfileChooser, which
 * holds the state. The popup reports the selected tag, the buttons call convert and cancel, and
 * the chooser's state callback leads back to refresh, which sets the controls to match. The
 * chooser, request, context and front end are held by reference and must outlive the dialog.
 */
#include "quick-action/app/profile_view_controller.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace quickaction {

KorviQuickActionProfileViewController::KorviQuickActionProfileViewController(ProfileChooser& chooser,
                                                                             const QuickActionRequest& request,
                                                                             RequestContext& context,
                                                                             QuickActionUI& ui)
    : chooser_(chooser), request_(request), context_(context), ui_(ui) {
  setWindowTitle("Convert Color Profile");
  auto* title = new QLabel("Convert Color Profile");
  QFont title_font = title->font();
  title_font.setBold(true);
  title_font.setPointSizeF(title_font.pointSizeF() + 1);
  title->setFont(title_font);

  summary_ = new QLabel(
      "The selected images are converted to the chosen profile and rewritten in place (formats Korvi cannot "
      "write, such as RAW, are saved next to the original as PNG).");
  summary_->setWordWrap(true);
  QFont small = summary_->font();
  small.setPointSizeF(small.pointSizeF() * 0.85);
  summary_->setFont(small);
  summary_->setForegroundRole(QPalette::PlaceholderText);

  popup_ = new QComboBox;
  for (const ProfileChooser::MenuItem& item : chooser_.menu()) {
    if (item.separator) {
      popup_->insertSeparator(popup_->count());
    } else {
      // The tag is stored with the item because separators take up indices too, so a popup index
      // does not tell which profile is meant.
      popup_->addItem(QString::fromStdString(item.title), item.tag);
    }
  }
  // Done before the signal is connected, so showing the chooser's own selection does not report it
  // back. A tag that is not in the menu gives index -1, which leaves nothing selected.
  popup_->setCurrentIndex(popup_->findData(chooser_.selectedTag()));
  connect(popup_, &QComboBox::currentIndexChanged, this,
          [this](int index) { chooser_.selectTag(index < 0 ? -1 : popup_->itemData(index).toInt()); });

  cancel_button_ = new QPushButton("Cancel");
  convert_button_ = new QPushButton("Convert");
  convert_button_->setDefault(true);
  connect(cancel_button_, &QPushButton::clicked, this, &KorviQuickActionProfileViewController::cancel);
  connect(convert_button_, &QPushButton::clicked, this, &KorviQuickActionProfileViewController::convert);

  spinner_ = new QProgressBar;
  // An empty range makes the bar a busy indicator without a percentage.
  spinner_->setRange(0, 0);
  spinner_->setTextVisible(false);
  spinner_->setMaximumWidth(60);
  spinner_->setVisible(false);

  auto* profile_row = new QHBoxLayout;
  profile_row->setSpacing(8);
  profile_row->addWidget(new QLabel("Profile:"));
  profile_row->addWidget(popup_, 1);

  auto* button_row = new QHBoxLayout;
  button_row->setSpacing(8);
  button_row->addWidget(spinner_);
  button_row->addStretch(1);
  button_row->addWidget(cancel_button_);
  button_row->addWidget(convert_button_);

  // Installing the layout on the dialog makes the dialog the parent of the widgets added below, so
  // they are deleted with it.
  auto* column = new QVBoxLayout(this);
  column->setSpacing(12);
  column->setContentsMargins(20, 18, 20, 18);
  column->addWidget(title);
  column->addLayout(profile_row);
  column->addWidget(summary_);
  column->addLayout(button_row);
  resize(460, 170);

  // Registered last, so that refresh finds every widget in place.
  chooser_.onStateChanged([this] { refresh(); });
}

void KorviQuickActionProfileViewController::convert() {
  if (chooser_.convert(request_, context_, ui_) == ProfileChooser::ConvertResult::beep) QApplication::beep();
}

// Does nothing once a conversion has started, whichever way the user asked.
void KorviQuickActionProfileViewController::cancel() {
  if (chooser_.state() == ProfileChooser::State::choosing) chooser_.cancel(context_);
}

// Does not call QDialog::reject, so Escape or closing the window hides nothing by itself and
// follows the same rule as the Cancel button.
void KorviQuickActionProfileViewController::reject() { cancel(); }

void KorviQuickActionProfileViewController::refresh() {
  const bool converting = chooser_.state() == ProfileChooser::State::converting;
  popup_->setEnabled(!converting);
  convert_button_->setEnabled(!converting);
  cancel_button_->setEnabled(!converting);
  // The state can still be converting when the work has finished; the controls then stay disabled
  // and only the spinner goes.
  spinner_->setVisible(converting && !chooser_.finished());
}

}  // namespace quickaction
