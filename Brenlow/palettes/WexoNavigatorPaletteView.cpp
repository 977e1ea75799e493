/*
 * Draws the page picture with its visible-part marker and turns mouse and zoom input into canvas
 * moves. WexoNavigatorPaletteRoot rebuilds its content when the active document changes, making
 * either a WexoNavigatorPaletteView or a placeholder. Zoom input from the buttons, slider and
 * field meets in applyZoom(), which sets the document's zoom and then stores the scroll record.
 * Changes in the bottom panel come back through a deferred panel_changed(), which compares them
 * with the seen_ values and schedules a thumbnail. The area reads that thumbnail by reference and
 * caches its last drawn frame. Documents are held weakly, so callbacks lock them at each use.
 */
#include "Brenlow/palettes/WexoNavigatorPaletteView.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/palettes/WexoNavigatorZoom.h"
#include "Brenlow/models/window-state/SVGBottomPanelVM.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "Brenlow/windowing/system_symbol_icons.h"
#include "SkiaBridge/WexoSkiaExport.h"
#include "SkiaBridge/raster-facade/print_composites.h"
#include "SkiaBridge/raster-facade/raster_session.h"
#include "SkiaBridge/widget/WexoSkiaViewWidget.h"
#include "packages/utilities/foundation/extensions.h"
#include "vector-engine/commands/guides.h"

namespace brenlow {

namespace {

// The key for the manager's visibility check, not display text, so it is not passed through
// navigator_text().
constexpr const char* kNavigatorPanelName = "Navigator";

QString navigator_text(const char* english) { return QString::fromStdString(utilities::localized(english)); }

QColor navigator_ink(const QWidget* w, double alpha) {
  QColor c = w->palette().color(QPalette::WindowText);
  c.setAlphaF(alpha);
  return c;
}

// The QImage wraps the picture's bytes without copying them, so the picture must outlive the image
// and stay unchanged while it is in use. The stride is given explicitly: rows are packed, four
// bytes to a pixel.
QImage navigator_image_of(const WexoNavigatorPicture& p) {
  return QImage(p.rgba.data(), p.width, p.height, p.width * 4, QImage::Format_RGBA8888);
}

// Empty while the canvas has no page frame; store_scroll() then clears the panel's record instead
// of keeping an old one.
std::optional<WexoWorkareaScroll> navigator_scroll_record(const WexoDocManager& doc) {
  const std::optional<WexoDocManager::PageFrame> f = doc.canvas_page_frame();
  if (!f) return std::nullopt;
  return WexoWorkareaScroll{f->x, f->y, f->content_width, f->content_height, f->view_width, f->view_height};
}

// The theme's magnifier, or one drawn with a plus or a minus.
QIcon navigator_zoom_icon(const char* symbol, bool plus, const QColor& ink) {
  // A themed icon can be non-null and still offer no sizes, which would leave the button blank, so
  // both are checked before the drawn fallback is skipped.
  const QIcon themed = system_symbol_icon(symbol);
  if (!themed.isNull() && !themed.availableSizes().isEmpty()) return themed;
  QPixmap pixmap(24, 24);
  // At ratio 2 the 24 pixel pixmap is drawn in 12 by 12 logical units, so the handle's end at (11,
  // 11) lies just inside the edge.
  pixmap.setDevicePixelRatio(2);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(ink, 1.3, Qt::SolidLine, Qt::RoundCap));
  p.drawEllipse(QPointF(5, 5), 3.8, 3.8);
  p.drawLine(QPointF(7.8, 7.8), QPointF(11, 11));
  p.drawLine(QPointF(3.2, 5), QPointF(6.8, 5));
  if (plus) p.drawLine(QPointF(5, 3.2), QPointF(5, 6.8));
  return QIcon(pixmap);
}

}  // namespace

// ---- The picture area ----

