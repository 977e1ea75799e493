/*
 * Lets the user bend a layer picture by dragging pins and hands the resulting arguments to a
 * commit callback. One session, owned by the dialog and referenced by the view, holds the pins,
 * settings, history and zoom. Pointer input, keys and option controls change the session first and
 * then call pinsChanged(), which renders the preview again and reports through onStateChange to
 * the dialog's refresh(). That refresh brings labels, buttons and the outside preview listener up
 * to date. The session must begin before the view is built, because the view's constructor already
 * queries it.
 */
#include "Brenlow/dialogs/warps/WexoPinWarpDialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Brenlow/dialogs/kit/WexoAdjustDialogFooterWidget.h"
#include "Brenlow/dialogs/warps/warp_dialog_parts.h"
#include "Brenlow/windowing/system_symbol_icons.h"
#include "SkiaBridge/raster-facade/liquify_job.h"

namespace brenlow {

// The base class keeps its own reference to the same session for zoom and pan, while this one
// reaches the pins. The pinsChanged() call here runs before anyone can assign onStateChange, so it
// reports to nobody; the dialog calls refresh() itself once its widgets exist.
WexoPinWarpView::WexoPinWarpView(WexoPinWarpSession& session, QImage picture, QWidget* parent)
    : WexoWarpView(session, parent), session_(session), picture_(std::move(picture)) {
  pinsChanged();
}

// Must follow each change that affects the warp, since paintEvent() only draws what is kept here.
// The old preview is dropped first, so with no pins, a preview that is not live or a failed
// render, painting falls back to the undeformed picture.
void WexoPinWarpView::pinsChanged() {
  preview_ = QImage();
  if (session_.previewIsLive() && !session_.pins().empty()) {
    std::vector<std::uint8_t> rgba;
    std::int32_t w = 0, h = 0;
    // The QImage made from a raw pointer only borrows the pixels, and `rgba` dies at the end of
    // this block, so the deep copy is what keeps the preview valid.
    if (session_.renderPreview(&rgba, &w, &h, nullptr))
      preview_ = QImage(rgba.data(), w, h, 4 * w, QImage::Format_RGBA8888).copy();
  }
  update();
  if (onStateChange) onStateChange();
}

void WexoPinWarpView::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  // The base class sets WA_OpaquePaintEvent, so Qt erases nothing beforehand and this fill must
  // cover the whole exposed area, even when there is no picture.
  p.fillRect(event->rect(), QColor::fromRgba(0xFF2A2A2C));
  if (!session_.hasPicture()) return;
  const auto& x = session_.view();
  // From here on the painter works in picture pixels, the inverse of toPicture(). Sizes meant to
  // stay constant on screen must therefore be divided by the zoom.
  p.translate(x.panX, x.panY);
  p.scale(x.zoom, x.zoom);
  const QRectF area(0, 0, session_.cols(), session_.rows());
  p.fillRect(area, QColor::fromRgba(0xFF484848));
  // Checker squares stay 8 view units wide at any zoom: at zoom 0.5 a cell spans 16 picture
  // pixels, so a picture 1000 wide needs ceil(62.5) = 63 columns. The cap of 4096 per axis bounds
  // the loops at high zoom, and the last cells are cut to the picture's edge.
  const double cell = 8 / std::max(x.zoom, 1e-6);
  const int across = std::min(4096, static_cast<int>(std::ceil(session_.cols() / cell)));
  const int down = std::min(4096, static_cast<int>(std::ceil(session_.rows() / cell)));
  for (int r = 0; r < down; ++r)
    for (int c = 0; c < across; ++c)
      if ((r + c) % 2 == 1) p.fillRect(QRectF(c * cell, r * cell, cell, cell).intersected(area), QColor::fromRgba(0xFF5A5A5A));
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  // The preview may have fewer pixels than the picture; drawing it into `area` stretches it to the
  // full picture size, so pins and canvas outline still line up with it.
  p.drawImage(area, preview_.isNull() ? picture_ : preview_);
  p.setRenderHint(QPainter::Antialiasing);
  const double stroke = 1 / std::max(x.zoom, 1e-6);
  const photodoc::IRect& canvas = session_.canvas();
  if (!canvas.empty()) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor::fromRgba(0xC8FFFFFF), stroke));
    p.drawRect(QRectF(canvas.left, canvas.top, canvas.width(), canvas.height()));
    // A dark line one stroke outside the light one keeps the document outline visible over both
    // bright and dark pixels.
    p.setPen(QPen(QColor::fromRgba(0x78000000), stroke));
    p.drawRect(QRectF(canvas.left - stroke, canvas.top - stroke, canvas.width() + 2 * stroke,
                      canvas.height() + 2 * stroke));
  }
  const double r = session_.glyphRadius();
  const auto& pins = session_.pins();
  for (std::size_t i = 0; i < pins.size(); ++i) {
    // (px, py) is where the pin was set and (qx, qy) where it has been dragged to. A moved pin
    // also shows a ring at its origin and a line joining the two.
    const auto& pin = pins[i];
    const QPointF at(pin.qx, pin.qy), from(pin.px, pin.py);
    if (at != from) {
      p.setPen(QPen(QColor::fromRgba(0x78000000), 1.5 * stroke));
      p.drawLine(from, at);
      p.setPen(QPen(QColor::fromRgba(0xC8FFFFFF), 1.5 * stroke));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(from, 0.55 * r, 0.55 * r);
    }
    // Selection wins over the fixed colour, so a selected fixed pin is told from a selected
    // movable one only by its missing dark centre.
    const QRgb fill = static_cast<std::int32_t>(i) == session_.selected() ? 0xFFFFD60A
                      : pin.fixed                                         ? 0xFFF0F0F0
                                                                          : 0xFF3C8CFF;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(fill));
    p.drawEllipse(at, r, r);
    if (!pin.fixed) {
      p.setBrush(QColor::fromRgba(0xFF1E1E20));
      p.drawEllipse(at, 0.42 * r, 0.42 * r);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor::fromRgba(0xDC141416), 1.5 * stroke));
    p.drawEllipse(at, r, r);
  }
}

