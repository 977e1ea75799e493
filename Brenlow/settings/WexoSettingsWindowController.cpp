#include "Brenlow/settings/WexoSettingsWindowController.h"

#include <QDialog>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QIcon>
#include <QListWidget>
#include <QScrollArea>
#include <QTimer>

#include <vector>

#include "Brenlow/dialogs/WexoFloatingDialog.h"
#include "Brenlow/models/settings/WexoSettingsView.h"
#include "Brenlow/settings/DebugPane.h"
#include "Brenlow/settings/GeneralPane.h"
#include "Brenlow/settings/InterfacePane.h"
#include "Brenlow/settings/MCPPane.h"
#include "Brenlow/settings/OFXPluginsPane.h"
#include "Brenlow/settings/WexoAIPane.h"
#include "Brenlow/settings/WexoQuickSavePane.h"
#include "Brenlow/settings/WorkspaceToolsPanes.h"
#include "Brenlow/windowing/WexoAppActivation.h"
#include "Brenlow/windowing/palette_host.h"
#include "Brenlow/windowing/system_symbol_icons.h"
#include "Brenlow/windowing/window_order.h"
#include "platform/main_queue.h"
#include "platform/notification_center.h"
#include "platform/timer.h"

namespace brenlow {

namespace {

constexpr QSize kContentSize(560, 480);
constexpr int kSidebarWidth = 160;

// Runs the event loop for a moment, as the layout of a new window settles.
void run_loop_for(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

QString text(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }

// The sidebar's icons, looked up once: a new QIcon finds and renders its
// theme image again, at each opening of the window. Kept to the end of the
// process, past the application object.
const QIcon& section_icon(std::size_t index) {
  static const std::vector<QIcon>* icons = [] {
    auto* all = new std::vector<QIcon>();
    for (const WexoSettingsSectionSpec& spec : wexo_settings_sections()) all->push_back(system_symbol_icon(spec.symbol));
    return all;
  }();
  return (*icons)[index];
}

// The pane of a section; every section's own settings come with its pane.
QWidget* make_pane(WexoSettingsSection section) {
  switch (section) {
    case WexoSettingsSection::general: return new GeneralPane();
    case WexoSettingsSection::interface: return new InterfacePane();
    case WexoSettingsSection::workspace: return new WorkspacePane();
    case WexoSettingsSection::tools: return new ToolsPane();
    case WexoSettingsSection::ai: return new WexoAIPane();
    case WexoSettingsSection::mcp: return new MCPPane();
    case WexoSettingsSection::debug: return new DebugPane();
    case WexoSettingsSection::quickSave: return new WexoQuickSavePane();
    case WexoSettingsSection::plugins: return new OFXPluginsPane();
  }
  return new GeneralPane();
}

}  // namespace

WexoSettingsWindowController& WexoSettingsWindowController::shared() {
  static WexoSettingsWindowController* controller = new WexoSettingsWindowController();
  return *controller;
}

std::function<void(QDialog*)>& WexoSettingsWindowController::on_shown_for_testing() {
  static std::function<void(QDialog*)> hook;
  return hook;
}

QDialog* WexoSettingsWindowController::ensureWindow() {
  if (window_) return window_;
  view_ = std::make_unique<WexoSettingsView>();
  auto* window =
      new QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  window->setWindowTitle("Settings");
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  window->setFixedSize(kContentSize);

  sidebar_ = new QListWidget();
  sidebar_->setFixedWidth(kSidebarWidth);
  sidebar_->setIconSize(QSize(16, 16));
  for (std::size_t i = 0; i < wexo_settings_sections().size(); ++i) {
    const WexoSettingsSectionSpec& spec = wexo_settings_sections()[i];
    auto* row = new QListWidgetItem(section_icon(i), text(spec.raw));
    row->setData(Qt::UserRole, static_cast<int>(spec.section));
    sidebar_->addItem(row);
  }
  detail_ = new QScrollArea();
  detail_->setWidgetResizable(true);
  detail_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  detail_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  detail_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  detail_->setMinimumSize(360, 300);
  auto* split = new QHBoxLayout(window);
  split->setContentsMargins(0, 0, 0, 0);
  split->setSpacing(0);
  split->addWidget(sidebar_);
  split->addWidget(detail_, 1);

  QObject::connect(sidebar_, &QListWidget::currentRowChanged, window, [this](int row) {
    if (row < 0 || !view_) return;
    view_->select(static_cast<WexoSettingsSection>(sidebar_->item(row)->data(Qt::UserRole).toInt()));
  });
  // The view announces a change before it makes it.
  view_observer_ = view_->add_observer([this] {
    platform::main_queue_post([this] {
      if (view_) show_section();
    });
  });
  QObject::connect(window, &QDialog::finished, window, [this] { window_will_close(); });
  QPointer<QDialog> weak(window);
  refresh_hook_ = [this, weak] {
    if (weak) show_section();
  };
  window_ = window;
  show_section();
  return window_;
}

void WexoSettingsWindowController::show_section() {
  if (!window_ || !view_) return;
  const int row = static_cast<int>(view_->section());
  if (sidebar_->currentRow() != row) {
    const QSignalBlocker quiet(sidebar_);
    sidebar_->setCurrentRow(row);
  }
  QWidget* shown = detail_->widget();
  if (shown && shown->objectName() == text(wexo_settings_section_raw(view_->section()))) return;
  detail_->setWidget(make_pane(view_->section()));
}

void WexoSettingsWindowController::warmUp(QDialog* window) {
  if (!window || warmed_up_) return;
  warmed_up_ = true;
  // Rendered off screen: an invisible window is not invisible on a desktop
  // without compositing.
  window->ensurePolished();
  window->setFixedSize(kContentSize);
  if (window->layout()) window->layout()->activate();
  window->grab();
}

void WexoSettingsWindowController::settle_size() {
  window_->setFixedSize(kContentSize);
  if (window_->layout()) window_->layout()->activate();
  window_->update();
}

void WexoSettingsWindowController::show(const std::optional<std::string>& section) {
  if (section) WexoSettingsView::pending_section() = *section;
  QDialog* window = ensureWindow();
  warmUp(window);
  if (WexoPaletteHost* host = WexoPaletteHost::current()) host->beginHidingForPanel();
  settle_size();
  if (!layout_settled_) {
    layout_settled_ = true;
    run_loop_for(100);
    if (!window_) return;
    settle_size();
  }
  WexoFloatingDialog::center(window, WexoFloatingDialog::preferredScreen(nullptr, window));
  if (section) {
    const std::string posted = *section;
    platform::main_queue_post([posted] {
      platform::NotificationCenter::shared().post(WexoSettingsView::kSelectSectionNotification, posted);
    });
    WexoSettingsView::pending_section().reset();
  }
  view_->on_appear();
  if (!refresh_scheduled_) {
    refresh_scheduled_ = true;
    QPointer<QDialog> weak(window);
    QTimer::singleShot(150, window, [this, weak] {
      if (!weak || weak != window_) return;
      if (refresh_hook_) refresh_hook_();
      settle_size();
    });
  }
  window->setWindowModality(Qt::ApplicationModal);
  QTimer::singleShot(0, window, [weak = QPointer<QDialog>(window)] {
    if (!weak) return;
    // The window manager's decorations are known now.
    WexoFloatingDialog::center(weak, WexoFloatingDialog::preferredScreen(nullptr, weak));
    WexoAppActivation::activate(weak);
    if (weak && on_shown_for_testing()) on_shown_for_testing()(weak);
  });
  window->exec();
}

void WexoSettingsWindowController::window_will_close() {
  if (WexoPaletteHost* host = WexoPaletteHost::current()) host->endHidingForPanel(wexo_main_window());
  QDialog* closing = window_;
  window_ = nullptr;
  refresh_hook_ = nullptr;
  if (view_) view_->remove_observer(view_observer_);
  view_.reset();
  sidebar_ = nullptr;
  detail_ = nullptr;
  warmed_up_ = false;
  layout_settled_ = false;
  refresh_scheduled_ = false;
  // Destroyed on a later turn, not while it is still closing.
  if (closing) closing->deleteLater();
}

}  // namespace brenlow