WexoNavigatorArea::WexoNavigatorArea(std::weak_ptr<WexoDocManager> doc, const WexoNavigatorThumbnail& thumb,
                                     QWidget* parent)
    : QWidget(parent),
      doc_(doc),
      thumb_(thumb),
      drag_({[doc]() -> std::optional<WexoNavigatorCamera> {
               // The drag callbacks capture the weak document and not the widget. Once the
               // document is gone they report no camera and move nothing.
               std::shared_ptr<WexoDocManager> d = doc.lock();
               return d ? d->navigator_page_rect() : std::nullopt;
             },
             [doc](skiabridge::WexoPoint p) {
               if (std::shared_ptr<WexoDocManager> d = doc.lock()) {
                 if (skiabridge::WexoSkiaView* view = d->canvas()) view->navigation().centerViewOnContentPoint(p);
               }
             },
             [doc](skiabridge::WexoPoint delta) {
               if (delta.x == 0 && delta.y == 0) return;
               if (std::shared_ptr<WexoDocManager> d = doc.lock()) {
                 if (skiabridge::WexoSkiaView* view = d->canvas()) view->navigation().panByViewDelta(delta);
               }
             }}) {
  setObjectName("wexo.navigator.thumbnail");
  setFixedSize(static_cast<int>(WexoNavigatorGeometry::kAreaWidth), static_cast<int>(WexoNavigatorGeometry::kAreaHeight));
  // Without tracking, move events would come only with a button held, and the hover cursor in
  // update_cursor() would not follow the pointer.
  setMouseTracking(true);
  setToolTip(navigator_text("Drag the red rectangle to pan the canvas; click elsewhere to centre the view there."));
}

std::optional<WexoNavigatorGeometry> WexoNavigatorArea::geometry() const {
  std::shared_ptr<WexoDocManager> doc = doc_.lock();
  if (!doc) return std::nullopt;
  const WexoSize size{static_cast<double>(width()), static_cast<double>(height())};
  // The live camera wins. If there is none, or make() cannot build a geometry from it, the bottom
  // panel's stored size, zoom and scroll are used, which is why store_scroll() has to keep that
  // record current.
  if (std::optional<WexoNavigatorCamera> camera = doc->navigator_page_rect()) {
    if (std::optional<WexoNavigatorGeometry> g = WexoNavigatorGeometry::make(*camera, size)) return g;
  }
  const SVGBottomPanelVM& bottom = *doc->palettes().svg_bottom_panel_sui_vm();
  return WexoNavigatorGeometry::from_panel(bottom.svg_canvas_size(), bottom.svg_zoom(), bottom.svg_workarea_scroll(),
                                           size);
}

void WexoNavigatorArea::picture_changed() {
  // The frame key holds no pixels, so a new picture on an unchanged page would go unnoticed
  // without this serial.
  ++picture_serial_;
  update();
}

void WexoNavigatorArea::paintEvent(QPaintEvent*) {
  const std::optional<WexoNavigatorGeometry> g = geometry();
  // Gives the drag the same geometry that is about to be painted, so the pointer is tested against
  // the rectangle the user sees.
  drag_.set_geometry(g);
  // Shown and hidden with its palette, the area is copied from the frame it
  // last drew instead of scaling the picture and stroking its outlines again.
  const qreal ratio = devicePixelRatioF();
  const QRgb ink = navigator_ink(this, 1).rgba();
  // Everything draw_frame() depends on must be in this key, or a stale frame is copied. It has 6
  // entries without a geometry and 15 with one. A 32-bit colour converts to double exactly, so
  // comparing it this way loses nothing.
  std::vector<double> key = {static_cast<double>(width()), static_cast<double>(height()), ratio,
                             static_cast<double>(ink), static_cast<double>(picture_serial_), g ? 1.0 : 0.0};
  if (g) {
    const WexoRect mark = g->mark();
    key.insert(key.end(), {g->pageRect.x, g->pageRect.y, g->pageRect.width, g->pageRect.height, mark.x, mark.y,
                           mark.width, mark.height, g->hasCamera ? 1.0 : 0.0});
  }
  if (frame_.isNull() || key != frame_key_) {
    // The cache is in device pixels: a 200 by 150 area at ratio 2 gets a 400 by 300 image. Setting
    // the ratio on it lets draw_frame() keep working in widget coordinates.
    frame_ = QImage((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    frame_.setDevicePixelRatio(ratio);
    frame_.fill(Qt::transparent);
    QPainter into(&frame_);
    draw_frame(into, g);
    frame_key_ = std::move(key);
    ++drawn_frames_;
  }
  QPainter p(this);
  p.drawImage(QPoint(0, 0), frame_);
}

void WexoNavigatorArea::draw_frame(QPainter& p, const std::optional<WexoNavigatorGeometry>& g) const {
  p.fillRect(rect(), QColor::fromRgbF(0.82f, 0.82f, 0.82f));
  if (g) {
    const QRectF page(g->pageRect.x, g->pageRect.y, g->pageRect.width, g->pageRect.height);
    p.fillRect(page, Qt::white);
    // A picture that does not fit the current page rectangle is left out, and the page stays white
    // rather than showing a distorted image.
    if (const std::optional<WexoNavigatorPicture>& picture = thumb_.picture();
        picture && WexoNavigatorThumbnail::fits(*picture, g->pageRect)) {
      p.setRenderHint(QPainter::SmoothPixmapTransform);
      p.drawImage(page, navigator_image_of(*picture));
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(navigator_ink(this, 0.25), 0.5));
    p.setBrush(Qt::NoBrush);
    p.drawRect(page);
    const WexoRect mark = g->mark();
    QColor red(Qt::red);
    // The mark is fainter when the geometry has no camera behind it.
    red.setAlphaF(g->hasCamera ? 1.0 : 0.35);
    p.setPen(QPen(red, 1));
    p.drawRect(QRectF(mark.x, mark.y, mark.width, mark.height));
  }
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(navigator_ink(this, 0.35), 0.5));
  p.setBrush(Qt::NoBrush);
  // The quarter-unit inset keeps the half-unit stroke inside the widget: centred on 0.25, it
  // covers 0 to 0.5.
  p.drawRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 2, 2);
}

