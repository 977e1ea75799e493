#include "Brenlow/dialogs/warps/WexoLiquifyDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTabletEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "Brenlow/dialogs/kit/WexoAdjustDialogFooterWidget.h"
#include "Brenlow/dialogs/warps/WexoWarpViewInput.h"
#include "Brenlow/palettes/WexoPaletteManager.h"
#include "SkiaBridge/raster-facade/liquify_job.h"
#include "platform/atomic_file.h"
#include "raster-engine/kernels/liquify_mesh_file.h"

namespace brenlow {

namespace {

constexpr QRgb kBackground = 0xFF2A2A2C;

const char* const kToolNames[] = {"Forward Warp", "Reconstruct", "Smooth",      "Twirl Clockwise",
                                  "Twirl Counterclockwise", "Pucker", "Bloat", "Push Left",
                                  "Freeze Mask",  "Thaw Mask"};

// The open or save panel of one ".msh" file.
QFileDialog* mesh_panel(QWidget* window, const QString& title, bool save) {
  auto* panel = new QFileDialog(window);
  panel->setWindowTitle(title);
  panel->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  panel->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  panel->setNameFilters({QObject::tr("Liquify Mesh (*.msh)")});
  panel->setDefaultSuffix("msh");
  return panel;
}

}  // namespace

WexoLiquifyView::WexoLiquifyView(WexoLiquifySession& session, QWidget* parent) : QWidget(parent), session_(session) {
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(480, 360);
  rate_ = new QTimer(this);
  rate_->setInterval(1000 / 60);
  connect(rate_, &QTimer::timeout, this, [this] {
    if (!session_.wantsTicks()) {
      rate_->stop();
      return;
    }
    changed(session_.strokeTick());
  });
}

QPointF WexoLiquifyView::toPicture(const QPointF& v) const {
  const auto& x = session_.view();
  return {(v.x() - x.panX) / x.zoom, (v.y() - x.panY) / x.zoom};
}

void WexoLiquifyView::changed(const photodoc::IRect& r) {
  if (r.empty()) return;
  const auto& x = session_.view();
  update(QRectF(r.left * x.zoom + x.panX - 2, r.top * x.zoom + x.panY - 2, r.width() * x.zoom + 4,
                r.height() * x.zoom + 4)
             .toAlignedRect());
}

void WexoLiquifyView::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  p.fillRect(event->rect(), QColor::fromRgba(kBackground));
  if (!session_.isOpen()) return;
  const auto& x = session_.view();
  // The picture pixels under the dirty rect, one pixel wider on each side.
  const QRectF dirty = event->rect();
  const photodoc::IRect visible = photodoc::clip_to(
      {static_cast<std::int32_t>(std::floor((dirty.top() - x.panY) / x.zoom)) - 1,
       static_cast<std::int32_t>(std::floor((dirty.left() - x.panX) / x.zoom)) - 1,
       static_cast<std::int32_t>(std::ceil((dirty.bottom() - x.panY) / x.zoom)) + 1,
       static_cast<std::int32_t>(std::ceil((dirty.right() - x.panX) / x.zoom)) + 1},
      session_.rows(), session_.cols());
  p.translate(x.panX, x.panY);
  p.scale(x.zoom, x.zoom);
  if (!visible.empty()) {
    const QRectF area(visible.left, visible.top, visible.width(), visible.height());
    p.fillRect(area, QColor::fromRgba(0xFF484848));
    const double cell = 8 / x.zoom;
    const int c0 = static_cast<int>(visible.left / cell), c1 = static_cast<int>(visible.right / cell) + 1;
    const int r0 = static_cast<int>(visible.top / cell), r1 = static_cast<int>(visible.bottom / cell) + 1;
    if (static_cast<long long>(c1 - c0) * (r1 - r0) <= 4096LL * 4096)
      for (int r = r0; r < r1; ++r)
        for (int c = c0; c < c1; ++c)
          if ((r + c) % 2 == 1) p.fillRect(QRectF(c * cell, r * cell, cell, cell).intersected(area), QColor::fromRgba(0xFF5A5A5A));
    QImage frame(visible.width(), visible.height(), QImage::Format_RGBA8888_Premultiplied);
    if (!frame.isNull() &&
        session_.renderPreview(visible, frame.bits(), frame.bytesPerLine(), nullptr))
      p.drawImage(area, frame);
    const photodoc::liquify::Mesh& m = session_.mesh();
    if (showMask && photodoc::liquify::mesh_has_freeze(m)) {
      QImage mask(m.fieldW, m.fieldH, QImage::Format_RGBA8888);
      for (int j = 0; j < m.fieldH; ++j) {
        uchar* row = mask.scanLine(j);
        for (int i = 0; i < m.fieldW; ++i) {
          const float f = std::clamp(m.freeze[static_cast<std::size_t>(j * m.fieldW + i)], 0.0f, 1.0f);
          row[4 * i] = 255;
          row[4 * i + 1] = row[4 * i + 2] = 0;
          row[4 * i + 3] = static_cast<uchar>(std::lround(f * 128));
        }
      }
      p.setRenderHint(QPainter::SmoothPixmapTransform);
      p.drawImage(QRectF(0, 0, session_.cols(), session_.rows()), mask);
    }
  }
  const photodoc::IRect& canvas = session_.canvas();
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
    const double r = session_.brushSize() / 2;
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor::fromRgba(0xE6FFFFFF), 1 / x.zoom));
    p.drawEllipse(cursor_, r, r);
    p.setPen(QPen(QColor::fromRgba(0x8C000000), 1 / x.zoom));
    p.drawEllipse(cursor_, r + 1 / x.zoom, r + 1 / x.zoom);
  }
}

