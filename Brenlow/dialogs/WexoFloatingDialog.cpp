/*
 * Shows content widgets in floating dialog windows, and offers static helpers that pick a screen
 * and place other windows. make() builds the window around the content; show() then puts the
 * dialog in the open list, which keeps it alive, and sizes, centres, reveals and attaches it in
 * that order. The window reports back through the delegate methods. applying_placement_ marks
 * moves made by this code, and placement_locked_ ends automatic centring once the user has moved
 * or resized the window. close() only asks the window to close, and the teardown is in
 * window_will_close(). Callbacks that can outlive a dialog hold weak pointers to it.
 */
#include "Brenlow/dialogs/WexoFloatingDialog.h"

#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QLayout>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

#include "Brenlow/dialogs/WexoModalDialogSession.h"
#include "Brenlow/dialogs/WexoVibrantDialogHost.h"
#include "Brenlow/models/placement/content_fitting.h"
#include "Brenlow/models/placement/window_placement.h"
#include "Brenlow/windowing/WexoAppActivation.h"
#include "Brenlow/windowing/WexoChildWindows.h"
#include "Brenlow/windowing/palette_host.h"
#include "Brenlow/windowing/panel_backdrop.h"
#include "Brenlow/windowing/text_focus.h"
#include "Brenlow/windowing/window_frame_autosave.h"
#include "Brenlow/windowing/window_levels.h"
#include "Brenlow/windowing/window_order.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

// The list is allocated once and never freed, so dialogs still open at exit are not destroyed
// along with the static objects.
std::vector<std::shared_ptr<WexoFloatingDialog>>& open_dialogs() {
  static auto* dialogs = new std::vector<std::shared_ptr<WexoFloatingDialog>>();
  return *dialogs;
}

WexoSize to_size(QSize s) { return {static_cast<double>(s.width()), static_cast<double>(s.height())}; }
// Rounds to the nearest pixel instead of cutting off: 199.6 becomes 200, not 199.
QSize to_qsize(WexoSize s) { return {static_cast<int>(std::lround(s.width)), static_cast<int>(std::lround(s.height))}; }

// Lays the content out and answers the size it asks for.
WexoSize fitting_size(QWidget* window) {
  // A pending layout change would leave the size hint stale, so the layout is brought up to date
  // first.
  if (QLayout* layout = window->layout()) layout->activate();
  return to_size(window->sizeHint());
}

// These windows float themselves, so parent_candidate() refuses them as the window a dialog hangs
// on.
bool is_panel_or_dialog(QWidget* window) {
  return dynamic_cast<WexoPaletteWindow*>(window) || qobject_cast<QFileDialog*>(window) ||
         dynamic_cast<WexoAuxDialogWindow*>(window);
}

// The document window a new dialog belongs to.
QWidget* parent_candidate(QWidget* own) {
  // The key window is asked only when there is no main window. If the one found is refused, the
  // answer is null and the other is not tried.
  QWidget* candidate = wexo_main_window();
  if (!candidate) candidate = wexo_key_window();
  if (!candidate || candidate == own || is_panel_or_dialog(candidate)) return nullptr;
  return candidate;
}

void layout_and_display(QWidget* window) {
  if (QLayout* layout = window->layout()) layout->activate();
  window->update();
}

}  // namespace

// The constructor is private, which rules out make_shared. The dialog must be owned by a
// shared_ptr, because show() and window_will_close() call shared_from_this().
std::shared_ptr<WexoFloatingDialog> WexoFloatingDialog::make(QWidget* content, Options options) {
  return std::shared_ptr<WexoFloatingDialog>(new WexoFloatingDialog(content, std::move(options)));
}