void WexoNavigatorArea::update_cursor() {
  const WexoSize size{static_cast<double>(width()), static_cast<double>(height())};
  if (drag_.effective(size)) {
    setCursor(Qt::OpenHandCursor);
  } else {
    unsetCursor();
  }
}

void WexoNavigatorArea::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  // The canvas may have moved since the last paint, so the geometry is taken again before the
  // press is judged against it.
  drag_.set_geometry(geometry());
  drag_.press({event->position().x(), event->position().y()},
              {static_cast<double>(width()), static_cast<double>(height())});
  update();
}

void WexoNavigatorArea::mouseMoveEvent(QMouseEvent* event) {
  if (drag_.active()) {
    drag_.drag({event->position().x(), event->position().y()},
               {static_cast<double>(width()), static_cast<double>(height())});
    update();
  } else {
    update_cursor();
  }
}

void WexoNavigatorArea::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) drag_.release();
  // Moves during a drag skip the cursor update, so it is brought up to date here.
  update_cursor();
}

// ---- The palette view ----

WexoNavigatorPaletteView::WexoNavigatorPaletteView(WexoPaletteManager& manager, std::shared_ptr<WexoDocManager> doc,
                                                   QWidget* parent)
    : QWidget(parent), manager_(manager), doc_(doc), bottom_(doc->palettes().svg_bottom_panel_sui_vm()), thumb_([this] {
        // Runs whenever the thumbnail asks for the facts and uses this view, so the destructor
        // cancels the thumbnail first.
        return window_facts();
      }) {
  setObjectName("wexo.navigator");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(10, 10, 10, 10);
  column->setSpacing(8);
  setFixedWidth(228);
  // The area keeps a reference to thumb_. As a child widget it is deleted by the QWidget base
  // after thumb_ is gone, so its destructor must not read the thumbnail.
  area_ = new WexoNavigatorArea(doc_, thumb_, this);
  column->addWidget(area_);

  auto* row = new QHBoxLayout();
  row->setSpacing(6);
  auto button = [this](const char* symbol, const char* help, const char* name) {
    auto* b = new QToolButton(this);
    b->setObjectName(name);
    b->setAutoRaise(true);
    // The symbol's first letter picks the fallback drawing: "plus…" gets the vertical stroke,
    // "minus…" does not.
    b->setIcon(navigator_zoom_icon(symbol, symbol[0] == 'p', palette().color(QPalette::WindowText)));
    b->setIconSize(QSize(12, 12));
    b->setToolTip(navigator_text(help));
    b->setFocusPolicy(Qt::NoFocus);
    return b;
  };
  zoom_out_ = button("minus.magnifyingglass", "Zoom out", "wexo.navigator.zoomOut");
  zoom_in_ = button("plus.magnifyingglass", "Zoom in", "wexo.navigator.zoomIn");
  slider_ = new QSlider(Qt::Horizontal, this);
  slider_->setObjectName("wexo.navigator.slider");
  // Set before valueChanged is connected, because a new range can shift the slider's value and
  // would otherwise apply a zoom during construction.
  slider_->setRange(WexoNavigatorZoom::slider_tick(WexoNavigatorZoom::slider_min()),
                    WexoNavigatorZoom::slider_tick(WexoNavigatorZoom::slider_max()));
  slider_->setFocusPolicy(Qt::NoFocus);
  field_ = new QLineEdit(this);
  field_->setObjectName("wexo.navigator.zoomField");
  field_->setFixedWidth(52);
  field_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  QFont small = field_->font();
  small.setPixelSize(11);
  field_->setFont(small);
  field_->setToolTip(navigator_text("Zoom level"));
  field_->setText("100%");
  row->addWidget(zoom_out_);
  row->addWidget(slider_, 1);
  row->addWidget(zoom_in_);
  row->addWidget(field_);
  column->addLayout(row);

  connect(zoom_out_, &QToolButton::clicked, this,
          [this] { applyZoom(bottom_->svg_zoom() * WexoNavigatorZoom::kOutFactor); });
  connect(zoom_in_, &QToolButton::clicked, this,
          [this] { applyZoom(bottom_->svg_zoom() * WexoNavigatorZoom::kInFactor); });
  connect(slider_, &QSlider::valueChanged, this, [this](int tick) {
    const double x = WexoNavigatorZoom::slider_percent(WexoNavigatorZoom::tick_value(tick));
    // Pins the slider to the user's choice, so a zoom reported back by the panel does not move the
    // handle under the pointer. Releasing the handle drops the pin and shows the panel's zoom.
    slider_override_ = x;
    applyZoom(x);
  });
  connect(slider_, &QSlider::sliderReleased, this, [this] {
    slider_override_.reset();
    show_zoom_in_slider(bottom_->svg_zoom());
  });
  connect(field_, &QLineEdit::returnPressed, this, [this] { commitZoomText(); });

  // Taken before the observer is added, so the first panel_changed() reacts to real changes and
  // not to the initial values.
  seen_undo_ = bottom_->svg_undo_stack();
  seen_nonce_ = bottom_->svg_navigator_refresh_nonce();
  seen_width_ = bottom_->svg_canvas_size().width;
  seen_height_ = bottom_->svg_canvas_size().height;
  seen_zoom_ = bottom_->svg_zoom();
  show_zoom_in_slider(seen_zoom_);
  // Told before a value changes: look after it did.
  bottom_observer_ = bottom_->add_observer([this] { after_change_.request(); });
  thumb_.on_picture = [this] { area_->picture_changed(); };
}

