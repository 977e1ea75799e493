#pragma once

// The Qt side of the drawing kit: appearance colours from a widget's palette
// and the finished surface shown through a QImage over the same bytes.

#include "Brenlow/views/list_pointer.h"
#include "Brenlow/views/panel_drawing.h"

#include <functional>

class QMouseEvent;
class QPaintEvent;
class QPainter;
class QWidget;
class QRectF;

namespace brenlow {

// Resolved at every pass; dark is judged by the window colour's lightness.
PanelColours panel_colours(const QWidget& widget);
// The colours of the enabled state, for views that dim themselves once when
// disabled (the disabled group's text, dimmed again, all but vanishes).
PanelColours enabled_panel_colours(const QWidget& widget);
// The widget's backing scale (2 before it has a window).
double widget_backing_scale(const QWidget& widget);
// Draws the surface's pixels into `destination` (points), source-over.
void present_panel_surface(QPainter& painter, const PanelSurface& surface, const QRectF& destination);
// One pass of a list: a surface the size of the event's dirty area, painted
// by `paint` in view points with the widget's colours, then shown.
void paint_dirty_area(QWidget& widget, const QPaintEvent& event,
                      const std::function<void(cairo_t*, const PanelRect&, const PanelColours&)>& paint);
// The event as the panels read it, under Korvi's key convention.
ListPointer list_pointer_from(const QMouseEvent& event, int clickCount);

}  // namespace brenlow
