/*
 * Draws the scope of the kind chosen in the shared `WexoScopesVM`, with a header box to change it.
 * A pick goes to the model, whose change notice leads through the host to `rebuild()`, which syncs
 * the box and repaints the graph. `paintEvent()` pulls all its data from the model: a vectorscope
 * shows its image or bare guides, and the other kinds show the cached rendering or, without one, a
 * grid drawn here with the scope image over it.
 */
#include "Brenlow/palettes/WexoScopesPaletteView.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "Brenlow/doc-manager/WexoScopesVM.h"
#include "Brenlow/views/WexoScopeSkiaRenderer.h"
#include "Brenlow/views/panel_appearance.h"

namespace brenlow {

namespace {

const QColor kGrid = QColor::fromRgbF(0.79f, 0.62f, 0.11f);
const QColor kLabel = QColor::fromRgbF(0.85f, 0.66f, 0.12f);

// Expects tightly packed rows of width * 4 bytes, premultiplied RGBA. Copying row by row through
// `scanLine` follows the target's own stride, and the result owns its pixels.
QImage image_of(const ScopeImage& image) {
  QImage out(static_cast<int>(image.width), static_cast<int>(image.height), QImage::Format_RGBA8888_Premultiplied);
  for (int y = 0; y < out.height(); ++y)
    std::copy_n(image.rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) * 4,
                static_cast<std::size_t>(image.width) * 4, out.scanLine(y));
  return out;
}

QColor with_opacity(QColor colour, double opacity) {
  colour.setAlphaF(static_cast<float>(opacity));
  return colour;
}

}  // namespace

WexoScopeGraphView::WexoScopeGraphView(QWidget* parent) : QWidget(parent) {
  setAccessibleName("Scopes");
  setObjectName("wexo.scopes.graph");
  setMinimumSize(340, 200);
}

WexoScopeGraphView::~WexoScopeGraphView() = default;

// Rounding the size means that changes below a pixel do not force a new rendering: "Parade",
// 340.4, 200 and 7 give "Parade|340x200|7".
std::string WexoScopeGraphView::waveformKey(const std::string& kind, double width, double height,
                                            std::uint64_t generation) {
  return kind + "|" + std::to_string(std::lround(width)) + "x" + std::to_string(std::lround(height)) + "|" +
         std::to_string(generation);
}

void WexoScopeGraphView::updateWaveform(double W, double H) {
  WexoScopesVM& vm = WexoScopesVM::shared();
  // Nothing can be rendered here, so the cache is emptied; a stale waveform would otherwise be
  // painted in place of the fallback grid.
  if (vm.kind() == WexoScopeKind::vectorscope || W <= 8 || H <= 8 || vm.rgba().empty() || vm.srcW() <= 0 ||
      vm.srcH() <= 0) {
    wave_.reset();
    waveKey_.clear();
    return;
  }
  const std::string key = waveformKey(std::string(scopeKindTitle(vm.kind())), W, H, vm.scopeContentGen());
  // The test of `wave_` matters when a rendering came back null: the key already matches then, but
  // the next paint tries again.
  if (key == waveKey_ && wave_) return;
  waveKey_ = key;
  wave_ = WexoScopeSkiaRenderer::waveformWithRGBA(vm.rgba(), vm.srcW(), vm.srcH(), vm.kind() == WexoScopeKind::parade,
                                                  W, H, widget_backing_scale(*this));
}

