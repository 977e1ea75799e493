#pragma once

// Window frames and screens in the design's screen space (bottom-left origin
// of the primary screen, y up). Every conversion from or to Qt's top-left,
// y-down coordinates goes through these functions, which all use the one
// flip of WexoRect.h. A window's frame includes its decorations.

#include <QMargins>
#include <QRect>

#include <functional>
#include <optional>
#include <vector>

#include "Brenlow/models/geometry/WexoRect.h"

class QScreen;
class QWidget;

namespace brenlow {

struct WexoScreen {
  QScreen* screen = nullptr;
  WexoRect frame;
  // Without panels and docks.
  WexoRect visible;
};

WexoRect design_rect_from_qt(const QRect& rect);
skiabridge::WexoPoint design_point_from_qt(const QPoint& point);
QRect qt_rect_from_design(const WexoRect& rect);

// Every screen in the window system's order.
std::vector<WexoScreen> wexo_screens();
std::vector<WexoRect> wexo_visible_frames();
std::optional<WexoScreen> wexo_screen_of(QScreen* screen);
std::optional<WexoScreen> wexo_main_screen();
// The screen whose frame holds the mouse.
std::optional<WexoScreen> wexo_screen_under_mouse();
// The visible frame of the screen `frame` covers most, else of the fallback
// window's screen, else of the main screen.
std::optional<WexoRect> wexo_visible_frame_for(const WexoRect& frame, QWidget* fallback);

// The outer frame of a top-level window.
WexoRect window_frame(const QWidget* window);
// Moves the window so that its outer frame's bottom-left corner is `origin`.
void set_window_origin(QWidget* window, skiabridge::WexoPoint origin);
// Gives the outer frame this place and size (the client area is the frame
// less the decorations, once they are known).
void set_window_frame(QWidget* window, const WexoRect& frame);
// A decorated window not yet shown: Qt learns its decorations from the
// window manager only when it is mapped, and sizes taken from a frame until
// then are the client's.
bool window_decorations_unknown(const QWidget* window);
// Runs `then` once with the decorations, at the first placement after the
// window shows that tells them; replaces an earlier wish for the window.
void on_decorations_shown(QWidget* window, std::function<void(QMargins)> then);
// The size the client area must have for an outer frame of `frame_size`.
WexoSize client_size_for_frame(const QWidget* window, WexoSize frame_size);
// The outer frame's size for a client area of `client_size`.
WexoSize frame_size_for_client(const QWidget* window, WexoSize client_size);

// Sets a window's frame in Qt's coordinates; a frame that covers the
// screen's visible frame (within 1 point) shows the window maximized.
void apply_window_frame(QWidget* window, bool display, const QRect& frame);

}  // namespace brenlow