void WexoLiquifyView::mousePressEvent(QMouseEvent* event) {
  setFocus();
  last_ = event->position();
  const auto mods = event->modifiers();
  if (space_ || ((mods & Qt::AltModifier) && (mods & Qt::ControlModifier))) {
    panning_ = true;
    return;
  }
  if (!session_.isOpen() || event->button() != Qt::LeftButton) return;
  const QPointF q = toPicture(event->position());
  cursor_ = q;
  changed(session_.strokeBegin(q.x(), q.y(), tablet_));
  if (session_.wantsTicks()) rate_->start();
}

void WexoLiquifyView::mouseMoveEvent(QMouseEvent* event) {
  const QPointF q = toPicture(event->position());
  if (panning_) {
    const QPointF d = event->position() - last_;
    session_.panBy(d.x(), d.y());
    fitPending_ = false;
    last_ = event->position();
    update();
    return;
  }
  const double r = session_.brushSize() / 2 * session_.view().zoom + 3;
  const auto cursorRect = [&](const QPointF& at) {
    const auto& x = session_.view();
    const QPointF v(at.x() * x.zoom + x.panX, at.y() * x.zoom + x.panY);
    return QRectF(v.x() - r, v.y() - r, 2 * r, 2 * r).toAlignedRect();
  };
  update(cursorRect(cursor_));
  cursor_ = q;
  inside_ = true;
  update(cursorRect(cursor_));
  if (session_.isStroking()) changed(session_.strokeMove(q.x(), q.y(), tablet_));
  last_ = event->position();
}

void WexoLiquifyView::mouseReleaseEvent(QMouseEvent*) {
  if (panning_) {
    panning_ = false;
    return;
  }
  if (!session_.isStroking()) return;
  rate_->stop();
  session_.strokeEnd();
  tablet_ = 1;
  if (onStateChange) onStateChange();
}

void WexoLiquifyView::tabletEvent(QTabletEvent* event) {
  if (event->pressure() > 0) tablet_ = std::min(event->pressure(), 1.0);
  event->ignore();  // the synthesised mouse events carry the stroke
}

void WexoLiquifyView::wheelEvent(QWheelEvent* event) {
  if (!session_.isOpen()) return;
  warp_view_wheel(*event, session_);
  fitPending_ = false;
  update();
}

