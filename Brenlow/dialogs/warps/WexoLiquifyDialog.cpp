/*
 * Runs the Liquify window: a canvas view that turns pointer, tablet and key input into strokes on
 * a warp session, and a dialog around it with tools, options, mesh files and a footer. The dialog
 * owns the session and the view works on the same one. Stroke calls return a picture rectangle,
 * which the view turns into a widget update; the next paint takes the preview damage and renders
 * that part of a kept frame again. Undo, redo and the panel buttons change the session first, then
 * repaint and refresh the button states. OK closes the window only when the commit succeeds.
 */
#include "Brenlow/dialogs/warps/WexoLiquifyDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTabletEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>
#include <vector>

#include "Brenlow/dialogs/kit/WexoAdjustDialogFooterWidget.h"
#include "Brenlow/dialogs/warps/warp_dialog_parts.h"
#include "Brenlow/windowing/system_symbol_icons.h"
#include "SkiaBridge/raster-facade/liquify_job.h"
#include "platform/atomic_file.h"
#include "raster-engine/compositor/rect_intersect.h"
#include "raster-engine/kernels/liquify_mesh_file.h"

namespace brenlow {

namespace {

constexpr QRgb kBackground = 0xFF2A2A2C;

// The title becomes the tooltip and accessible name, and also the button's text when the symbol
// yields no icon.
struct ToolEntry {
  const char* title;
  const char* symbol;
};
// In the tools' raw-value order.
constexpr ToolEntry kTools[] = {{"Forward Warp", "hand.draw"},
                                {"Reconstruct", "arrow.uturn.backward"},
                                {"Smooth", "scribble.variable"},
                                {"Twirl Clockwise", "arrow.clockwise"},
                                {"Twirl Counterclockwise", "arrow.counterclockwise"},
                                {"Pucker", "arrow.down.right.and.arrow.up.left"},
                                {"Bloat", "arrow.up.left.and.arrow.down.right"},
                                {"Push Left", "arrow.left.to.line"},
                                {"Freeze Mask", "snowflake"},
                                {"Thaw Mask", "drop"}};

// The open or save panel of one ".msh" file.
QFileDialog* mesh_panel(QWidget* window, const QString& title, bool save) {
  auto* panel = new QFileDialog(window);
  panel->setWindowTitle(title);
  // Saving has to accept a name that does not exist yet, while opening needs an existing file.
  panel->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  panel->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  panel->setNameFilters({QObject::tr("Liquify Mesh (*.msh)")});
  panel->setDefaultSuffix("msh");
  return panel;
}

}  // namespace

WexoLiquifyView::WexoLiquifyView(WexoLiquifySession& session, QWidget* parent)
    : WexoWarpView(session, parent), session_(session) {
  // Without tracking, Qt sends moves only while a button is held, and the brush ring would not
  // follow a hovering pointer.
  setMouseTracking(true);
  rate_ = new QTimer(this);
  // Integer division gives 16 ms, so about 62 ticks a second.
  rate_->setInterval(1000 / 60);
  connect(rate_, &QTimer::timeout, this, [this] {
    // The timer stops itself once the session has no more use for ticks, so a stroke that ends by
    // another route than a release does not leave it running.
    if (!session_.wantsTicks()) {
      rate_->stop();
      return;
    }
    changed(session_.strokeTick());
  });
}

void WexoLiquifyView::setBackdrop(const std::uint8_t* rgba, std::size_t bytes, std::int32_t width,
                                  std::int32_t height) {
  session_.setBackdrop(rgba, bytes, width, height);
  // Dropping the converted image makes the next paint that shows the backdrop build it from the
  // new bytes.
  backdrop_ = QImage();
  update();
}

// Maps a picture rectangle to the widget and asks for a repaint there, with 2 view pixels of
// margin on each side. At zoom 0.5 and panX 10, picture columns 100 to 140 become 58 to 82. An
// empty rectangle means nothing to redraw.
void WexoLiquifyView::changed(const photodoc::IRect& r) {
  if (r.empty()) return;
  const auto& x = session_.view();
  update(QRectF(r.left * x.zoom + x.panX - 2, r.top * x.zoom + x.panY - 2, r.width() * x.zoom + 4,
                r.height() * x.zoom + 4)
             .toAlignedRect());
}

QRect WexoLiquifyView::cursorArea() const {
  const auto& x = session_.view();
  const double r = session_.brushSize() / 2 * x.zoom + 3;
  const QPointF v(cursor_.x() * x.zoom + x.panX, cursor_.y() * x.zoom + x.panY);
  return QRectF(v.x() - r, v.y() - r, 2 * r, 2 * r).toAlignedRect();
}

// Rebuilds the red overlay from the mesh's freeze values, with one image pixel per field node.
// Rectangles are given as top, left, bottom, right, with the bottom and right ends excluded.
void WexoLiquifyView::refreshMask(const photodoc::IRect& damage) {
  const photodoc::liquify::Mesh& m = session_.mesh();
  photodoc::IRect nodes{0, 0, m.fieldH, m.fieldW};
  // A new QImage has uninitialised pixels, so after a size change `nodes` stays at the whole field
  // and every pixel gets written.
  if (mask_.width() != m.fieldW || mask_.height() != m.fieldH) {
    mask_ = QImage(m.fieldW, m.fieldH, QImage::Format_RGBA8888);
  } else {
    // Only the nodes under the damage; one more on each side for the rounding.
    const double cw = static_cast<double>(m.cols) / m.fieldW, ch = static_cast<double>(m.rows) / m.fieldH;
    // With 1000 columns over 250 nodes, a node spans 4 picture pixels; damage from column 100 to
    // 140 gives nodes 24 up to, but not including, 37. Clipping keeps the widened range inside the
    // field.
    nodes = photodoc::clip_to({static_cast<std::int32_t>(std::floor(damage.top / ch)) - 1,
                               static_cast<std::int32_t>(std::floor(damage.left / cw)) - 1,
                               static_cast<std::int32_t>(std::ceil(damage.bottom / ch)) + 2,
                               static_cast<std::int32_t>(std::ceil(damage.right / cw)) + 2},
                              m.fieldH, m.fieldW);
  }
  // The image is null when the field has no nodes or the memory could not be had.
  if (mask_.isNull()) return;
  for (std::int32_t j = nodes.top; j < nodes.bottom; ++j) {
    uchar* row = mask_.scanLine(j);
    for (std::int32_t i = nodes.left; i < nodes.right; ++i) {
      const float f = std::clamp(m.freeze[static_cast<std::size_t>(j) * static_cast<std::size_t>(m.fieldW) +
                                          static_cast<std::size_t>(i)],
                                 0.0f, 1.0f);
      // The format is not premultiplied, so red stays 255 at any opacity. A fully frozen node gets
      // alpha 128, about half opaque, and one at 0.5 gets 64.
      row[4 * i] = 255;
      row[4 * i + 1] = row[4 * i + 2] = 0;
      row[4 * i + 3] = static_cast<uchar>(std::lround(f * 128));
    }
  }
}

// Brings the mask and the kept frame up to date before they are drawn. A change of widget size,
// pixel ratio, zoom or pan renders the whole frame; otherwise only the damaged part is rendered,
// and without damage nothing is.
void WexoLiquifyView::refreshPreview() {
  const photodoc::IRect damage = session_.takePreviewDamage();
  // The first call has to build the mask even without damage; the size mismatch in refreshMask
  // then selects the whole field.
  if (!damage.empty() || mask_.isNull()) refreshMask(damage);
  const double dpr = devicePixelRatioF();
  const auto& x = session_.view();
  // Device pixels: the preview is sampled at the resolution it is shown at.
  const double zoom = x.zoom * dpr, panX = x.panX * dpr, panY = x.panY * dpr;
  // Rounded up so that a partly covered last pixel is included: 401 wide at a ratio of 1.5 is
  // 601.5, which gives 602.
  const QSize size(static_cast<int>(std::ceil(width() * dpr)), static_cast<int>(std::ceil(height() * dpr)));
  if (size.isEmpty()) return;
  // Comparing doubles exactly works here, as the stored values come from the same products and
  // differ only when an input does.
  const bool kept = !frame_.isNull() && frame_.size() == size && frameZoom_ == zoom && framePanX_ == panX &&
                    framePanY_ == panY;
  if (!kept) {
    frame_ = QImage(size, QImage::Format_RGBA8888_Premultiplied);
    if (frame_.isNull()) return;
    // With the ratio set, the painter takes the image at its logical size, so drawing it at the
    // origin maps one image pixel to one device pixel.
    frame_.setDevicePixelRatio(dpr);
    frameZoom_ = zoom;
    framePanX_ = panX;
    framePanY_ = panY;
    ++renders_;
    // A failed render drops the frame, so this paint goes on without it and the next one tries a
    // full render again.
    if (!session_.renderPreviewView({0, 0, size.height(), size.width()}, zoom, panX, panY, frame_.bits(),
                                    frame_.bytesPerLine(), nullptr))
      frame_ = QImage();
    return;
  }
  if (damage.empty()) return;
  // The view pixels whose picture point lies in the damage, one more on each side.
  const photodoc::IRect part = photodoc::clip_to(
      {static_cast<std::int32_t>(std::floor(damage.top * zoom + panY)) - 1,
       static_cast<std::int32_t>(std::floor(damage.left * zoom + panX)) - 1,
       static_cast<std::int32_t>(std::ceil(damage.bottom * zoom + panY)) + 1,
       static_cast<std::int32_t>(std::ceil(damage.right * zoom + panX)) + 1},
      size.height(), size.width());
  if (part.empty()) return;
  ++renders_;
  // Points at the first pixel of the part, 4 bytes a pixel. With 3200 bytes a line, top 10 and
  // left 20 start at byte 32080. The renderer gets the whole frame's line length, so it steps over
  // the pixels beside the part. The 64-bit casts keep the product from overflowing.
  uchar* at = frame_.bits() + static_cast<std::int64_t>(part.top) * frame_.bytesPerLine() + 4 * static_cast<std::int64_t>(part.left);
  session_.renderPreviewView(part, zoom, panX, panY, at, frame_.bytesPerLine(), nullptr);
}

// Paints from the bottom up: background, checkerboard, backdrop, warped preview, mask, mesh,
// canvas outline and brush ring. The order matters because the later layers are meant to be seen
// over the earlier ones.
void WexoLiquifyView::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  p.fillRect(event->rect(), QColor::fromRgba(kBackground));
  if (!session_.isOpen()) return;
  const auto& x = session_.view();
  // The picture pixels under a view rectangle, one pixel wider on each side.
  const auto under = [&](const QRectF& v) {
    return photodoc::clip_to({static_cast<std::int32_t>(std::floor((v.top() - x.panY) / x.zoom)) - 1,
                              static_cast<std::int32_t>(std::floor((v.left() - x.panX) / x.zoom)) - 1,
                              static_cast<std::int32_t>(std::ceil((v.bottom() - x.panY) / x.zoom)) + 1,
                              static_cast<std::int32_t>(std::ceil((v.right() - x.panX) / x.zoom)) + 1},
                             session_.rows(), session_.cols());
  };
  // Limits the checkerboard and the mesh lines to the picture pixels being repainted; it is empty
  // when the repainted area lies off the picture.
  const photodoc::IRect visible = under(event->rect());
  // The kept preview covers the whole view, so a later paint of any part of it renders nothing.
  refreshPreview();
  // From here on the painter works in picture pixels, so a line one view pixel wide has the width
  // 1 / zoom.
  p.translate(x.panX, x.panY);
  p.scale(x.zoom, x.zoom);
  if (!visible.empty()) {
    const QRectF area(visible.left, visible.top, visible.width(), visible.height());
    p.fillRect(area, QColor::fromRgba(0xFF484848));
    // Squares stay 8 view pixels wide at any zoom; at zoom 2 that is 4 picture pixels.
    const double cell = 8 / x.zoom;
    // With a cell of 4, visible columns 10 to 30 give c0 = 2 and c1 = 8, so squares 2 to 7 are
    // drawn. The clipped edges are never negative, so the cast rounds down.
    const int c0 = static_cast<int>(visible.left / cell), c1 = static_cast<int>(visible.right / cell) + 1;
    const int r0 = static_cast<int>(visible.top / cell), r1 = static_cast<int>(visible.bottom / cell) + 1;
    // Above about 16.8 million squares the pattern is left out and the plain grey remains. The
    // product is taken in long long so that it cannot overflow an int.
    if (static_cast<long long>(c1 - c0) * (r1 - r0) <= 4096LL * 4096)
      for (int r = r0; r < r1; ++r)
        for (int c = c0; c < c1; ++c)
          if ((r + c) % 2 == 1) p.fillRect(QRectF(c * cell, r * cell, cell, cell).intersected(area), QColor::fromRgba(0xFF5A5A5A));
    const photodoc::IRect& canvas = session_.canvas();
    if (session_.showBackdrop() && !session_.backdrop().empty() && !canvas.empty()) {
      // The first QImage only wraps the session's bytes; the conversion to another format makes a
      // copy that the view owns and keeps for later paints.
      if (backdrop_.isNull())
        backdrop_ = QImage(session_.backdrop().data(), session_.backdropWidth(), session_.backdropHeight(),
                           4 * session_.backdropWidth(), QImage::Format_RGBA8888)
                        .convertToFormat(QImage::Format_RGBA8888_Premultiplied);
      p.save();
      p.setOpacity(0.5);
      p.setRenderHint(QPainter::SmoothPixmapTransform);
      p.drawImage(QRectF(canvas.left, canvas.top, canvas.width(), canvas.height()), backdrop_);
      p.restore();
    }
    if (!frame_.isNull()) {
      // Drawn one to one: off the picture the frame is transparent.
      p.save();
      // The frame was rendered with zoom and pan already applied, so the painter's transform must
      // not apply them a second time. The clip set after it is therefore in view coordinates.
      p.resetTransform();
      p.setClipRect(event->rect());
      p.drawImage(QPointF(0, 0), frame_);
      p.restore();
    }
    if (session_.showMask() && !mask_.isNull() && photodoc::liquify::mesh_has_freeze(session_.mesh())) {
      p.save();
      p.setRenderHint(QPainter::SmoothPixmapTransform);
      // The mask has one pixel per field node and is stretched over the picture; smoothing hides
      // the steps between nodes.
      p.drawImage(QRectF(0, 0, session_.cols(), session_.rows()), mask_);
      p.restore();
    }
    if (session_.showMesh()) {
      p.save();
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(QPen(QColor::fromRgba(0x96FFFFFF), 1 / x.zoom));
      p.setBrush(Qt::NoBrush);
      // Warped lines can run past the picture's edge, and the clip cuts them there.
      p.setClipRect(QRectF(0, 0, session_.cols(), session_.rows()));
      std::vector<QPointF> points;
      for (const WexoLiquifySession::Polyline& line : session_.meshLines(visible)) {
        points.clear();
        for (const auto& q : line) points.emplace_back(q[0], q[1]);
        p.drawPolyline(points.data(), static_cast<int>(points.size()));
      }
      p.restore();
    }
  }
  const photodoc::IRect& canvas = session_.canvas();
  // A light outline with a dark one a view pixel outside it stays visible on both bright and dark
  // content. It is drawn even when no picture pixel needs repainting.
  if (!canvas.empty()) {
    p.setRenderHint(QPainter::Antialiasing);
    const double w = 1 / x.zoom;
    p.setPen(QPen(QColor::fromRgba(0xC8FFFFFF), w));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(canvas.left, canvas.top, canvas.width(), canvas.height()));
    p.setPen(QPen(QColor::fromRgba(0x78000000), w));
    p.drawRect(QRectF(canvas.left - w, canvas.top - w, canvas.width() + 2 * w, canvas.height() + 2 * w));
  }
  if (inside_) {
    p.setRenderHint(QPainter::Antialiasing);
    // The brush size is a diameter, and `cursor_` is already in picture pixels. The second, dark
    // ring lies one view pixel further out for the same contrast as the outline.
    const double r = session_.brushSize() / 2;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor::fromRgba(0xE6FFFFFF), 1 / x.zoom));
    p.drawEllipse(cursor_, r, r);
    p.setPen(QPen(QColor::fromRgba(0x8C000000), 1 / x.zoom));
    p.drawEllipse(cursor_, r + 1 / x.zoom, r + 1 / x.zoom);
  }
}