WexoFloatingDialog::WexoFloatingDialog(QWidget* content, Options options)
    : title_(options.title),
      on_close_(std::move(options.onClose)),
      resizable_(options.resizable),
      remembers_size_(options.remembersSize),
      focuses_first_field_(options.focusesFirstField) {
  window_ = new WexoAuxDialogWindow();
  host_ = new WexoVibrantDialogHost(content, window_);
  auto* layout = new QVBoxLayout(window_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(host_);
  window_->set_undo_router(std::move(options.undoRouter));
  window_->setWindowTitle(QString::fromStdString(title_));
  force_dark_appearance(window_);
  // The window holds a plain pointer to this object, so both window_will_close() and the
  // destructor clear it.
  window_->delegate = this;
  // The lambda captures this unguarded; the destructor removes it before the object goes away.
  window_->set_on_cancel([this] { close(); });
}

WexoFloatingDialog::~WexoFloatingDialog() {
  // After a normal close this list is already empty. The loop matters for a dialog destroyed
  // without passing through window_will_close().
  for (std::uint64_t id : activation_observers_) WexoAppActivation::shared().remove_observer(id);
  if (window_) {
    window_->delegate = nullptr;
    window_->set_on_cancel(nullptr);
    window_->hide();
    // Deletion waits for the event loop, because one of the window's own handlers may still be on
    // the stack when the last reference goes.
    window_->deleteLater();
  }
}

const std::vector<std::shared_ptr<WexoFloatingDialog>>& WexoFloatingDialog::openDialogs() { return open_dialogs(); }

std::string WexoFloatingDialog::autosaveName(const std::string& title, bool resizable) {
  // The suffix keeps a resizable dialog's saved frame apart from that of a fixed-size dialog with
  // the same title.
  return "WexoAuxDialog.frame." + title + (resizable ? ".r3" : "");
}

void WexoFloatingDialog::show() {
  if (!window_) return;
  auto self = shared_from_this();
  if (std::find(open_dialogs().begin(), open_dialogs().end(), self) == open_dialogs().end()) {
    // From here the list owns the dialog, so the caller may drop its pointer. The search above
    // keeps a repeated call from adding it twice.
    open_dialogs().push_back(self);
  }
  layout_and_display(window_);
  // The size has to be settled before center() runs, since the centred origin is worked out from
  // the window's frame.
  if (!resizable_) fit_to_content();
  parent_window_ = parent_candidate(window_);
  if (resizable_) {
    fit_resizable();
    if (remembers_size_) restore_saved_size();
  }
  // The name is set only after restore_saved_size() has read the old frame, because later
  // placements save under it. A resizable dialog that doesn't remember its size gets no name.
  if (!resizable_ || remembers_size_) set_frame_autosave_name(window_, autosaveName(title_, resizable_), false);
  // While this flag is set, window_did_move() doesn't take the move for the user's, and
  // window_did_resize() doesn't centre again.
  applying_placement_ = true;
  center(window_, std::nullopt, parent_window_);
  applying_placement_ = false;
  layout_and_display(window_);
  reveal();
  attach_to_parent();
  observe_activation();
  if (resizable_) observe_refit();
  std::weak_ptr<WexoFloatingDialog> weak = self;
  // The dialog may be closed before the queue gets here, so the weak pointer and the window are
  // both checked.
  platform::main_queue_post([weak] {
    if (auto dialog = weak.lock(); dialog && dialog->window_) focus_text_field(dialog->window_, dialog->focuses_first_field_);
  });
}

void WexoFloatingDialog::close() {
  // Nothing is released here; observers, list entry and callback are dealt with in
  // window_will_close().
  if (did_close_ || !window_) return;
  window_->close();
}

void WexoFloatingDialog::fit_to_content() {
  WexoContentFitter fitter;
  fitter.fitting_size = [this] { return fitting_size(window_); };
  fitter.content_size = [this] { return to_size(window_->size()); };
  fitter.set_content_size = [this](WexoSize size) {
    // A fixed size sets the minimum and maximum to the same value, which is what stops the user
    // from resizing the dialog.
    window_->setFixedSize(to_qsize(size));
    window_->set_client_size(to_qsize(size));
  };
  brenlow::fit_to_content(fitter);
}

// Unlike fit_to_content(), this hands the fitter separate setters for minimum and maximum, so a
// range stays open to the user. The ceiling comes from the visible height of the screen the dialog
// is to appear on. It runs again at each accepted refit notification.
void WexoFloatingDialog::fit_resizable() {
  std::optional<WexoScreen> screen = preferredScreen(parent_window_, window_);
  const double ceiling = resizable_height_ceiling(screen ? std::optional<double>(screen->visible.height) : std::nullopt);
  WexoContentFitter fitter;
  fitter.fitting_size = [this] { return fitting_size(window_); };
  fitter.content_size = [this] { return to_size(window_->size()); };
  fitter.set_content_size = [this](WexoSize size) { window_->set_client_size(to_qsize(size)); };
  fitter.set_min_content_size = [this](WexoSize size) { window_->setMinimumSize(to_qsize(size)); };
  fitter.set_max_content_size = [this](WexoSize size) { window_->setMaximumSize(to_qsize(size)); };
  fit_resizable_to_content(fitter, ceiling);
}

void WexoFloatingDialog::restore_saved_size() {
  std::optional<WexoRect> saved = saved_window_frame(autosaveName(title_, resizable_));
  // With no saved frame the size from fit_resizable() stands.
  if (!saved) return;
  fit_client_to_frame(saved->size());
  // The client took the whole saved frame: sized again once the decorations
  // are known, or the dialog grows by them at every opening. The frame is
  // the one read here: the window's first placements save frames of their own.
  if (window_decorations_unknown(window_)) {
    std::weak_ptr<WexoFloatingDialog> weak = weak_from_this();
    on_decorations_shown(window_, [weak, frame = saved->size()](QMargins) {
      // Out of the placement that told them, which may be the dialog's own.
      platform::main_queue_post([weak, frame] {
        auto dialog = weak.lock();
        if (!dialog || !dialog->window_) return;
        dialog->fit_client_to_frame(frame);
        // A dialog the user has already moved or resized keeps its place.
        if (!dialog->placement_locked_) dialog->center_on_parent();
      });
    });
  }
}

// Turns an outer frame size into a client size and clamps it to the window's limits. With a
// minimum of 300 by 200 and a maximum of 600 by 500, a client of 700 by 150 becomes 600 by 200.
void WexoFloatingDialog::fit_client_to_frame(WexoSize frame) {
  WexoSize client = client_size_for_frame(window_, frame);
  const QSize min = window_->minimumSize();
  const QSize max = window_->maximumSize();
  // A limit counts only when both its sides are set. Qt's default minimum is 0, and its default
  // maximum is far above 100000, so neither default clamps anything.
  if (min.width() > 1 && min.height() > 1) {
    client.width = std::max<double>(client.width, min.width());
    client.height = std::max<double>(client.height, min.height());
  }
  if (max.width() > 1 && max.height() > 1 && max.width() < 100000 && max.height() < 100000) {
    client.width = std::min<double>(client.width, max.width());
    client.height = std::min<double>(client.height, max.height());
  }
  window_->set_client_size(to_qsize(client));
}

void WexoFloatingDialog::center_on_parent() {
  applying_placement_ = true;
  center(window_, std::nullopt, parent_window_);
  applying_placement_ = false;
}

void WexoFloatingDialog::reveal() {
  // A window left at opacity 0 would stay invisible, so it is brought to 1.0 instead.
  const double target = window_->windowOpacity() > 0 ? window_->windowOpacity() : 1.0;
  if (window_->isVisible()) {
    window_->raise();
    window_->activateWindow();
    return;
  }
  // The window is shown fully transparent, so the user doesn't see it jump when the posted step
  // centres it. window_did_move() also ignores moves at opacity 0, so moves during this phase
  // don't lock the placement.
  window_->setWindowOpacity(0);
  window_->show();
  window_->raise();
  window_->activateWindow();
  std::weak_ptr<WexoFloatingDialog> weak = weak_from_this();
  platform::main_queue_post([weak, target] {
    auto dialog = weak.lock();
    if (!dialog || !dialog->window_) return;
    // Laid out and centred once more now that the window is shown, as its size may have changed
    // since show() centred it; only then does it become visible.
    layout_and_display(dialog->window_);
    dialog->center_on_parent();
    dialog->window_->setWindowOpacity(target);
  });
}

void WexoFloatingDialog::attach_to_parent() {
  QWidget* parent = parent_window_;
  // Without a visible parent the dialog stays independent and keeps its window level.
  if (!parent || parent == window_ || !parent->isVisible()) return;
  WexoChildWindows::shared().add_child(parent, window_);
  set_window_level(window_, wexo_level::dialog);
  std::weak_ptr<WexoFloatingDialog> weak = weak_from_this();
  // A dialog doesn't outlast the window it belongs to. Using window_ as context ends the
  // connection with the dialog's window too.
  parent_destroyed_ = QObject::connect(parent, &QObject::destroyed, window_, [weak] {
    if (auto dialog = weak.lock(); dialog && !dialog->did_close_) dialog->close();
  });
}

void WexoFloatingDialog::observe_activation() {
  std::weak_ptr<WexoFloatingDialog> weak = weak_from_this();
  activation_observers_.push_back(WexoAppActivation::shared().add_resign_observer([weak] {
    auto d = weak.lock();
    if (!d || !d->window_ || !d->window_->isVisible()) return;
    // Records that this code hid the window, so that the observer below brings back only dialogs
    // hidden here.
    d->hidden_for_deactivate_ = true;
    WexoChildWindows::shared().remove_child(d->window_);
    d->window_->hide();
  }));
  activation_observers_.push_back(WexoAppActivation::shared().add_become_observer([weak] {
    auto d = weak.lock();
    if (!d || !d->window_ || !d->hidden_for_deactivate_) return;
    d->hidden_for_deactivate_ = false;
    d->window_->show();
    d->window_->raise();
    QWidget* parent = d->parent_window_;
    // The parent may have been hidden or destroyed in the meantime; the dialog then returns
    // without being attached again.
    if (parent && parent->isVisible() && parent != d->window_) {
      WexoChildWindows::shared().add_child(parent, d->window_);
      set_window_level(d->window_, wexo_level::dialog);
    }
  }));
}

void WexoFloatingDialog::observe_refit() {
  std::weak_ptr<WexoFloatingDialog> weak = weak_from_this();
  refit_observer_ = platform::NotificationCenter::shared().add_observer(kRefitNotification, [weak](const auto&) {
    auto d = weak.lock();
    // Once the user has chosen a size, changes in the content no longer alter it.
    if (!d || !d->window_ || !d->resizable_ || d->user_resized_ || !d->window_->isVisible()) return;
    d->fit_resizable();
  });
}

// The single teardown, run once. did_close_ is set first, so a close() from within the callback
// returns at once, and self keeps the object alive after the list drops its reference.
void WexoFloatingDialog::window_will_close() {
  if (did_close_) return;
  did_close_ = true;
  auto self = shared_from_this();
  for (std::uint64_t id : activation_observers_) WexoAppActivation::shared().remove_observer(id);
  activation_observers_.clear();
  refit_observer_.reset();
  QObject::disconnect(parent_destroyed_);
  WexoChildWindows::shared().remove_child(window_);
  // Moved to a local, so the callback can't run a second time and whatever it captured is released
  // when this method returns.
  std::function<void()> on_close = std::move(on_close_);
  on_close_ = nullptr;
  window_->delegate = nullptr;
  // The dialog is still in openDialogs() while the callback runs.
  if (on_close) on_close();
  std::erase(open_dialogs(), self);
  platform::main_queue_post([] {
    if (WexoPaletteHost* host = WexoPaletteHost::current()) host->handKeyboardToDocument();
  });
}

void WexoFloatingDialog::window_did_move() {
  if (applying_placement_) return;
  // Only a move of a visible window that this code didn't make counts as the user's.
  if (window_->isVisible() && window_->windowOpacity() > 0) placement_locked_ = true;
}

void WexoFloatingDialog::window_will_start_live_resize() {
  // The first flag ends centring, the second ends refitting to the content.
  placement_locked_ = true;
  user_resized_ = true;
}

// Until the user takes over, a dialog that changes size is centred again instead of growing from
// its top left corner.
void WexoFloatingDialog::window_did_resize() {
  if (placement_locked_ || applying_placement_) return;
  center_on_parent();
}

void WexoFloatingDialog::window_did_become_key() {
  if (window_) window_->raise();
}

// Each step that yields no screen falls through to the next. A palette as key window is passed
// over, and the window being placed never serves as its own reference.
std::optional<WexoScreen> WexoFloatingDialog::preferredScreen(QWidget* anchor, QWidget* window) {
  if (anchor && anchor != window) {
    if (auto s = wexo_screen_of(anchor->screen())) return s;
  }
  if (QWidget* main = wexo_main_window(); main && main != window) {
    if (auto s = wexo_screen_of(main->screen())) return s;
  }
  if (QWidget* key = wexo_key_window(); key && key != window && !dynamic_cast<WexoPaletteWindow*>(key)) {
    if (auto s = wexo_screen_of(key->screen())) return s;
  }
  if (auto s = wexo_screen_under_mouse()) return s;
  if (auto s = wexo_main_screen()) return s;
  std::vector<WexoScreen> screens = wexo_screens();
  if (!screens.empty()) return screens.front();
  return std::nullopt;
}

void WexoFloatingDialog::center(QWidget* window, std::optional<WexoScreen> screen, QWidget* anchor) {
  if (!window) return;
  if (!screen) screen = preferredScreen(anchor, window);
  if (!screen) return;  // no screen: the window system places it
  const WexoRect frame = window_frame(window);
  const skiabridge::WexoPoint origin = centered_origin(frame, screen->visible);
  // A window already in place is left alone.
  if (origin == frame.origin()) return;
  // Dialog windows are moved through their own method, which takes a Qt point; other windows take
  // the origin as it is.
  if (auto* dialog = dynamic_cast<WexoAuxDialogWindow*>(window)) {
    dialog->place_frame_origin(qt_rect_from_design(frame.with_origin(origin)).topLeft());
  } else {
    set_window_origin(window, origin);
  }
}

int& WexoFloatingDialog::cascadeCounter() {
  static int counter = 0;
  return counter;
}

void WexoFloatingDialog::restoreFrame(QWidget* window, const std::string& autosaveName,
                                      std::optional<WexoScreen> screen) {
  if (!window) return;
  if (platform::UserDefaults::shared().contains(window_frame_key(autosaveName))) {
    set_frame_autosave_name(window, autosaveName, true);
    return;
  }
  set_frame_autosave_name(window, autosaveName, false);
  // Resolved here and not left to center(), because the cascade below needs the same screen.
  if (!screen) screen = preferredScreen(nullptr, window);
  center(window, screen);
  // The count is read before it goes up: the first window gets 0 and stays centred, the second
  // gets 1 and moves one step, the third gets 2.
  const int n = cascadeCounter()++;
  if (n > 0 && screen) set_window_origin(window, cascaded_origin(window_frame(window), screen->visible, n));
}

void WexoFloatingDialog::runModal(const std::string& title, bool focusesFirstField,
                                  const std::function<QWidget*(std::function<void()> end)>& content) {
  WexoModalDialogSession::run_dialog(title, focusesFirstField, content);
}

}  // namespace brenlow
