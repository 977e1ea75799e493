#pragma once

// The welcome window: a frameless 720 × 504 launcher shown while no document
// is open (at launch, after the last document closed) and from Help ▸ About.
// It offers New…, Open…, the recent images and tool cards, and steps aside
// as soon as the user turns to anything else: a key, a click outside it, a
// menu, a document arriving. It hides while another application is in front
// and comes back with Korvi. Everything that starts work for the user
// dismisses it through `dismiss`. Main thread, except `dismiss` and
// `documentArrived`, which move themselves there.

#include <QColor>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QPushButton;
class QWidget;
class QVBoxLayout;

namespace brenlow {

struct WexoSplashSection;

// The tint of the welcome window: darker blue on a light palette.
QColor splash_accent(bool dark);

class WexoSplashWindow : public QObject {
 public:
  static WexoSplashWindow& shared();
  // Whether the shared one was made (no window is built by asking).
  static bool exists();

  // Shows the window in launch mode when no document is open.
  void showAtLaunchIfNeeded();
  // Help ▸ About: shows it; a document window becoming active keeps it.
  void showFromMenu();
  static void dismiss(const std::string& reason);
  static void documentArrived(const std::string& display_name);
  void dismissPanel(const std::string& reason, bool immediate);

  bool isPresented() const { return presented_; }
  QWidget* window() const { return panel_; }
  // Why the last dismissal happened, for tests.
  const std::string& last_dismiss_reason() const { return last_reason_; }

  // The content's actions, set by the application delegate.
  std::function<void()> on_new;
  std::function<void()> on_open;
  std::function<void(const std::string& path)> on_open_recent;
  // Whether any document is open, and the recent list of Open Recent.
  std::function<bool()> has_documents;
  std::function<std::vector<std::string>()> open_recent_paths;

  // Sends a tool card's command to the front raster document, opening the
  // sample photo (or asking for a photo) first when none is open.
  void runTool(const std::string& selector, const std::optional<std::string>& adjust_id);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  WexoSplashWindow();
  void present();
  void build_content();
  void fill_recents();
  static std::vector<WexoSplashSection> tool_sections();
  void refresh_tool_cards();
  void send_tool_command(const std::string& selector, const std::optional<std::string>& adjust_id, int attempt);
  // Runs `action` after the window went, on the next turn of the event loop.
  void after_dismiss(const char* reason, std::function<void()> action);

  QPointer<QWidget> panel_;
  QVBoxLayout* recent_list_ = nullptr;
  QWidget* no_recents_ = nullptr;
  std::vector<QPointer<QPushButton>> tool_cards_;
  bool ui_built_ = false;
  bool auto_dismiss_on_document_ = false;
  bool presented_ = false;
  bool hidden_for_deactivate_ = false;
  bool filter_installed_ = false;
  std::uint64_t dismiss_generation_ = 0;
  std::string last_reason_;
};

}  // namespace brenlow