// Begins a stroke at the picture point with the last pen pressure, which is 1 for a mouse.
void WexoLiquifyView::pointerPressed(QMouseEvent* event) {
  const QPointF q = toPicture(event->position());
  cursor_ = q;
  changed(session_.strokeBegin(q.x(), q.y(), tablet_));
  // When the session wants ticks, the stroke goes on working while the pointer rests; otherwise
  // only moves drive it.
  if (session_.wantsTicks()) rate_->start();
}

void WexoLiquifyView::pointerMoved(QMouseEvent* event) {
  // The old ring's area is marked before `cursor_` changes and the new one after it, otherwise the
  // old ring would stay on screen.
  update(cursorArea());
  cursor_ = toPicture(event->position());
  inside_ = true;
  update(cursorArea());
  if (session_.isStroking()) changed(session_.strokeMove(cursor_.x(), cursor_.y(), tablet_));
}

void WexoLiquifyView::pointerReleased(QMouseEvent*) {
  if (!session_.isStroking()) return;
  // Stopped before the stroke ends, so no tick arrives for a finished stroke.
  rate_->stop();
  session_.strokeEnd();
  // Back to full pressure, so a mouse stroke after a pen stroke is not weakened by the pen's last
  // value.
  tablet_ = 1;
  if (onStateChange) onStateChange();
}