WexoNavigatorPaletteView::~WexoNavigatorPaletteView() {
  // Stops the thumbnail while the members its callbacks use still exist. The shared bottom_ keeps
  // the panel alive for the removal below, even if the document has gone.
  thumb_.cancel();
  bottom_->remove_observer(bottom_observer_);
}

// Size and undo depth are copied at the time of the call; the other facts are closures evaluated
// later. Those hold weak pointers, or a manager pointer that is checked before use, and do not
// capture the view.
WexoNavigatorThumbnail::Window WexoNavigatorPaletteView::window_facts() const {
  WexoNavigatorThumbnail::Window w;
  std::weak_ptr<WexoDocManager> weak = doc_;
  WexoPaletteManager* manager = &manager_;
  w.shown = [manager, weak] {
    std::shared_ptr<WexoDocManager> doc = weak.lock();
    // The order matters: the manager pointer may be stale, so it is compared with the existing one
    // before anything is called on it.
    return doc && WexoPaletteManager::existing() == manager && manager->isRegisteredPanelVisible(kNavigatorPanelName) &&
           manager->activeDoc() == doc;
  };
  w.canvas_size = bottom_->svg_canvas_size();
  w.undo_depth = bottom_->svg_undo_stack();
  w.has_raster = [weak] {
    std::shared_ptr<WexoDocManager> doc = weak.lock();
    return doc && doc->raster().divuz_model() && doc->raster().divuz_model()->hasDocument();
  };
  w.raster_composite = [weak](int max_dim) -> std::optional<WexoNavigatorPicture> {
    std::shared_ptr<WexoDocManager> doc = weak.lock();
    if (!doc || !doc->raster().divuz_model()) return std::nullopt;
    std::int32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba =
        doc->raster().divuz_model()->printing().compositeRGBAWithMaxDim(max_dim, &width, &height);
    // A 200 by 100 picture needs 80000 bytes; a shorter buffer would make the QImage wrapper read
    // past its end. The cast comes first so the product is computed in size_t and not in 32 bits.
    if (width <= 0 || height <= 0 || rgba.size() < static_cast<std::size_t>(width) * height * 4) return std::nullopt;
    return WexoNavigatorPicture{width, height, std::move(rgba)};
  };
  w.svg_text = [weak]() -> std::optional<std::string> {
    std::shared_ptr<WexoDocManager> doc = weak.lock();
    if (!doc || !doc->vector().skia_engine()) return std::nullopt;
    return doc->vector().skia_engine()->js_get_svg_string_a();
  };
  // Runs on the render queue: it reaches no document, only the text taken here.
  std::shared_ptr<WexoDocManager> doc = doc_.lock();
  // The base directory is copied here, on the calling thread, and is empty if the document has
  // gone.
  w.render_svg = [base = doc ? doc->document().vector_base_dir() : std::string()](
                     const std::string& svg, double dpi) -> std::optional<WexoNavigatorPicture> {
    std::int32_t width = 0, height = 0;
    std::optional<skiabridge::WexoSkiaExport::Bytes> rgba =
        skiabridge::WexoSkiaExport::rgbaForSVG(svgscene::strip_guides_layer(svg), dpi, &width, &height, base);
    if (!rgba) return std::nullopt;
    return WexoNavigatorPicture{width, height, std::move(*rgba)};
  };
  std::weak_ptr<platform::SerialQueue> queue = render_queue_;
  w.background = [queue](std::function<void()> task) {
    // A task handed over after the queue has gone is dropped.
    if (std::shared_ptr<platform::SerialQueue> q = queue.lock()) q->async(std::move(task));
  };
  return w;
}

