/*
 * Supplies the widgets that settings panes are assembled from, plus two ways of asking the user
 * something. The builders make widgets without a parent and hand them to a layout, which gives
 * them their owner, so callers keep plain pointers. The confirmation and the file panel both sit
 * over the window of WexoSettingsWindowController, looked up at the moment it is needed, and
 * report back through a callback.
 */
#include "Brenlow/settings/settings_form.h"

#include <QCheckBox>
#include <QButtonGroup>
#include <QComboBox>
#include <QWheelEvent>
#include <QDialog>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QVBoxLayout>

#include "Brenlow/models/settings-panes/WexoSettingsConfirmation.h"
#include "Brenlow/settings/WexoSettingsWindowController.h"
#include "Brenlow/windowing/palette_host.h"
#include "platform/main_queue.h"

namespace brenlow {

QVBoxLayout* settings_pane_column(QWidget* pane, const QString& title) {
  pane->setObjectName(title);
  auto* layout = new QVBoxLayout(pane);
  layout->setContentsMargins(20, 18, 20, 18);
  layout->setSpacing(8);
  auto* heading = new QLabel(title);
  QFont font = heading->font();
  font.setPixelSize(17);
  font.setWeight(QFont::DemiBold);
  heading->setFont(font);
  layout->addWidget(heading);
  return layout;
}

// `inside` may be null when the caller doesn't need the section's layout; otherwise it receives
// the column that rows are added to.
QGroupBox* settings_section(QVBoxLayout* column, const QString& title, QVBoxLayout** inside) {
  auto* box = new QGroupBox(title);
  auto* layout = new QVBoxLayout(box);
  layout->setSpacing(6);
  column->addWidget(box);
  if (inside) *inside = layout;
  return box;
}

QLabel* settings_caption(const QString& text) {
  auto* label = new QLabel(text);
  label->setWordWrap(true);
  // Wraps to the pane's width instead of widening the pane.
  label->setMinimumWidth(1);
  QFont f = label->font();
  // Scales the inherited size, so 10 points become 8.5. This relies on a font sized in points,
  // since pointSizeF() gives -1 for one sized in pixels.
  f.setPointSizeF(f.pointSizeF() * 0.85);
  label->setFont(f);
  // A role, not a colour: it follows a change of appearance.
  label->setForegroundRole(QPalette::PlaceholderText);
  return label;
}

QCheckBox* settings_switch(QVBoxLayout* section, const QString& title, const QString& subtitle, const QString& help) {
  auto* box = new QCheckBox(title);
  box->setToolTip(help);
  section->addWidget(box);
  if (!subtitle.isEmpty()) {
    QLabel* sub = settings_caption(subtitle);
    // Indents the subtitle so that it lines up under the switch's title rather than its tick box.
    sub->setContentsMargins(22, 0, 0, 2);
    sub->setToolTip(help);
    section->addWidget(sub);
  }
  return box;
}

QLabel* settings_labelled_row(QVBoxLayout* section, const QString& title, const QString& subtitle, QWidget* content,
                              const QString& help) {
  auto* row = new QWidget();
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  auto* labels = new QVBoxLayout();
  labels->setSpacing(1);
  auto* heading = new QLabel(title);
  heading->setWordWrap(true);
  heading->setMinimumWidth(1);
  labels->addWidget(heading);
  // Added even when the subtitle is empty, because the caller gets this label back and may fill it
  // later.
  QLabel* sub = settings_caption(subtitle);
  labels->addWidget(sub);
  // The labels take the stretch and the content takes none, so a wider pane gives its extra width
  // to the text.
  line->addLayout(labels, 1);
  if (content) line->addWidget(content, 0, Qt::AlignRight | Qt::AlignVCenter);
  row->setToolTip(help);
  section->addWidget(row);
  return sub;
}

namespace {

class WexoSettingsCombo : public QComboBox {
 protected:
  // An ignored wheel event passes on to the parent widget, which lets the surrounding area scroll.
  void wheelEvent(QWheelEvent* event) override { event->ignore(); }
};

}  // namespace

QComboBox* settings_combo() { return new WexoSettingsCombo(); }

// Drawn by the style as any button, the checked one in the highlight colours
// read at paint time: it follows a change of appearance, and no style sheet
// is parsed and polished for each segment.
class WexoSegmentButton : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void paintEvent(QPaintEvent* event) override {
    if (!isChecked()) return QPushButton::paintEvent(event);
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // A disabled segment takes the disabled highlight colours, so it still looks checked but not
    // active.
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Normal : QPalette::Disabled;
    // Without a group argument setColor() changes all colour groups, so the style finds this
    // colour whichever group it draws with.
    option.palette.setColor(QPalette::Button, option.palette.color(group, QPalette::Highlight));
    option.palette.setColor(QPalette::ButtonText, option.palette.color(group, QPalette::HighlightedText));
    painter.drawControl(QStyle::CE_PushButton, option);
  }
};