void WexoScopeGraphView::paintEvent(QPaintEvent*) {
  WexoScopesVM& vm = WexoScopesVM::shared();
  const double W = width(), H = height();
  updateWaveform(W, H);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Leaves 40 on the left for labels, 8 on the right, 6 above and 16 below for ticks: a 340 by 200
  // widget gets a plot of 292 by 178. The floor of 10 keeps the rectangle valid at tiny sizes.
  const QRectF plot(40, 6, std::max(W - 48, 10.0), std::max(H - 22, 10.0));
  const std::shared_ptr<const ScopeImage> image = vm.scopeImage();
  if (vm.kind() == WexoScopeKind::vectorscope) {
    // The largest square that fits, centred across the widget: at 340 by 200 the side is min(178,
    // 324) = 178 and the left edge is 81.
    const double side = std::min(plot.height(), W - 16);
    const QRectF square((W - side) / 2, plot.center().y() - side / 2, side, side);
    if (image) {
      p.drawImage(square, image_of(*image));
      return;
    }
    // Guides for when there is no image yet; the outermost circle touches the square and is drawn
    // stronger.
    for (double f : {0.35, 0.7, 1.0}) {
      p.setPen(QPen(with_opacity(kGrid, f == 1.0 ? 0.55 : 0.3), 1));
      const double r = side / 2 * f;
      p.drawEllipse(square.center(), r, r);
    }
    p.setPen(QPen(with_opacity(kGrid, 0.3), 1));
    p.drawLine(QPointF(square.left(), square.center().y()), QPointF(square.right(), square.center().y()));
    p.drawLine(QPointF(square.center().x(), square.top()), QPointF(square.center().x(), square.bottom()));
    return;
  }
  // The rendering spans the whole widget, not just `plot`, so the grid and labels below are
  // skipped.
  if (wave_) {
    present_panel_surface(p, *wave_, QRectF(0, 0, W, H));
    return;
  }
  // Maps level 0 to the bottom and 1023 to the top. With a plot from y = 6 to 184, level 512 lands
  // at 184 - 512 / 1023 * 178, about 94.9.
  auto level_y = [&](double l) { return plot.bottom() - l / 1023 * plot.height(); };
  static const int levels[] = {1023, 896, 768, 640, 512, 384, 256, 128, 0};
  p.setPen(QPen(with_opacity(kGrid, 0.5), 1));
  for (int l : levels) p.drawLine(QPointF(plot.left(), level_y(l)), QPointF(plot.right(), level_y(l)));
  p.setPen(QPen(with_opacity(kGrid, 0.55), 1));
  for (int l = 32; l <= 992; l += 32) {
    // Multiples of 128 already have a full line, so short ticks mark just the steps between them.
    if (l % 128) p.drawLine(QPointF(plot.left() - 8, level_y(l)), QPointF(plot.left() - 2, level_y(l)));
  }
  for (int i = 0; i <= 40; ++i) {
    const double x = plot.left() + plot.width() * i / 40;
    // Of the 41 ticks, the one at the middle is twice as long.
    p.drawLine(QPointF(x, plot.bottom() + 2), QPointF(x, plot.bottom() + 2 + (i == 20 ? 8 : 4)));
  }
  if (vm.kind() == WexoScopeKind::parade) {
    p.setPen(QPen(with_opacity(kGrid, 0.25), 1));
    // Separates the three side-by-side sections of the parade.
    for (double f : {1.0 / 3, 2.0 / 3})
      p.drawLine(QPointF(plot.left() + plot.width() * f, plot.top()), QPointF(plot.left() + plot.width() * f, plot.bottom()));
  }
  QFont font = p.font();
  font.setPointSizeF(10);
  p.setFont(font);
  p.setPen(kLabel);
  for (int l : levels)
    p.drawText(QRectF(0, level_y(l) - 8, plot.left() - 6, 16), Qt::AlignRight | Qt::AlignVCenter, QString::number(l));
  if (image) {
    // Screen blending only lightens, so black areas of the image leave the grid visible beneath
    // the trace.
    p.setCompositionMode(QPainter::CompositionMode_Screen);
    p.drawImage(plot, image_of(*image));
  }
}

WexoScopesPaletteView::WexoScopesPaletteView(WexoPaletteManager& manager, QWidget* parent)
    : WexoRasterPaletteHost(manager, [](WexoWindowSession*) { return sharedModel(WexoScopesVM::shared()); }, parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* header = new QWidget(this);
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(6, 4, 6, 4);
  kind_ = new QComboBox(header);
  kind_->setObjectName("wexo.scopes.kind");
  kind_->setFixedWidth(130);
  for (WexoScopeKind kind : kScopeKinds) kind_->addItem(QString::fromUtf8(scopeKindTitle(kind).data(), static_cast<int>(scopeKindTitle(kind).size())));
  // `activated` fires for a user's pick but not for `setCurrentIndex`, so the sync in `rebuild()`
  // does not call back into the model.
  QObject::connect(kind_, &QComboBox::activated, this, [](int index) {
    if (index >= 0 && index < 3) WexoScopesVM::shared().setKind(kScopeKinds[index]);
  });
  row->addWidget(kind_);
  row->addStretch(1);
  column->addWidget(header);
  graph_ = new WexoScopeGraphView(this);
  column->addWidget(graph_, 1);
}

void WexoScopesPaletteView::rebuild() {
  WexoScopesVM& vm = WexoScopesVM::shared();
  // The enum value serves as the row index, so `kScopeKinds` must list the kinds in enum order.
  kind_->setCurrentIndex(static_cast<int>(vm.kind()));
  graph_->update();
}

}  // namespace brenlow