void WexoNavigatorPaletteView::show_zoom_in_slider(double percent) {
  const double shown = slider_override_.value_or(percent);
  // Without the blocker, setValue() would fire valueChanged, which would set the override and
  // apply the zoom again, rounded to a slider tick.
  const QSignalBlocker quiet(slider_);
  slider_->setValue(WexoNavigatorZoom::slider_tick(WexoNavigatorZoom::slider_value(shown)));
}

void WexoNavigatorPaletteView::store_scroll() {
  std::shared_ptr<WexoDocManager> doc = doc_.lock();
  bottom_->svg_workarea_scroll.set(doc ? navigator_scroll_record(*doc) : std::nullopt);
}

void WexoNavigatorPaletteView::applyZoom(double percent) {
  const std::optional<double> clamped = WexoNavigatorZoom::clamped(percent);
  if (!clamped) return;
  // Written from the clamped value, so typing 5000 leaves the label for 1600 in the field. This
  // happens even when the document has gone.
  field_->setText(QString::fromStdString(WexoNavigatorZoom::label(*clamped)));
  std::shared_ptr<WexoDocManager> doc = doc_.lock();
  if (!doc) return;
  // The zoom goes first: store_scroll() reads the page frame, which must already reflect it.
  doc->set_navigator_zoom(static_cast<float>(*clamped));
  store_scroll();
}

void WexoNavigatorPaletteView::commitZoomText() {
  if (std::optional<double> typed = WexoNavigatorZoom::parse(field_->text().toStdString())) {
    applyZoom(*typed);
  } else {
    // Text that cannot be parsed is replaced by the label of the current zoom, and the canvas
    // stays as it is.
    field_->setText(QString::fromStdString(WexoNavigatorZoom::label(bottom_->svg_zoom())));
  }
}

