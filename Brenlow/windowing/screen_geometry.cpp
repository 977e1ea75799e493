#include "Brenlow/windowing/screen_geometry.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <QMargins>

#include <xcb/xcb.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <utility>

#include "Brenlow/models/placement/window_placement.h"

namespace brenlow {

namespace {

// The bottom edge of the primary screen in Qt's coordinates: design y = 0.
double primary_bottom() {
  QScreen* primary = QGuiApplication::primaryScreen();
  if (!primary) return 0;
  const QRect g = primary->geometry();
  return static_cast<double>(g.y()) + g.height();
}

// Where a decorated window restored before its first show wants its frame's
// top-left corner, until its decorations are known.
constexpr const char* kWantedFrameCorner = "wexoWantedFrameCorner";

QMargins decorations(const QWidget* window) {
  const QRect inner = window->geometry();
  const QRect outer = window->frameGeometry();
  return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
          outer.bottom() - inner.bottom()};
}

// Whether a window manager takes the windows this process maps: it alone
// selects the redirection of the root's children. Without one (a bare X
// server, or a platform with no X) nobody places a shown window again.
bool window_manager_places_windows() {
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection) return false;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  if (!screen) return false;
  xcb_get_window_attributes_reply_t* reply =
      xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, screen->root), nullptr);
  if (!reply) return false;
  const bool redirected = (reply->all_event_masks & XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT) != 0;
  std::free(reply);
  return redirected;
}

// The decorations the window manager says it drew around the window
// (_NET_FRAME_EXTENTS), else the ones Qt measured when they hold the client:
// while openbox frames a window Qt may measure its frame at 1 by 1, and
// keep that until the window next moves.
std::optional<QMargins> told_decorations(const QWidget* window) {
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (connection && window->windowHandle()) {
    static const char kName[] = "_NET_FRAME_EXTENTS";
    xcb_atom_t atom = XCB_ATOM_NONE;
    if (xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof kName - 1, kName), nullptr)) {
      atom = reply->atom;
      std::free(reply);
    }
    if (atom != XCB_ATOM_NONE) {
      const auto id = static_cast<xcb_window_t>(window->winId());
      if (xcb_get_property_reply_t* reply = xcb_get_property_reply(
              connection, xcb_get_property(connection, 0, id, atom, XCB_ATOM_CARDINAL, 0, 4), nullptr)) {
        std::optional<QMargins> told;
        if (reply->format == 32 && xcb_get_property_value_length(reply) == 16) {
          const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
          // Left, right, top, bottom.
          if (v[0] < 1000 && v[1] < 1000 && v[2] < 1000 && v[3] < 1000)
            told = QMargins(static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]), static_cast<int>(v[3]));
        }
        std::free(reply);
        if (told && !told->isNull()) return told;
      }
    }
  }
  const QMargins m = decorations(window);
  if (m.isNull() || m.left() < 0 || m.top() < 0 || m.right() < 0 || m.bottom() < 0) return std::nullopt;
  return m;
}

// Where the X server has the client's corner on the screen: Qt's idea of it
// may still be the corner inside the frame the manager just made, 0,0.
std::optional<QPoint> client_corner_on_x(const QWidget* window) {
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection || !window->windowHandle()) return std::nullopt;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  if (!screen) return std::nullopt;
  const auto id = static_cast<xcb_window_t>(window->winId());
  xcb_translate_coordinates_reply_t* reply =
      xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, id, screen->root, 0, 0), nullptr);
  if (!reply) return std::nullopt;
  const QPoint corner(reply->dst_x, reply->dst_y);
  std::free(reply);
  return corner;
}

// A window manager that never answers a shown window: the watch ends then,
// so that a much later move, the user's, is left alone.
constexpr int kPlacementSafetyBoundMs = 5000;

// The window manager's first placements of a window after it is shown. The
// watch ends on the placement it waits for, however late a busy window
// manager sends it; at once when no window manager runs; at the safety bound
// when one never answers (a placement that needs nothing sends no event).
class FirstPlacementWatch : public QObject {
 public:
  FirstPlacementWatch(QWidget* window, const char* name) : QObject(window), window_(window) {
    setObjectName(name);
    window->installEventFilter(this);
  }

 protected:
  // A move or resize of the shown window: nothing while the watch goes on,
  // else what to do once it has ended.
  virtual std::optional<std::function<void()>> placed(QEvent::Type type) = 0;
  QWidget* window() const { return window_; }
  void finish() {
    window_->removeEventFilter(this);
    deleteLater();
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != window_ || !window_->isVisible()) return false;
    if (event->type() == QEvent::Show) {
      // Queued: the filter is removed outside the event it is filtering.
      QTimer::singleShot(window_manager_places_windows() ? kPlacementSafetyBoundMs : 0, this, [this] { finish(); });
    } else if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
      std::optional<std::function<void()>> then = placed(event->type());
      if (!then) return false;
      // Ended first: what follows moves or sizes the window again.
      finish();
      if (*then) (*then)();
    }
    return false;
  }

 private:
  QWidget* window_;
};

