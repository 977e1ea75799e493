#pragma once

// The host of every floating dialog: it builds the dialog's window around its
// content, sizes it to the content, centres it on the right screen, keeps it
// above the document window it belongs to, hides it while Korvi is inactive,
// routes Escape, Return, Undo and Redo, and lets everything go when the
// window closes. It also runs blocking dialogs and places standalone windows.
// Main thread only.

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/dialogs/WexoAuxDialogWindow.h"
#include "Brenlow/windowing/screen_geometry.h"
#include "platform/notification_center.h"

namespace brenlow {

class WexoVibrantDialogHost;

class WexoFloatingDialog : public std::enable_shared_from_this<WexoFloatingDialog>, private WexoAuxDialogDelegate {
 public:
  static constexpr const char* kRefitNotification = "WexoAuxDialogRefitToContent";

  struct Options {
    std::string title;
    bool resizable = false;
    // A resizable dialog restores and saves its size under its autosave name.
    bool remembersSize = true;
    // Fixed-size dialogs put the keyboard into their first text field.
    bool focusesFirstField = true;
    std::shared_ptr<WexoDialogUndoRouter> undoRouter;
    // Called once when the window closes, however it closes.
    std::function<void()> onClose;
  };

  // The dialog takes `content`; call `show()` once.
  static std::shared_ptr<WexoFloatingDialog> make(QWidget* content, Options options);
  ~WexoFloatingDialog() override;

  WexoAuxDialogWindow* window() const { return window_; }
  WexoVibrantDialogHost* host() const { return host_; }

  void show();
  // Closes the window unless it closed already.
  void close();

  bool didClose() const { return did_close_; }
  bool resizable() const { return resizable_; }
  bool remembersSize() const { return remembers_size_; }
  bool userResized() const { return user_resized_; }
  bool focusesFirstField() const { return focuses_first_field_; }
  bool placementLocked() const { return placement_locked_; }
  bool hiddenForDeactivate() const { return hidden_for_deactivate_; }
  QWidget* parentWindow() const { return parent_window_; }

  // Every shown dialog, held until its window closes.
  static const std::vector<std::shared_ptr<WexoFloatingDialog>>& openDialogs();
  // "WexoAuxDialog.frame." + title, ".r3" appended for a resizable dialog.
  static std::string autosaveName(const std::string& title, bool resizable);

  // The screen to place `window` on: the anchor's, the main window's, the
  // key window's, the one under the mouse, the main screen, the first.
  static std::optional<WexoScreen> preferredScreen(QWidget* anchor, QWidget* window);
  // Centres `window` on `screen`, else on the preferred screen for the anchor.
  static void center(QWidget* window, std::optional<WexoScreen> screen = std::nullopt, QWidget* anchor = nullptr);

  // Runs a small dialog application-modally and returns when it ended. The
  // builder receives the end action, which Escape and the close button also
  // run; the window is then hidden, never closed.
  static void runModal(const std::string& title, bool focusesFirstField,
                       const std::function<QWidget*(std::function<void()> end)>& content);

  // A standalone window at its saved frame, or centred the first time with a
  // cascade of 26 points per window opened so.
  static void restoreFrame(QWidget* window, const std::string& autosaveName,
                           std::optional<WexoScreen> screen = std::nullopt);
  // How many standalone windows were placed without a saved frame.
  static int& cascadeCounter();

 private:
  WexoFloatingDialog(QWidget* content, Options options);

  void fit_to_content();
  void fit_resizable();
  void restore_saved_size();
  // The client size for an outer frame of `frame`, within the limits.
  void fit_client_to_frame(WexoSize frame);
  void center_on_parent();
  void reveal();
  void attach_to_parent();
  void observe_activation();
  void observe_refit();

  bool window_should_close() override { return true; }
  void window_will_close() override;
  void window_did_move() override;
  void window_will_start_live_resize() override;
  void window_did_resize() override;
  void window_did_become_key() override;

  QPointer<WexoAuxDialogWindow> window_;
  WexoVibrantDialogHost* host_ = nullptr;
  std::string title_;
  std::function<void()> on_close_;
  bool did_close_ = false;
  bool resizable_ = false;
  bool remembers_size_ = true;
  bool user_resized_ = false;
  bool focuses_first_field_ = true;
  QPointer<QWidget> parent_window_;
  bool hidden_for_deactivate_ = false;
  bool applying_placement_ = false;
  bool placement_locked_ = false;
  std::vector<std::uint64_t> activation_observers_;
  platform::ObserverToken refit_observer_;
  QMetaObject::Connection parent_destroyed_;
};

}  // namespace brenlow