// Alt is passed on as the session's third argument, the click that holds a pin in place. A refused
// press beeps and leaves preview and dialog as they were.
void WexoPinWarpView::pointerPressed(QMouseEvent* event) {
  const QPointF q = toPicture(event->position());
  if (!session_.pointerDown(q.x(), q.y(), (event->modifiers() & Qt::AltModifier) != 0)) {
    QApplication::beep();
    return;
  }
  pinsChanged();
}

// Moves also arrive after a refused press, hence the drag check. Every accepted move renders the
// preview synchronously, so the cost of renderPreview() decides how smoothly a pin follows the
// pointer.
void WexoPinWarpView::pointerMoved(QMouseEvent* event) {
  if (!session_.isDragging()) return;
  const QPointF q = toPicture(event->position());
  session_.pointerDrag(q.x(), q.y());
  pinsChanged();
}

// The last press or move already rendered the picture, so only the dialog is told, which lets it
// read the undo state again after the drag has ended.
void WexoPinWarpView::pointerReleased(QMouseEvent*) {
  if (!session_.isDragging()) return;
  session_.pointerUp();
  if (onStateChange) onStateChange();
}

// Delete counts as taken even when no pin is selected, which stops the base class from passing it
// on to the parent widget. Escape changes only the highlight, so a repaint is enough and no
// preview is rendered.
bool WexoPinWarpView::viewKeyPressed(QKeyEvent* event) {
  if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
    if (session_.deleteSelected()) pinsChanged();
    return true;
  }
  if (event->key() == Qt::Key_Escape) {
    session_.clearSelection();
    update();
    return true;
  }
  return false;
}