QWidget* settings_segments(QButtonGroup* group, const std::vector<std::pair<QString, int>>& choices) {
  auto* row = new QWidget();
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(0);
  for (const auto& [title, id] : choices) {
    auto* button = new WexoSegmentButton(title);
    button->setCheckable(true);
    // The group tracks the button and its id but doesn't own it; the row does. An id of -1 would
    // make the group choose one itself.
    group->addButton(button, id);
    line->addWidget(button);
  }
  return row;
}

QWidget* settings_row(std::initializer_list<QWidget*> widgets, int spacing) {
  auto* row = new QWidget();
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(spacing);
  for (QWidget* w : widgets) line->addWidget(w);
  return row;
}

// The question is copied into the posted task, so the caller's object may be gone by the time it
// runs. exec() blocks that task until an answer comes, then `done` gets true for the confirm
// button and false for cancel or Escape.
void presentSettingsConfirmation(const WexoSettingsConfirmation& question, std::function<void(bool)> done) {
  // Never inside the control action that asked.
  platform::main_queue_post([question, done = std::move(done)] {
    QMessageBox box(question.destructive ? QMessageBox::Warning : QMessageBox::Information,
                    QString::fromStdString(question.title), QString::fromStdString(question.title), QMessageBox::NoButton,
                    WexoSettingsWindowController::shared().window());
    box.setInformativeText(QString::fromStdString(question.message));
    QPushButton* confirm = box.addButton(QString::fromStdString(question.confirm),
                                         question.destructive ? QMessageBox::DestructiveRole : QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QString::fromStdString(question.cancel), QMessageBox::RejectRole);
    box.setEscapeButton(cancel);
    // Return picks cancel for a destructive question and confirm for a harmless one.
    box.setDefaultButton(question.destructive ? cancel : confirm);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
    if (done) done(box.clickedButton() == confirm);
  });
}

// Takes charge of `panel`, which must be on the heap: the finishing step deletes it, whether
// accepted or cancelled.
void run_settings_file_panel(QFileDialog* panel, std::function<void(const QString&)> chosen) {
  QPointer<QFileDialog> guard(panel);
  auto finished = [guard, chosen = std::move(chosen)](int result) {
    // If the panel was destroyed first, there is nothing to read and `chosen` isn't called.
    if (!guard) return;
    const QStringList files = guard->selectedFiles();
    // Deletion waits for the event loop, because this can run inside the panel's own finished
    // signal. The paths were copied out beforehand.
    guard->deleteLater();
    if (result == QDialog::Accepted && !files.isEmpty() && chosen) chosen(files.front());
  };
  QWidget* window = WexoSettingsWindowController::shared().window();
  if (WexoPaletteHost* host = WexoPaletteHost::current()) {
    host->runFilePanel(panel, window, std::move(finished));
    return;
  }
  // Passing the flags again keeps the panel a separate dialog; setParent() with the parent alone
  // would clear them and embed it in the window.
  panel->setParent(window, panel->windowFlags());
  panel->setWindowModality(Qt::WindowModal);
  QObject::connect(panel, &QDialog::finished, panel, finished);
  // Returns at once, so the answer arrives later through the finished signal connected above.
  panel->open();
}

}  // namespace brenlow