void WexoLiquifyView::tabletEvent(QTabletEvent* event) {
  // Hovering and lifting the pen report 0, which is passed over so that the stroke keeps its last
  // real pressure.
  if (event->pressure() > 0) tablet_ = std::min(event->pressure(), 1.0);
  event->ignore();  // the synthesised mouse events carry the stroke
}

// The bracket keys change the brush size; false tells the caller that the key was not used here.
bool WexoLiquifyView::viewKeyPressed(QKeyEvent* event) {
  if (event->key() != Qt::Key_BracketLeft && event->key() != Qt::Key_BracketRight) return false;
  // Marked before and after the change: shrinking needs the larger old ring cleared, growing needs
  // room for the new one.
  update(cursorArea());
  event->key() == Qt::Key_BracketLeft ? session_.shrinkBrush() : session_.growBrush();
  update(cursorArea());
  if (onBrushSizeChange) onBrushSizeChange();
  return true;
}

void WexoLiquifyView::leaveEvent(QEvent* event) {
  inside_ = false;
  // With `inside_` off, the repaint leaves the brush ring out.
  update();
  QWidget::leaveEvent(event);
}

WexoLiquifyDialog::WexoLiquifyDialog(const skiabridge::WexoLiquifySource& source, Commit commit,
                                     std::function<void()> close, WexoFilePanelRunner runPanel, QWidget* parent)
    : QWidget(parent),
      commit_(std::move(commit)),
      close_(std::move(close)),
      runPanel_(std::move(runPanel)),
      layerName_(source.layerName) {
  std::string error;
  // The session starts before the view and the option rows are made, because the rows take their
  // first values from it. A layer without a stored mesh passes an empty string. On failure the
  // dialog is still built, and the reason is kept in `startError_`.
  if (!session_.begin(source.rgba.data(), source.rgba.size(), source.cols, source.rows, source.canvasX, source.canvasY,
                 source.canvasW, source.canvasH, source.smartFilterMesh.value_or(std::string()), &error))
    startError_ = error.empty() ? std::string("Liquify could not start on this layer.") : error;
  view_ = new WexoLiquifyView(session_, this);

  view_->onStateChange = [this] { refresh(); };

  // Tool strip: symbol buttons in the tools' order, then the three zoom buttons.
  auto* tools = new QVBoxLayout;
  tools->setSpacing(4);
  tools->setContentsMargins(8, 8, 8, 8);
  const auto stripButton = [this](const char* symbol, const QString& title) {
    auto* b = new QToolButton(this);
    b->setIcon(system_symbol_icon(symbol));
    // Without an icon the button would be blank, so it shows its title instead.
    if (b->icon().isNull()) b->setText(title);
    b->setToolTip(title);
    b->setAccessibleName(title);
    b->setMinimumSize(28, 24);
    return b;
  };
  auto* group = new QButtonGroup(this);
  // The index is both the place in kTools and the id handed to setTool, so the count here has to
  // match the table.
  for (int t = 0; t < 10; ++t) {
    QToolButton* button = stripButton(kTools[t].symbol, tr(kTools[t].title));
    button->setCheckable(true);
    group->addButton(button, t);
    tools->addWidget(button, 0, Qt::AlignHCenter);
  }
  // Checked before the connection below, so this first choice does not call setTool.
  group->button(0)->setChecked(true);
  // Toggled, not clicked: the keyboard and accessibility check a tool without clicking it.
  connect(group, &QButtonGroup::idToggled, this, [this](int id, bool on) {
    // A change of tool also reports the old button going off; only the one going on is passed to
    // the session.
    if (on) session_.setTool(id);
  });
  tools->addStretch();
  const auto zoom = [&](const char* symbol, const QString& title, std::function<void()> action) {
    QToolButton* b = stripButton(symbol, title);
    connect(b, &QToolButton::clicked, this, action);
    tools->addWidget(b, 0, Qt::AlignHCenter);
  };
  zoom("plus.magnifyingglass", tr("Zoom In"), [this] { view_->zoomIn(); });
  zoom("minus.magnifyingglass", tr("Zoom Out"), [this] { view_->zoomOut(); });
  zoom("arrow.up.left.and.down.right.magnifyingglass", tr("Fit on Screen"), [this] { view_->zoomToFit(); });

  const auto titled = [this](const QString& title, int spacing) {
    auto* box = new QGroupBox(title, this);
    auto* layout = new QVBoxLayout(box);
    layout->setSpacing(spacing);
    layout->setContentsMargins(6, 6, 6, 6);
    return std::pair<QGroupBox*, QVBoxLayout*>(box, layout);
  };
  // A value row: label, whole-number field and unit over a linear slider of the same range.
  const auto valueRow = [this](QVBoxLayout* into, const QString& label, int lo, int hi, const QString& unit,
                               double value, std::function<void(double)> set) {
    auto* line = new QHBoxLayout;
    line->addWidget(new QLabel(label, this));
    line->addStretch();
    auto* field = new QSpinBox(this);
    field->setRange(lo, hi);
    field->setFixedWidth(64);
    field->setAccessibleName(label);
    // Set before the connections, so showing the value does not send it back. A session value of
    // 12.5 shows as 13 while the session keeps 12.5.
    field->setValue(static_cast<int>(std::lround(value)));
    line->addWidget(field);
    if (!unit.isEmpty()) {
      auto* u = new QLabel(unit, this);
      u->setForegroundRole(QPalette::PlaceholderText);
      line->addWidget(u);
    }
    auto* slider = new QSlider(Qt::Horizontal, this);
    slider->setRange(lo, hi);
    slider->setValue(field->value());
    // The field is the one place that calls `set`. The slider follows with its signals blocked, so
    // its own valueChanged does not come back here.
    connect(field, &QSpinBox::valueChanged, this, [slider, set](int v) {
      const QSignalBlocker quiet(slider);
      slider->setValue(v);
      set(v);
    });
    // Dragging the slider to 40 sets the field to 40, and the field's signal then calls `set`
    // once.
    connect(slider, &QSlider::valueChanged, field, &QSpinBox::setValue);
    auto* row = new QVBoxLayout;
    row->setSpacing(2);
    row->addLayout(line);
    row->addWidget(slider);
    into->addLayout(row);
    return field;
  };
  const auto button = [this](const QString& title, std::function<void()> action) {
    auto* b = new QPushButton(title, this);
    // The action comes first, so that the repaint and the undo and redo states show its result.
    connect(b, &QPushButton::clicked, this, [this, action] {
      action();
      view_->update();
      refresh();
    });
    return b;
  };

  auto* column = new QVBoxLayout;
  column->setSpacing(14);
  column->setContentsMargins(12, 12, 12, 12);
  auto [brushBox, brush] = titled(tr("Brush Tool Options"), 8);
  QSpinBox* size = valueRow(brush, tr("Size"), 1, 15000, tr("px"), session_.brushSize(),
                            [this](double v) { session_.setBrushSize(v); });
  valueRow(brush, tr("Density"), 0, 100, QString(), session_.brushDensity(),
           [this](double v) { session_.setBrushDensity(v); });
  valueRow(brush, tr("Pressure"), 0, 100, tr("%"), session_.brushPressure(),
           [this](double v) { session_.setBrushPressure(v); });
  valueRow(brush, tr("Rate"), 0, 100, QString(), session_.brushRate(),
           [this](double v) { session_.setBrushRate(v); });
  column->addWidget(brushBox);
  // A size the canvas reports (its brush keys) updates the field without being sent back.
  syncSize_ = [this, size] {
    const QSignalBlocker quiet(size);
    size->setValue(static_cast<int>(std::lround(session_.brushSize())));
  };
  // The view calls this after a bracket key has changed the size in the session.
  view_->onBrushSizeChange = syncSize_;

  auto [reconstructBox, reconstruct] = titled(tr("Reconstruct Options"), 8);
  valueRow(reconstruct, tr("Amount"), 0, 100, tr("%"), session_.reconstructAmount(),
           [this](double v) { session_.setReconstructAmount(v); });
  auto* reconstructRow = new QHBoxLayout;
  reconstructRow->addWidget(button(tr("Reconstruct"), [this] { session_.reconstructAll(); }));
  reconstructRow->addWidget(button(tr("Restore All"), [this] { session_.restoreAll(); }));
  reconstruct->addLayout(reconstructRow);
  column->addWidget(reconstructBox);

  auto [maskBox, maskOptions] = titled(tr("Mask Options"), 6);
  auto* thawRow = new QHBoxLayout;
  thawRow->addWidget(button(tr("Thaw All"), [this] { session_.thawAll(); }));
  thawRow->addStretch();
  maskOptions->addLayout(thawRow);
  column->addWidget(maskBox);

  auto [viewBox, viewOptions] = titled(tr("View Options"), 6);
  const auto check = [this](QVBoxLayout* into, const QString& title, bool on, std::function<void(bool)> set) {
    auto* box = new QCheckBox(title, this);
    box->setChecked(on);
    // Connected after the initial state is set, so building the dialog does not call `set`; each
    // later toggle also repaints the canvas.
    connect(box, &QCheckBox::toggled, this, [this, set](bool value) {
      set(value);
      view_->update();
    });
    into->addWidget(box);
    return box;
  };
  QCheckBox* showMesh = check(viewOptions, tr("Show Mesh"), session_.showMesh(), [this](bool on) { session_.setShowMesh(on); });
  // The spacing row shows only while the mesh does, keeping the last spacing.
  auto* spacingRow = new QWidget(this);
  auto* spacingLayout = new QVBoxLayout(spacingRow);
  spacingLayout->setContentsMargins(0, 0, 0, 0);
  valueRow(spacingLayout, tr("Mesh Spacing"), 4, 200, tr("px"), session_.meshSpacing(),
           [this](double v) { session_.setMeshSpacing(v); });
  spacingRow->setObjectName("meshSpacingRow");
  spacingRow->setVisible(session_.showMesh());
  connect(showMesh, &QCheckBox::toggled, spacingRow, &QWidget::setVisible);
  viewOptions->addWidget(spacingRow);
  check(viewOptions, tr("Show Mask"), session_.showMask(), [this](bool on) { session_.setShowMask(on); });
  check(viewOptions, tr("Show Backdrop"), session_.showBackdrop(), [this](bool on) { session_.setShowBackdrop(on); });
  column->addWidget(viewBox);

  auto [meshBox, meshOptions] = titled(tr("Mesh"), 6);
  meshOptions->addWidget(button(tr("Load Mesh\u2026"), [this] { loadMesh(); }));
  meshOptions->addWidget(button(tr("Save Mesh\u2026"), [this] { saveMesh(); }));
  column->addWidget(meshBox);

  smart_ = new QCheckBox(tr("Apply as Smart Filter"), this);
  smart_->setChecked(WexoLiquifySession::startsAsSmartFilter(source.smartFilterMesh.has_value(), source.isGreyTarget));
  // A grey target cannot change this box, but confirm() still reads its state, so the value set
  // above is what gets committed.
  smart_->setEnabled(!source.isGreyTarget);
  smart_->setToolTip(tr("Keep the layer's pixels and add Liquify to its filter effects, so it can be reopened and "
                        "edited later."));
  column->addWidget(smart_);
  column->addStretch();

  QScrollArea* scroll = warp_option_column(this, column, 270);

  message_ = warp_message_line(this);

  auto* extra = new QWidget(this);
  auto* extraRow = new QHBoxLayout(extra);
  extraRow->setContentsMargins(0, 0, 0, 0);
  undo_ = button(tr("Undo"), [this] { session_.undoStroke(); });
  redo_ = button(tr("Redo"), [this] { session_.redoStroke(); });
  // The router gets functions rather than values, so the session can be asked at the moment of
  // use. Its undo and redo repeat the buttons' steps: change the session, repaint, refresh.
  router_ = warp_undo_router(
      this, [this] { return session_.canUndo(); }, [this] { return session_.canRedo(); },
      [this] {
        session_.undoStroke();
        view_->update();
        refresh();
      },
      [this] {
        session_.redoStroke();
        view_->update();
        refresh();
      });

  // The last function closes without calling `commit_`, so the session's changes are not handed
  // over.
  footer_ = warp_footer(
      this, extra, extraRow, undo_, redo_, [this] { confirm(); },
      [this] {
        if (close_) close_();
      });

  warp_layout(this, tools, view_, scroll, message_, footer_);
  // Gives undo and redo their first enabled state; it has to come after both buttons exist.
  refresh();
}

