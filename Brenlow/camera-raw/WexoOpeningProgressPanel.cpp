/*
 * Keeps one lazily built Qt dialog and its bookkeeping in a single state object that all the
 * static methods share. Showing stores the cancel callback and resets the bar, progress calls then
 * push it forward, and either dismissing or pressing Cancel drops the callback and hides the
 * dialog. The widgets outlive the hiding, so the next open reuses them. Progress sent before a
 * show or after a dismissal has no effect.
 */
#include "Brenlow/camera-raw/WexoOpeningProgressPanel.h"

#include <QDialog>
#include <QFont>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

namespace brenlow {

namespace {

// The bar counts whole steps, so a fraction of 0.4567 is rounded to step 457.
constexpr int kBarSteps = 1000;

struct PanelState {
  QDialog* panel = nullptr;
  QLabel* title = nullptr;
  QLabel* status = nullptr;
  QProgressBar* bar = nullptr;
  QPushButton* cancel = nullptr;
  std::function<void()> onCancel;
  bool shown = false;
  double fraction = 0;
};

// Allocated on first use and never deleted, so a callback still held at exit is not destroyed
// during static teardown.
PanelState& state() {
  static auto* s = new PanelState();
  return *s;
}

}  // namespace

void WexoOpeningProgressPanel::buildPanelIfNeeded() {
  PanelState& s = state();
  if (s.panel) return;
  s.panel = new QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint);
  s.panel->setWindowTitle("Opening");
  s.panel->setFixedSize(420, 128);
  s.panel->setModal(false);
  s.title = new QLabel(s.panel);
  // Each y is the panel height less the gap below and the item's own height: title 16, bar 40,
  // status 64, button 84.
  s.title->setGeometry(20, 128 - 94 - 18, 380, 18);
  s.bar = new QProgressBar(s.panel);
  s.bar->setGeometry(20, 128 - 68 - 20, 380, 20);
  s.bar->setRange(0, kBarSteps);
  s.bar->setTextVisible(false);
  s.status = new QLabel(s.panel);
  s.status->setGeometry(20, 128 - 48 - 16, 380, 16);
  QFont small = s.status->font();
  small.setPointSizeF(small.pointSizeF() * 0.85);
  s.status->setFont(small);
  s.status->setForegroundRole(QPalette::PlaceholderText);
  s.cancel = new QPushButton("Cancel", s.panel);
  s.cancel->setShortcut(Qt::Key_Escape);
  const int w = std::max(84, s.cancel->sizeHint().width());
  s.cancel->setGeometry(400 - w, 128 - 12 - 32, w, 32);
  QObject::connect(s.cancel, &QPushButton::clicked, [] { cancelPressed(); });
}

void WexoOpeningProgressPanel::showForFilename(const std::string& filename, std::function<void()> cancel) {
  buildPanelIfNeeded();
  PanelState& s = state();
  const QString name = QString::fromStdString(filename);
  s.title->setText(s.title->fontMetrics().elidedText(QString("Opening “%1”…").arg(name), Qt::ElideMiddle, 380));
  s.status->clear();
  s.fraction = 0;
  s.bar->setValue(0);
  s.onCancel = std::move(cancel);
  s.cancel->setEnabled(bool(s.onCancel));
  s.shown = true;
  s.panel->show();
  s.panel->raise();
  s.panel->activateWindow();
}

void WexoOpeningProgressPanel::setProgress(double fraction, const std::string& status) {
  PanelState& s = state();
  if (!s.panel || !s.shown) return;
  const double f = std::clamp(fraction, 0.0, 1.0);
  // After 0.6 a late 0.4 leaves the bar at step 600, though its status text is still taken.
  if (f > s.fraction) {
    s.fraction = f;
    s.bar->setValue(int(f * kBarSteps + 0.5));
  }
  if (!status.empty()) s.status->setText(QString::fromStdString(status));
  // Shown at once, even while the main thread stays busy with the open.
  s.panel->repaint();
}

void WexoOpeningProgressPanel::dismiss() {
  PanelState& s = state();
  if (!s.panel) return;
  s.shown = false;
  s.onCancel = nullptr;
  s.panel->hide();
}

void WexoOpeningProgressPanel::cancelPressed() {
  PanelState& s = state();
  // Taken into a local because dismiss() clears the stored callback. It runs last, so a callback
  // that shows the panel again is not undone by the hide.
  std::function<void()> block = std::move(s.onCancel);
  s.onCancel = nullptr;
  if (s.cancel) s.cancel->setEnabled(false);
  dismiss();
  if (block) block();
}

bool WexoOpeningProgressPanel::shown() { return state().shown; }
// Keeps the last fraction after a dismissal; the next show resets it.
double WexoOpeningProgressPanel::progress() { return state().fraction; }
std::string WexoOpeningProgressPanel::status() {
  return state().status ? state().status->text().toStdString() : std::string();
}
std::string WexoOpeningProgressPanel::title() {
  return state().title ? state().title->text().toStdString() : std::string();
}
bool WexoOpeningProgressPanel::cancelEnabled() { return state().cancel && state().cancel->isEnabled(); }
QDialog* WexoOpeningProgressPanel::panel() { return state().panel; }

}  // namespace brenlow
