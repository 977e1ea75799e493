/*
 * Builds a group box over a model it owns and keeps the controls in step with it. Clicks go to the
 * model, and refresh() brings its sharing, working and failure state back to the widgets. The
 * model calls refresh() through an observer that captures `this`, so the destructor removes it
 * before the box goes.
 */
#include "Brenlow/settings/WexoUsageDataBox.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "Brenlow/models/settings-panes/WexoUsageDataSection.h"
#include "Brenlow/settings/settings_form.h"

namespace brenlow {

WexoUsageDataBox::WexoUsageDataBox(QWidget* parent)
    : QGroupBox("Usage Data", parent), model_(std::make_unique<WexoUsageDataSection>(presentSettingsConfirmation)) {
  auto* layout = new QVBoxLayout(this);
  share_ = settings_switch(layout, "Share Usage Data",
                           "Share limited information about feature usage to help improve the app. Never used for "
                           "advertising or cross-app tracking.",
                           QString());
  spinner_ = new QProgressBar();
  // Equal minimum and maximum put the bar in its busy state, with no percentage to report.
  spinner_->setRange(0, 0);
  spinner_->setMaximumSize(48, 10);
  spinner_->setTextVisible(false);
  remove_ = new QPushButton("Remove\u2026");
  remove_->setStyleSheet("color: #c62828");
  settings_labelled_row(layout, "Remove My Usage Data", "Removes what was collected from this computer and stops sharing.",
                        settings_row({spinner_, remove_}),
                        "Your files, settings, purchases and subscriptions are not affected. This cannot be undone.");
  failure_ = settings_caption(QString());
  failure_->setStyleSheet("color: #c62828");
  layout->addWidget(failure_);
  // clicked comes from the user and not from setChecked(), so refresh() can set the box without
  // calling setSharing() again.
  connect(share_, &QCheckBox::clicked, this, [this](bool on) {
    model_->setSharing(on);
    refresh();
  });
  connect(remove_, &QPushButton::clicked, this, [this] { model_->requestRemoval(); });
  observer_ = model_->addObserver([this] { refresh(); });
  model_->reload();
  // Fills the widgets even if reload() notified nobody.
  refresh();
}

WexoUsageDataBox::~WexoUsageDataBox() { model_->removeObserver(observer_); }

void WexoUsageDataBox::refresh() {
  {
    const QSignalBlocker quiet(share_);
    share_->setChecked(model_->shares());
  }
  share_->setEnabled(!model_->working());
  remove_->setEnabled(!model_->working());
  spinner_->setVisible(model_->working());
  failure_->setText(QString::fromStdString(model_->failure().value_or("")));
  // Tests for a value, not for text: an empty failure sentence would still show the label.
  failure_->setVisible(model_->failure().has_value());
}

}  // namespace brenlow