void WexoLiquifyDialog::setBackdrop(const std::vector<std::uint8_t>& rgba, std::int32_t width, std::int32_t height) {
  view_->setBackdrop(rgba.data(), rgba.size(), width, height);
}

void WexoLiquifyDialog::focusCanvas() { warp_view_focus_later(view_); }

// Finished strokes, panel buttons, the undo router and a loaded mesh all end here, since each may
// change what can be undone or redone.
void WexoLiquifyDialog::refresh() {
  undo_->setEnabled(session_.canUndo());
  redo_->setEnabled(session_.canRedo());
}

// Hands over the encoded mesh and the smart filter choice. A missing or failing `commit_` leaves
// the dialog open with its edits and shows a message.
void WexoLiquifyDialog::confirm() {
  std::string error;
  if (commit_ && commit_(session_.meshBase64(), smart_->isChecked(), &error)) {
    // Returning straight after `close_` avoids touching members, as the owner may destroy the
    // dialog in that call.
    if (close_) close_();
    return;
  }
  showMessage(WexoLiquifySession::commitFailureText(error));
}

// Shows the open or save panel through the injected runner and passes on the path only when the
// user accepted one; a cancelled panel changes nothing.
void WexoLiquifyDialog::runMeshPanel(bool save, std::function<void(const std::string& path)> chosen) {
  QFileDialog* panel = mesh_panel(window(), save ? tr("Save Mesh") : tr("Choose a Liquify mesh (.msh)"), save);
  if (save) panel->selectFile(QString::fromStdString(WexoLiquifySession::meshFileName(layerName_)));
  // The result may arrive after the panel or the dialog is gone. These pointers turn null then,
  // which protects the `this` captured inside `chosen`.
  QPointer<QFileDialog> guard(panel);
  QPointer<WexoLiquifyDialog> self(this);
  runPanel_(panel, window(), [guard, self, chosen](int result) {
    if (!guard) return;
    // The selection is read before the panel is released, and deleteLater waits for the event
    // loop, so the panel is not destroyed inside its own callback.
    const QStringList files = guard->selectedFiles();
    guard->deleteLater();
    if (self && result == QDialog::Accepted && !files.isEmpty()) chosen(files.front().toStdString());
  });
}