// Before a window is first mapped, Qt asks the window manager for the frame
// it would draw and offsets the mapping by it; a frameless palette is then
// mapped a title bar's height lower than placed, and saved there. This puts
// the window back once, on the window manager's first placement after it is
// shown, and only when the two differ by that offset alone.
class FirstPlacementKeeper : public FirstPlacementWatch {
 public:
  FirstPlacementKeeper(QWidget* window, QPoint origin) : FirstPlacementWatch(window, kName), origin_(origin) {}
  static constexpr const char* kName = "wexoFirstPlacementKeeper";
  void retarget(QPoint origin) { origin_ = origin; }

 protected:
  std::optional<std::function<void()>> placed(QEvent::Type type) override {
    if (type != QEvent::Move) return std::nullopt;
    QWidget* w = window();
    const QPoint origin = origin_;
    const QPoint at = w->frameGeometry().topLeft();
    if (at == origin || at.x() != origin.x() || std::abs(at.y() - origin.y()) > 64) return std::function<void()>();
    return [w, origin] { w->move(origin); };
  }

 private:
  QPoint origin_;
};

// The first placement that tells the window's decorations, for
// `on_decorations_shown`. A window the manager frames just where it was
// placed gets no move or resize at all, so they are also read as they come
// in. Qt's own measure of a frame at 1 by 1, taken for decorations, grew
// the window to twice its size.
class DecorationsWatcher : public FirstPlacementWatch {
 public:
  explicit DecorationsWatcher(QWidget* window) : FirstPlacementWatch(window, kName) {
    poll_.setInterval(50);
    QObject::connect(&poll_, &QTimer::timeout, this, [this] {
      std::optional<std::function<void()>> run = placed(QEvent::None);
      if (!run) return;
      poll_.stop();
      finish();
      (*run)();
    });
  }
  static constexpr const char* kName = "wexoDecorationsWatcher";
  std::function<void(QMargins)> then;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window() && event->type() == QEvent::Show) poll_.start();
    return FirstPlacementWatch::eventFilter(watched, event);
  }

  std::optional<std::function<void()>> placed(QEvent::Type) override {
    const std::optional<QMargins> told = told_decorations(window());
    if (!told) return std::nullopt;
    return [run = std::move(then), m = *told] {
      if (run) run(m);
    };
  }

 private:
  QTimer poll_;
};

WexoScreen make_screen(QScreen* screen) {
  return {screen, design_rect_from_qt(screen->geometry()), design_rect_from_qt(screen->availableGeometry())};
}

}  // namespace

WexoRect design_rect_from_qt(const QRect& r) {
  return flipped_rect({static_cast<double>(r.x()), static_cast<double>(r.y()), static_cast<double>(r.width()),
                       static_cast<double>(r.height())},
                      primary_bottom());
}

skiabridge::WexoPoint design_point_from_qt(const QPoint& p) {
  return flipped_rect({static_cast<double>(p.x()), static_cast<double>(p.y()), 0, 0}, primary_bottom()).origin();
}

QRect qt_rect_from_design(const WexoRect& rect) {
  const WexoRect r = flipped_rect(rect, primary_bottom());
  return {static_cast<int>(std::lround(r.x)), static_cast<int>(std::lround(r.y)), static_cast<int>(std::lround(r.width)),
          static_cast<int>(std::lround(r.height))};
}

std::vector<WexoScreen> wexo_screens() {
  std::vector<WexoScreen> screens;
  for (QScreen* screen : QGuiApplication::screens()) screens.push_back(make_screen(screen));
  return screens;
}

std::vector<WexoRect> wexo_visible_frames() {
  std::vector<WexoRect> frames;
  for (const WexoScreen& s : wexo_screens()) frames.push_back(s.visible);
  return frames;
}

std::optional<WexoScreen> wexo_screen_of(QScreen* screen) {
  if (!screen) return std::nullopt;
  return make_screen(screen);
}

std::optional<WexoScreen> wexo_main_screen() { return wexo_screen_of(QGuiApplication::primaryScreen()); }

std::optional<WexoScreen> wexo_screen_under_mouse() {
  const QPoint mouse = QCursor::pos();
  for (QScreen* screen : QGuiApplication::screens()) {
    if (screen->geometry().contains(mouse)) return make_screen(screen);
  }
  return std::nullopt;
}

std::optional<WexoRect> wexo_visible_frame_for(const WexoRect& frame, QWidget* fallback) {
  const std::vector<WexoRect> visible = wexo_visible_frames();
  if (std::optional<std::size_t> index = screen_index_for_frame(frame, visible)) return visible[*index];
  if (fallback) {
    if (auto s = wexo_screen_of(fallback->screen())) return s->visible;
  }
  if (auto s = wexo_main_screen()) return s->visible;
  return std::nullopt;
}