void WexoLiquifyView::keyPressEvent(QKeyEvent* event) {
  if (warp_view_zoom_key(*event, session_, *this)) {
  } else if (event->key() == Qt::Key_BracketLeft || event->key() == Qt::Key_BracketRight) {
    event->key() == Qt::Key_BracketLeft ? session_.shrinkBrush() : session_.growBrush();
    if (onBrushSizeChange) onBrushSizeChange();
  } else if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
    space_ = true;
    return;
  } else {
    QWidget::keyPressEvent(event);
    return;
  }
  fitPending_ = false;
  update();
}

void WexoLiquifyView::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) space_ = false;
  QWidget::keyReleaseEvent(event);
}

void WexoLiquifyView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (fitPending_ && width() > 10 && height() > 10) session_.zoomToFit(width(), height());
  update();
}

void WexoLiquifyView::leaveEvent(QEvent* event) {
  inside_ = false;
  update();
  QWidget::leaveEvent(event);
}

WexoLiquifyDialog::WexoLiquifyDialog(const skiabridge::WexoLiquifySource& source, Commit commit,
                                     std::function<void()> close, QWidget* parent)
    : QWidget(parent), commit_(std::move(commit)), close_(std::move(close)) {
  std::string error;
  session_.begin(source.rgba.data(), source.rgba.size(), source.cols, source.rows, source.canvasX, source.canvasY,
                 source.canvasW, source.canvasH, source.smartFilterMesh.value_or(std::string()), &error);
  view_ = new WexoLiquifyView(session_, this);

  auto* tools = new QVBoxLayout;
  auto* group = new QButtonGroup(this);
  for (int t = 0; t < 10; ++t) {
    auto* button = new QToolButton(this);
    button->setText(tr(kToolNames[t]));
    button->setCheckable(true);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    group->addButton(button, t);
    tools->addWidget(button);
  }
  group->button(0)->setChecked(true);
  connect(group, &QButtonGroup::idClicked, this, [this](int id) { session_.setTool(id); });
  tools->addStretch();

  auto* settings = new QGridLayout;
  int row = 0;
  const auto number = [&](const QString& label, int lo, int hi, double value, std::function<void(double)> set) {
    auto* box = new QSpinBox(this);
    box->setRange(lo, hi);
    box->setValue(static_cast<int>(value));
    connect(box, &QSpinBox::valueChanged, this, [set](int v) { set(v); });
    settings->addWidget(new QLabel(label, this), row, 0);
    settings->addWidget(box, row, 1);
    ++row;
    return box;
  };
  QSpinBox* size = number(tr("Size:"), 1, 15000, session_.brushSize(), [this](double v) { session_.setBrushSize(v); });
  number(tr("Density:"), 0, 100, session_.brushDensity(), [this](double v) { session_.setBrushDensity(v); });
  number(tr("Pressure:"), 0, 100, session_.brushPressure(), [this](double v) { session_.setBrushPressure(v); });
  number(tr("Rate:"), 0, 100, session_.brushRate(), [this](double v) { session_.setBrushRate(v); });
  number(tr("Amount:"), 0, 100, session_.reconstructAmount(),
         [this](double v) { session_.setReconstructAmount(v); });
  syncSize_ = [this, size] {
    const QSignalBlocker quiet(size);
    size->setValue(static_cast<int>(session_.brushSize()));
  };
  view_->onBrushSizeChange = syncSize_;
  view_->onStateChange = [this] { refresh(); };

  const auto button = [&](const QString& title, std::function<void()> action) {
    auto* b = new QPushButton(title, this);
    connect(b, &QPushButton::clicked, this, [this, action] {
      action();
      view_->update();
      refresh();
    });
    settings->addWidget(b, row++, 0, 1, 2);
    return b;
  };
  button(tr("Zoom In"), [this] { session_.zoomBy(1.25, view_->width() / 2.0, view_->height() / 2.0); });
  button(tr("Zoom Out"), [this] { session_.zoomBy(0.8, view_->width() / 2.0, view_->height() / 2.0); });
  button(tr("Fit on Screen"), [this] { session_.zoomToFit(view_->width(), view_->height()); });
  button(tr("Reconstruct"), [this] { session_.reconstructAll(); });
  button(tr("Restore All"), [this] { session_.restoreAll(); });
  button(tr("Thaw All"), [this] { session_.thawAll(); });
  undo_ = button(tr("Undo Stroke"), [this] { session_.undoStroke(); });
  redo_ = button(tr("Redo Stroke"), [this] { session_.redoStroke(); });
  button(tr("Load Mesh…"), [this] { loadMesh(); });
  button(tr("Save Mesh…"), [this] { saveMesh(); });
  auto* mask = new QCheckBox(tr("Show Mask"), this);
  mask->setChecked(true);
  connect(mask, &QCheckBox::toggled, this, [this](bool on) {
    view_->showMask = on;
    view_->update();
  });
  settings->addWidget(mask, row++, 0, 1, 2);
  smart_ = new QCheckBox(tr("Smart Filter"), this);
  smart_->setChecked(source.smartFilterMesh.has_value());
  smart_->setEnabled(!source.isGreyTarget);
  settings->addWidget(smart_, row++, 0, 1, 2);
  settings->setRowStretch(row, 1);

  message_ = new QLabel(this);
  message_->setWordWrap(true);
  message_->setStyleSheet("color: #e0473c");
  message_->setVisible(false);
  if (!error.empty()) {
    message_->setText(QString::fromStdString(error));
    message_->setVisible(true);
  }

  WexoAdjustDialogFooter::Config config;
  config.onOK = [this] { confirm(); };
  config.onCancelOrReset = [this] {
    if (close_) close_();
  };
  footer_ = new WexoAdjustDialogFooterWidget(config, nullptr, this);

  auto* body = new QHBoxLayout;
  body->addLayout(tools);
  body->addWidget(view_, 1);
  body->addLayout(settings);
  auto* outer = new QVBoxLayout(this);
  outer->addLayout(body, 1);
  outer->addWidget(message_);
  outer->addWidget(footer_);
  refresh();
}