// Builds the whole window even when the session fails to start; the caller learns of that from
// startError(). Until the last widgets are created, nothing may trigger onStateChange, because
// refresh() uses pointers such as `undo_` and `note_` that are still null.
WexoPinWarpDialog::WexoPinWarpDialog(const skiabridge::WexoLiquifySource& source, Commit commit,
                                     std::function<void()> close, QWidget* parent)
    : QWidget(parent), commit_(std::move(commit)), close_(std::move(close)) {
  std::string error;
  if (!session_.begin(source.rgba.data(), source.rgba.size(), source.cols, source.rows, source.canvasX, source.canvasY,
                 source.canvasW, source.canvasH, &error))
    startError_ = error.empty() ? std::string("Pin Warp could not start on this layer.") : error;
  // This image only borrows the source's pixels; the copy handed to the view lets `source` go away
  // once the constructor returns.
  QImage picture(source.rgba.data(), source.cols, source.rows, 4 * source.cols, QImage::Format_RGBA8888);
  view_ = new WexoPinWarpView(session_, picture.copy(), this);
  view_->onStateChange = [this] { refresh(); };

  auto* column = new QVBoxLayout;
  column->setSpacing(14);
  column->setContentsMargins(12, 12, 12, 12);
  // The session's setters return whether something changed, so choosing the value already in force
  // costs no new render.
  const auto redraw = [this](bool changed) {
    if (changed) view_->pinsChanged();
  };
  const auto radios = [&](QVBoxLayout* into, const QString& title, const QStringList& names, int current,
                          std::function<bool(int)> set) {
    into->addWidget(new QLabel(title, this));
    // Both sets of radio buttons end up in the same box, where Qt would treat them as one
    // exclusive set; a separate group for each keeps the two choices independent.
    auto* group = new QButtonGroup(this);
    for (int k = 0; k < names.size(); ++k) {
      auto* radio = new QRadioButton(names[k], this);
      radio->setChecked(k == current);
      // The button's id is its position in `names`, and that number goes to the session unchanged.
      // For the mode, Rigid is 0, Similarity 1 and Affine 2, so reordering the names changes what
      // gets set.
      group->addButton(radio, k);
      into->addWidget(radio);
    }
    connect(group, &QButtonGroup::idClicked, this, [set, redraw](int id) { redraw(set(id)); });
  };

  auto* deformation = new QGroupBox(tr("Deformation"), this);
  auto* deform = new QVBoxLayout(deformation);
  deform->setSpacing(10);
  deform->setContentsMargins(6, 6, 6, 6);
  radios(deform, tr("Mode"), {tr("Rigid"), tr("Similarity"), tr("Affine")}, session_.mode(),
         [this](int v) { return session_.setMode(v); });
  auto* falloffLine = new QHBoxLayout;
  falloffLine->addWidget(new QLabel(tr("Falloff (\u03B1)"), this));
  falloffLine->addStretch();
  auto* alpha = new QDoubleSpinBox(this);
  alpha->setRange(0.5, 2);
  alpha->setDecimals(2);
  alpha->setSingleStep(0.05);
  alpha->setFixedWidth(58);
  alpha->setAccessibleName(tr("Falloff"));
  alpha->setToolTip(tr("Falloff"));
  // Set before the signals are connected; otherwise this initial value could reach refresh() while
  // its widgets are still null.
  alpha->setValue(session_.alpha());
  falloffLine->addWidget(alpha);
  // The slider runs in thousandths so the falloff moves without steps.
  auto* alphaSlider = new QSlider(Qt::Horizontal, this);
  alphaSlider->setRange(500, 2000);
  alphaSlider->setValue(static_cast<int>(std::lround(session_.alpha() * 1000)));
  // The spin box is the only path to the session; the slider merely sets the spin box. Moved from
  // 1000 to 1234, the slider asks for 1.234, the spin box rounds to 1.23, and the slider is put at
  // 1230. The blocker keeps that write-back from setting the spin box again.
  connect(alpha, &QDoubleSpinBox::valueChanged, this, [this, alphaSlider, redraw](double v) {
    const QSignalBlocker quiet(alphaSlider);
    alphaSlider->setValue(static_cast<int>(std::lround(v * 1000)));
    redraw(session_.setAlpha(v));
  });
  connect(alphaSlider, &QSlider::valueChanged, this, [alpha](int v) { alpha->setValue(v / 1000.0); });
  auto* falloff = new QVBoxLayout;
  falloff->setSpacing(2);
  falloff->addLayout(falloffLine);
  falloff->addWidget(alphaSlider);
  deform->addLayout(falloff);
  radios(deform, tr("Undefined Areas"), {tr("Wrap Around"), tr("Repeat Edge Pixels"), tr("Transparent")},
         session_.edgeMode(), [this](int v) { return session_.setEdgeMode(v); });
  column->addWidget(deformation);

  // Runs the action and then renders and refreshes in every case, so an action only has to change
  // the session.
  const auto button = [this](const QString& title, std::function<void()> action) {
    auto* b = new QPushButton(title, this);
    connect(b, &QPushButton::clicked, this, [this, action] {
      action();
      view_->pinsChanged();
    });
    return b;
  };
  auto* pinsBox = new QGroupBox(tr("Pins"), this);
  auto* pins = new QVBoxLayout(pinsBox);
  pins->setSpacing(8);
  pins->setContentsMargins(6, 6, 6, 6);
  count_ = new QLabel(this);
  count_->setForegroundRole(QPalette::PlaceholderText);
  pins->addWidget(count_);
  auto* pinButtons = new QHBoxLayout;
  reset_ = button(tr("Reset"), [this] { session_.resetPins(); });
  removeAll_ = button(tr("Remove All"), [this] { session_.removeAllPins(); });
  pinButtons->addWidget(reset_);
  pinButtons->addWidget(removeAll_);
  pinButtons->addStretch();
  pins->addLayout(pinButtons);
  const auto caption = [this](const QString& text) {
    auto* label = new QLabel(text, this);
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    return label;
  };
  pins->addWidget(caption(
      tr("Click to add a pin, drag it to deform. \u2325-click a pin to hold it in place, \u232B to delete the "
         "selected one.")));
  note_ = caption(tr("Too many pins for the live preview \u2014 the picture below is undeformed, but OK applies "
                     "every pin."));
  pins->addWidget(note_);
  column->addWidget(pinsBox);

  auto* viewBox = new QGroupBox(tr("View"), this);
  auto* viewRow = new QHBoxLayout(viewBox);
  viewRow->setContentsMargins(6, 6, 6, 6);
  // These buttons bypass the `button` helper because zooming leaves the warp unchanged; the view
  // repaints by itself and the kept preview stays valid.
  const auto zoom = [&](const char* icon, const QString& help, std::function<void()> action) {
    auto* b = new QToolButton(this);
    b->setIcon(system_symbol_icon(icon));
    if (b->icon().isNull()) b->setText(help);
    b->setToolTip(help);
    b->setAccessibleName(help);
    connect(b, &QToolButton::clicked, this, action);
    viewRow->addWidget(b);
  };
  zoom("minus.magnifyingglass", tr("Zoom Out"), [this] { view_->zoomOut(); });
  zoom("plus.magnifyingglass", tr("Zoom In"), [this] { view_->zoomIn(); });
  zoom("arrow.up.left.and.down.right.magnifyingglass", tr("Fit on Screen"), [this] { view_->zoomToFit(); });
  viewRow->addStretch();
  column->addWidget(viewBox);
  column->addStretch();

  QScrollArea* scroll = warp_option_column(this, column, 260);

  message_ = warp_message_line(this);
  message_->setVisible(!error.empty());
  message_->setText(QString::fromStdString(error));

  auto* extra = new QWidget(this);
  auto* extraRow = new QHBoxLayout(extra);
  extraRow->setContentsMargins(0, 0, 0, 0);
  undo_ = button(tr("Undo"), [this] { session_.undoPinChange(); });
  redo_ = button(tr("Redo"), [this] { session_.redoPinChange(); });
  // The window's Undo and Redo do not pass through the `button` helper, so these steps must call
  // pinsChanged() themselves.
  router_ = warp_undo_router(
      this, [this] { return session_.canUndo(); }, [this] { return session_.canRedo(); },
      [this] {
        session_.undoPinChange();
        view_->pinsChanged();
      },
      [this] {
        session_.redoPinChange();
        view_->pinsChanged();
      });

  auto* footer = warp_footer(
      this, extra, extraRow, undo_, redo_, [this] { confirm(); },
      [this] {
        if (close_) close_();
      });

  warp_layout(this, nullptr, view_, scroll, message_, footer);
  // Gives the buttons, pin count and note their first state. No preview listener can be set yet,
  // so it first receives arguments at the next state change.
  refresh();
}

// Derives every enabled and visible state from the session, keeping no copy that could go stale.
// It also runs at the end of a drag, so the listener can get the same arguments twice in a row.
void WexoPinWarpDialog::refresh() {
  undo_->setEnabled(session_.canUndo());
  redo_->setEnabled(session_.canRedo());
  const bool anyPin = !session_.pins().empty();
  count_->setText(QString::fromStdString(session_.pinsLabel()));
  reset_->setEnabled(anyPin);
  removeAll_->setEnabled(anyPin);
  note_->setVisible(anyPin && !session_.previewIsLive());
  if (preview_) preview_(session_.filterArguments());
}

// Closes only when the commit succeeds. A refusal, or an empty `commit_`, turns the error into a
// sentence on the message line and leaves the session alone, so the user can adjust the pins and
// try again.
void WexoPinWarpDialog::confirm() {
  std::string error;
  if (commit_ && commit_(session_.filterArguments(), &error)) {
    if (close_) close_();
    return;
  }
  message_->setText(QString::fromStdString(WexoPinWarpSession::commitFailureText(error)));
  message_->setVisible(true);
}

}  // namespace brenlow