WexoRect window_frame(const QWidget* window) { return design_rect_from_qt(window->frameGeometry()); }

void set_window_origin(QWidget* window, skiabridge::WexoPoint origin) {
  const WexoRect frame = window_frame(window);
  const QRect target = qt_rect_from_design(frame.with_origin(origin));
  // A restored frame not shown yet is placed afresh: where its decorations
  // come in, the frame goes to this corner instead.
  if (window_decorations_unknown(window) && window->property(kWantedFrameCorner).isValid())
    window->setProperty(kWantedFrameCorner, target.topLeft());
  if (target.topLeft() != window->frameGeometry().topLeft()) window->move(target.topLeft());
}

void set_window_frame(QWidget* window, const WexoRect& frame) {
  const QRect outer = qt_rect_from_design(frame);
  if (window_decorations_unknown(window)) {
    // Placing its client area where the frame belongs would put the frame a
    // title bar higher, and the saved frame with it, at every launch: the
    // frame's corner is placed, and the client takes the frame's size less
    // the decorations once they are known.
    window->move(outer.topLeft());
    window->resize(outer.size());
    window->setProperty(kWantedFrameCorner, outer.topLeft());
    on_decorations_shown(window, [window, size = outer.size()](QMargins m) {
      // Moved again before it showed, after its native window was made, the
      // window is mapped with its client where the frame belongs: the frame
      // would stand a title bar higher than placed, and be saved there. The
      // client is placed inside the decorations as told, not as Qt measured.
      const QPoint corner = window->property(kWantedFrameCorner).toPoint();
      window->setProperty(kWantedFrameCorner, QVariant());
      const QSize client = size.shrunkBy(m);
      if (client.isEmpty()) return;
      QRect placed(client_corner_on_x(window).value_or(window->geometry().topLeft()), client);
      if (placed.topLeft() == corner) placed.moveTopLeft(corner + QPoint(m.left(), m.top()));
      if (window->geometry() != placed) window->setGeometry(placed);
    });
  } else {
    window->setGeometry(outer.marginsRemoved(decorations(window)));
  }
  if (window->isVisible() || !window->isWindow()) return;
  auto* keeper = window->findChild<FirstPlacementKeeper*>(FirstPlacementKeeper::kName, Qt::FindDirectChildrenOnly);
  if (keeper) keeper->retarget(outer.topLeft());
  else new FirstPlacementKeeper(window, outer.topLeft());
}

bool window_decorations_unknown(const QWidget* window) {
  return window->isWindow() && !window->isVisible() && decorations(window).isNull() &&
         !window->windowFlags().testFlag(Qt::FramelessWindowHint);
}

void on_decorations_shown(QWidget* window, std::function<void(QMargins)> then) {
  auto* watcher = window->findChild<DecorationsWatcher*>(DecorationsWatcher::kName, Qt::FindDirectChildrenOnly);
  if (!watcher) watcher = new DecorationsWatcher(window);
  watcher->then = std::move(then);
}

WexoSize client_size_for_frame(const QWidget* window, WexoSize frame_size) {
  const QMargins m = decorations(window);
  return {frame_size.width - m.left() - m.right(), frame_size.height - m.top() - m.bottom()};
}

WexoSize frame_size_for_client(const QWidget* window, WexoSize client_size) {
  const QMargins m = decorations(window);
  return {client_size.width + m.left() + m.right(), client_size.height + m.top() + m.bottom()};
}

void apply_window_frame(QWidget* window, bool display, const QRect& frame) {
  if (!window) return;
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  bool covers = false;
  if (screen) {
    QRect visible = screen->availableGeometry();
    covers = std::abs(frame.left() - visible.left()) <= 1 && std::abs(frame.top() - visible.top()) <= 1 &&
             std::abs(frame.right() - visible.right()) <= 1 && std::abs(frame.bottom() - visible.bottom()) <= 1;
  }
  // The window manager sizes a maximised window, decorations included; asking
  // it for the whole visible area again is refused without a reply, and Qt's
  // idea of the window's size is then left larger than the window.
  if (covers && window->isVisible() && window->isMaximized()) return;
  // `frame` is the outer frame; Qt places the client area inside the
  // decorations, which are known once the window is shown.
  QMargins decorations;
  if (window->isVisible()) {
    const QRect inner = window->geometry();
    const QRect outer = window->frameGeometry();
    decorations = QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                           outer.bottom() - inner.bottom());
  }
  window->setGeometry(frame.marginsRemoved(decorations));
  if (screen) {
    window->setWindowState(covers ? (window->windowState() | Qt::WindowMaximized)
                                  : (window->windowState() & ~Qt::WindowMaximized));
  }
  if (display && window->isVisible()) window->update();
}

}  // namespace brenlow
