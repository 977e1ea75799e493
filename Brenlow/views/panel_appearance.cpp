/*
 * Connects the Cairo-drawn panels to Qt. It converts a widget's palette to panel colours and mouse
 * events to ListPointer values, and paints the dirty part of a widget by running a Cairo callback
 * on a temporary surface that is then drawn with QPainter.
 */
#include "Brenlow/views/panel_appearance.h"

#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QWidget>
#include <QWindow>

namespace brenlow {

namespace {

Argb to_argb(const QColor& colour) {
  // Converts first because a QColor may be held in another model such as HSV. Opaque red becomes
  // 0xFFFF0000.
  QColor srgb = colour.toRgb();
  return (static_cast<Argb>(srgb.alpha()) << 24) | (static_cast<Argb>(srgb.red()) << 16) |
         (static_cast<Argb>(srgb.green()) << 8) | static_cast<Argb>(srgb.blue());
}

PanelColours colours_of_group(const QPalette& palette, QPalette::ColorGroup group) {
  PanelColours colours;
  colours.text = to_argb(palette.color(group, QPalette::WindowText));
  colours.secondary = to_argb(palette.color(group, QPalette::PlaceholderText));
  colours.accent = to_argb(palette.color(group, QPalette::Highlight));
  colours.dark = palette.color(group, QPalette::Window).lightnessF() < 0.5;
  // A separator is the text colour faintly, as the system's separator colour is.
  colours.separator = argb_scaled_alpha(argb_with_alpha(colours.text, 0x1A), 0.9);
  colours.text_background = to_argb(palette.color(group, QPalette::Base));
  return colours;
}

}  // namespace

PanelColours panel_colours(const QWidget& widget) {
  // The widget's palette carries the group for its present state, so a disabled widget gets its
  // disabled colours.
  return colours_of_group(widget.palette(), widget.palette().currentColorGroup());
}

// Fixes the group to Active, so the colours stay the same when the widget is disabled or its
// window loses focus.
PanelColours enabled_panel_colours(const QWidget& widget) {
  return colours_of_group(widget.palette(), QPalette::Active);
}

double widget_backing_scale(const QWidget& widget) {
  QWidget* top = widget.window();
  // A top-level widget has no window handle until its native window exists; the ratio is then
  // passed as 0 along with the false flag.
  bool has_window = top != nullptr && top->windowHandle() != nullptr;
  return panel_backing_scale(has_window, has_window ? widget.devicePixelRatioF() : 0);
}

void present_panel_surface(QPainter& painter, const PanelSurface& surface, const QRectF& destination) {
  if (!surface.ok()) return;
  cairo_surface_flush(surface.surface());
  // Cairo's ARGB32 is premultiplied native-endian ARGB, which is Qt's ARGB32_Premultiplied.
  QImage image(cairo_image_surface_get_data(surface.surface()), surface.pixel_width(), surface.pixel_height(),
               cairo_image_surface_get_stride(surface.surface()), QImage::Format_ARGB32_Premultiplied);
  painter.save();
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.drawImage(destination, image);
  painter.restore();
}

}  // namespace brenlow

#include <QApplication>

namespace brenlow {

// Qt gives milliseconds; dividing makes 400 into 0.4, the same unit as ListPointer::time.
double list_double_click_interval() { return QApplication::doubleClickInterval() / 1000.0; }

void paint_dirty_area(QWidget& widget, const QPaintEvent& event,
                      const std::function<void(cairo_t*, const PanelRect&, const PanelColours&)>& paint) {
  QRect area = event.rect();
  // The surface covers only the bounding rectangle of the dirty region and takes its origin, so
  // the callback draws in widget coordinates. If the surface cannot be made, the callback does not
  // run.
  PanelSurface surface(area.width(), area.height(), widget_backing_scale(widget), area.x(), area.y());
  if (!surface.ok()) return;
  paint(surface.cr(),
        {static_cast<double>(area.x()), static_cast<double>(area.y()), static_cast<double>(area.width()),
         static_cast<double>(area.height())},
        panel_colours(widget));
  QPainter painter(&widget);
  present_panel_surface(painter, surface, QRectF(area));
}

// The caller supplies the click count because the event does not carry one.
ListPointer list_pointer_from(const QMouseEvent& event, int clickCount) {
  ListPointer p;
  p.x = event.position().x();
  p.y = event.position().y();
  Qt::KeyboardModifiers m = event.modifiers();
  p.shift = m & Qt::ShiftModifier;
  p.command = m & Qt::ControlModifier;
  p.option = m & Qt::AltModifier;
  p.clickCount = clickCount;
  p.time = event.timestamp() / 1000.0;
  p.windowX = event.scenePosition().x();
  p.windowY = event.scenePosition().y();
  return p;
}

}  // namespace brenlow
