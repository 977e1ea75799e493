/*
 * Stores a window's frame in the user defaults under a name and puts it back. Naming a window
 * attaches one event filter and keeps the name as a property of the window. The filter looks the
 * name up at each event, so a new name takes effect without a new filter.
 */
#include "Brenlow/windowing/window_frame_autosave.h"

#include <QEvent>
#include <QObject>
#include <QVariant>
#include <QWidget>

#include "Brenlow/windowing/screen_geometry.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

constexpr const char* kNameProperty = "wexoFrameAutosaveName";
constexpr const char* kSaverName = "wexoFrameSaver";

class FrameSaver : public QObject {
 public:
  explicit FrameSaver(QWidget* window) : QObject(window) {
    setObjectName(kSaverName);
    window->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* window = static_cast<QWidget*>(watched);
    // Placement before the window is shown is not saved, so setting a window up does not overwrite
    // its stored frame.
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && window->isVisible()) {
      const std::string name = frame_autosave_name(window);
      if (!name.empty()) {
        platform::UserDefaults::shared().set(window_frame_key(name), rect_string(window_frame(window)));
      }
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

std::string window_frame_key(std::string_view autosave_name) {
  std::string key = "NSWindow Frame ";
  key += autosave_name;
  return key;
}

std::optional<WexoRect> saved_window_frame(std::string_view autosave_name) {
  const platform::UserDefaults& defaults = platform::UserDefaults::shared();
  const std::string key = window_frame_key(autosave_name);
  if (!defaults.contains(key)) return std::nullopt;
  const WexoRect frame = rect_from_string(defaults.get_string(key, ""));
  // A stored frame without a positive width and height counts as none, so no window is given an
  // empty size.
  if (frame.width <= 0 || frame.height <= 0) return std::nullopt;
  return frame;
}

bool set_frame_autosave_name(QWidget* window, const std::string& autosave_name, bool apply_saved_frame) {
  if (!window) return false;
  // The lookup by object name keeps a renamed window from getting a second filter. The window owns
  // the saver.
  if (!window->findChild<QObject*>(kSaverName, Qt::FindDirectChildrenOnly)) new FrameSaver(window);
  window->setProperty(kNameProperty, QString::fromStdString(autosave_name));
  // Read before the frame is applied, since applying it to a visible window can itself trigger a
  // save under this name.
  std::optional<WexoRect> saved = saved_window_frame(autosave_name);
  if (saved && apply_saved_frame) set_window_frame(window, *saved);
  return saved.has_value();
}

std::string frame_autosave_name(const QWidget* window) {
  if (!window) return {};
  return window->property(kNameProperty).toString().toStdString();
}

}  // namespace brenlow