// An empty sentence hides the line, so a success also clears an earlier error.
void WexoLiquifyDialog::showMessage(const std::string& sentence) {
  message_->setText(QString::fromStdString(sentence));
  message_->setVisible(!sentence.empty());
}

void WexoLiquifyDialog::loadMesh() {
  runMeshPanel(false, [this](const std::string& chosen) {
    const std::filesystem::path path = chosen;
    std::error_code ec;
    // Only a regular file of a size some mesh can have is read.
    const bool regular = std::filesystem::is_regular_file(path, ec);
    // The size is asked for only when the path is a regular file; otherwise 0 stands in and the
    // branch below reports the failure.
    const std::uintmax_t bytes = regular ? std::filesystem::file_size(path, ec) : 0;
    std::string error;
    std::ifstream in;
    if (regular && !ec && bytes <= photodoc::liquify::kMaxMeshFileBytes) in.open(path, std::ios::binary);
    // These tests must come before `!in`: a stream that was never opened is still in a good state,
    // so `!in` alone would not notice a refused file.
    if (!regular || ec) {
      error = "The mesh file could not be read.";
    } else if (bytes > photodoc::liquify::kMaxMeshFileBytes) {
      error = "This file is not a Liquify mesh.";
    } else if (!in) {
      error = "The mesh file could not be read.";
    } else {
      // The braces pick the vector's range constructor, as stream iterators do not convert to
      // bytes. If the session refuses the data, its own text is shown, and the general sentence
      // serves only when it gives none.
      const std::vector<std::uint8_t> data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      if (in.bad()) error = "The mesh file could not be read.";
      else if (session_.loadMeshFileData(data, &error)) error.clear();
      else if (error.empty()) error = "This file is not a Liquify mesh.";
    }
    // The panel may answer after the button's own repaint has run, so the canvas and the button
    // states are brought up to date here too. An empty error clears the line.
    showMessage(error);
    view_->update();
    refresh();
  });
}

void WexoLiquifyDialog::saveMesh() {
  runMeshPanel(true, [this](const std::string& path) {
    // The mesh is encoded once a path has been chosen, so a cancelled panel costs no encoding.
    const std::vector<std::uint8_t> data = session_.meshFileData();
    std::string error;
    // The view carries an explicit length, so zero bytes inside the mesh data do not cut it short.
    const bool saved = platform::write_file_atomically(
        path, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), &error, platform::kUserFileMode);
    showMessage(saved ? std::string() : "The mesh could not be saved: " + error);
  });
}

}  // namespace brenlow
