#pragma once

class QWidget;

namespace brenlow {

// Window levels of Korvi's own stacking layer: among the windows attached to
// one document window, a higher level stays in front.

namespace wexo_level {
inline constexpr int normal = 0;
inline constexpr int floating = 3;  // palettes, the Errors window
inline constexpr int dialog = 4;    // floating dialogs
inline constexpr int modal_panel = 8;
inline constexpr int popup = 101;
}  // namespace wexo_level

int window_level(const QWidget* window);
void set_window_level(QWidget* window, int level);

}  // namespace brenlow
