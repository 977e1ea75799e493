/*
 * Shows the diagnostics settings over a model that the pane owns. Clicks go to the model, and its
 * observer calls refresh(), which reads the state back into the widgets. The constructor creates
 * the widgets before it registers the observer and refreshes, because refresh() uses them without
 * null checks.
 */
#include "Brenlow/settings/DebugPane.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "Brenlow/models/settings-panes/WexoDebugPaneModel.h"
#include "Brenlow/settings/settings_form.h"
#include "Brenlow/settings/settings_roads.h"
#include "Brenlow/windowing/desktop_handlers.h"
#include "packages/utilities/logging/WexoLogFile.h"

namespace brenlow {

// The hook looks its road up when it runs, not when the pane is built.
DebugPane::DebugPane(QWidget* parent)
    : QWidget(parent),
      model_(std::make_unique<WexoDebugPaneModel>(utilities::WexoLogFile::shared().latest_path(),
                                                  [] { WexoSettingsRoads::run(WexoSettingsRoads::shared().applyDiagnosticsSwitch); })) {
  QVBoxLayout* column = settings_pane_column(this, "Debug");
  QVBoxLayout* section = nullptr;
  settings_section(column, "Diagnostics", &section);
  send_ = settings_switch(section, "Send diagnostic logs automatically",
                          "Errors and actions only \u2014 never document content.",
                          "When on, errors (from the console and from the editor) are reported automatically, and "
                          "diagnostic logs \u2014 errors and actions, no document content \u2014 are sent to the "
                          "developer to help fix issues.");
  spinner_ = new QProgressBar();
  // An empty range turns the bar into a busy indicator with no percentage.
  spinner_->setRange(0, 0);
  spinner_->setMaximumSize(48, 10);
  spinner_->setTextVisible(false);
  sendNow_ = new QPushButton("Send Logs Now");
  auto* reveal = new QPushButton("Reveal Log File");
  status_ = settings_labelled_row(section, "Log file", QString(), settings_row({spinner_, sendNow_, reveal}));
  why_ = settings_caption(QString());
  section->addWidget(why_);
  column->addStretch(1);

  connect(send_, &QCheckBox::toggled, this, [this](bool on) { model_->setSendLogs(on); });
  connect(sendNow_, &QPushButton::clicked, this, [this] { model_->sendLogNow(); });
  connect(reveal, &QPushButton::clicked, this, [this] { show_in_file_manager(model_->logFile()); });
  observer_ = model_->addObserver([this] { refresh(); });
  refresh();
}

// The callback captures this, so it is removed while the model still exists; members are destroyed
// after this body.
DebugPane::~DebugPane() { model_->removeObserver(observer_); }

void DebugPane::refresh() {
  {
    // Without the block, setChecked would emit toggled and send the value back to the model as if
    // the user had clicked.
    const QSignalBlocker quiet(send_);
    send_->setChecked(model_->sendLogs());
  }
  status_->setText(QString::fromStdString(model_->statusLine()));
  spinner_->setVisible(model_->sending());
  std::string why;
  // The same call answers whether sending is possible and may fill in why not; an empty reason
  // clears the tooltip.
  sendNow_->setEnabled(model_->canSendLogs(&why));
  sendNow_->setToolTip(QString::fromStdString(why));
  // Only the lasting reasons; a send under way shows its spinner.
  why_->setText(model_->sending() ? QString() : QString::fromStdString(why));
  // A hidden caption takes no room in the column, so an empty one leaves no gap.
  why_->setVisible(!why_->text().isEmpty());
}

}  // namespace brenlow
