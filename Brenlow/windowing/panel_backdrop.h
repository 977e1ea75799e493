#pragma once

// The painted stand-ins of the blurred backdrops behind palettes and dialogs
// (no window system here blurs what lies behind a window), and the flat grey
// that replaces them when the settings ask for opaque panels or the active
// document proofs its colours.

#include <QColor>

class QPainter;
class QRectF;
class QWidget;

namespace brenlow {

enum class WexoBackdropMaterial { hud, sidebar };

// Calibrated white 0.13, opaque.
QColor wexo_flat_panel_color();
// Over a dialog's backdrop: the flat grey when panels are opaque, else black
// at 30 %.
QColor wexo_dialog_scrim_color(bool opaque_panels);
// The darker grey behind the Scopes, Histogram and Info palettes (white 0.118).
QColor wexo_dark_backing_color();
void paint_backdrop(QPainter& painter, const QRectF& rect, WexoBackdropMaterial material, double corner_radius);
// Palettes and dialogs always show the dark appearance.
void force_dark_appearance(QWidget* window);

}  // namespace brenlow