void WexoNavigatorPaletteView::panel_changed() {
  const SVGBottomPanelVM& b = *bottom_;
  const bool undo_moved = b.svg_undo_stack() != seen_undo_;
  const bool size_moved = b.svg_canvas_size().width != seen_width_ || b.svg_canvas_size().height != seen_height_;
  const bool zoom_moved = b.svg_zoom() != seen_zoom_;
  const bool nonce_moved = b.svg_navigator_refresh_nonce() != seen_nonce_;
  // The seen values are updated before anything is acted on, so a further look prompted by
  // store_scroll() below finds the nonce unchanged and does not schedule again.
  seen_undo_ = b.svg_undo_stack();
  seen_width_ = b.svg_canvas_size().width;
  seen_height_ = b.svg_canvas_size().height;
  seen_zoom_ = b.svg_zoom();
  seen_nonce_ = b.svg_navigator_refresh_nonce();
  // The field is rewritten only for a zoom change, so an edit elsewhere does not wipe out a
  // percentage being typed.
  if (zoom_moved) {
    field_->setText(QString::fromStdString(WexoNavigatorZoom::label(b.svg_zoom())));
    show_zoom_in_slider(b.svg_zoom());
  }
  // At most one request is made per look, the strongest reason first: if undo depth and canvas
  // size both moved, the size branch runs and covers the edit too.
  if (nonce_moved) {
    thumb_.schedule(true, false);
    store_scroll();
  } else if (size_moved) {
    thumb_.schedule(false, true);
  } else if (undo_moved) {
    thumb_.schedule(false, false);
  }
  // Repaints even if none of the compared values moved, since a scroll shifts the mark without
  // touching them. The frame key keeps a needless repaint down to a copy.
  area_->update();
}

void WexoNavigatorPaletteView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // In the colours of the palette's frame, which it has once it sits there.
  const QColor ink = palette().color(QPalette::WindowText);
  zoom_out_->setIcon(navigator_zoom_icon("minus.magnifyingglass", false, ink));
  zoom_in_->setIcon(navigator_zoom_icon("plus.magnifyingglass", true, ink));
  field_->setText(QString::fromStdString(WexoNavigatorZoom::label(bottom_->svg_zoom())));
  show_zoom_in_slider(bottom_->svg_zoom());
  // hideEvent() cancelled the thumbnail's work, so a picture is requested again on each show.
  thumb_.schedule(true, false);
  store_scroll();
}

void WexoNavigatorPaletteView::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  thumb_.cancel();
}

// ---- The root ----

WexoNavigatorPaletteRoot::WexoNavigatorPaletteRoot(WexoPaletteManager& manager, QWidget* parent)
    : QWidget(parent), manager_(manager) {
  setObjectName("wexo.navigator.root");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // rebuild() deletes the current view, so it is requested for later rather than run inside the
  // manager's notification.
  manager_observer_ = manager_.add_observer([this] { refresh_soon_.request(); });
  rebuild();
}

WexoNavigatorPaletteRoot::~WexoNavigatorPaletteRoot() {
  // The manager may be destroyed before this widget; comparing addresses does not touch it, and
  // the observer is removed only if it is still the existing one.
  if (WexoPaletteManager::existing() == &manager_) manager_.remove_observer(manager_observer_);
}

void WexoNavigatorPaletteRoot::rebuild() {
  std::shared_ptr<WexoDocManager> doc = manager_.activeDoc();
  // shown_any_ forces the first build, where no document and no view would otherwise look already
  // shown. The last test catches a document that died: shown_ locks to null and equals a null
  // active document, but the old view is still there and must give way to the placeholder.
  if (shown_any_ && doc == shown_.lock() && (doc != nullptr) == (view_ != nullptr)) return;
  shown_any_ = true;
  shown_ = doc;
  // Null on the first build, which delete allows. view_ may point to this same widget, so it is
  // cleared right after.
  delete content_;
  view_ = nullptr;
  if (doc) {
    view_ = new WexoNavigatorPaletteView(manager_, doc, this);
    content_ = view_;
  } else {
    content_ = new QWidget(this);
    content_->setObjectName("wexo.navigator.placeholder");
    auto* box = new QVBoxLayout(content_);
    box->setContentsMargins(10, 10, 10, 10);
    box->setSpacing(6);
    box->addStretch(1);
    auto* icon = new QLabel(content_);
    icon->setPixmap(system_symbol_icon("map").pixmap(22, 22));
    icon->setAlignment(Qt::AlignCenter);
    auto* text = new QLabel(navigator_text("No open document."), content_);
    QFont f = text->font();
    f.setPixelSize(11);
    text->setFont(f);
    text->setForegroundRole(QPalette::PlaceholderText);
    text->setAlignment(Qt::AlignCenter);
    box->addWidget(icon);
    box->addWidget(text);
    box->addStretch(1);
    // 228 by 176: the 10 unit margins on both sides are included, and the width matches the view's
    // fixed 228, so the palette keeps its width when a document opens or closes.
    content_->setFixedSize(208 + 20, 156 + 20);
  }
  layout()->addWidget(content_);
  // A child added to a parent that is already visible stays hidden until it is shown explicitly.
  content_->show();
}

}  // namespace brenlow