void WexoLiquifyDialog::refresh() {
  undo_->setEnabled(session_.canUndo());
  redo_->setEnabled(session_.canRedo());
}

void WexoLiquifyDialog::confirm() {
  std::string error;
  if (commit_ && commit_(session_.meshBase64(), smart_->isChecked(), &error)) {
    if (close_) close_();
    return;
  }
  showMessage(error.empty() ? "The Liquify result could not be applied." : error);
}

void WexoLiquifyDialog::runMeshPanel(bool save, std::function<void(const std::string& path)> chosen) {
  QFileDialog* panel = mesh_panel(window(), save ? tr("Save Mesh") : tr("Load Mesh"), save);
  QPointer<QFileDialog> guard(panel);
  QPointer<WexoLiquifyDialog> self(this);
  WexoPaletteManager::shared().runFilePanel(panel, window(), [guard, self, chosen](int result) {
    if (!guard) return;
    const QStringList files = guard->selectedFiles();
    guard->deleteLater();
    if (self && result == QDialog::Accepted && !files.isEmpty()) chosen(files.front().toStdString());
  });
}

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
    const std::uintmax_t bytes = regular ? std::filesystem::file_size(path, ec) : 0;
    std::string error;
    if (!regular || ec || bytes > photodoc::liquify::kMaxMeshFileBytes) {
      error = "This file is not a Liquify mesh.";
    } else {
      std::ifstream in(path, std::ios::binary);
      const std::vector<std::uint8_t> data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      if (session_.loadMeshFileData(data, &error)) error.clear();
      else if (error.empty()) error = "This file is not a Liquify mesh.";
    }
    showMessage(error);
    view_->update();
    refresh();
  });
}

void WexoLiquifyDialog::saveMesh() {
  runMeshPanel(true, [this](const std::string& path) {
    const std::vector<std::uint8_t> data = session_.meshFileData();
    std::string error;
    const bool saved = platform::write_file_atomically(
        path, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), &error, 0644);
    showMessage(saved ? std::string() : "The mesh could not be saved: " + error);
  });
}

}  // namespace brenlow
