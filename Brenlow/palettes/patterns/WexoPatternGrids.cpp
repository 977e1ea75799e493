/*
 * Draws small pattern tiles and arranges them in two grids, one for built-in presets and one for
 * the user's saved patterns. Both grids fill four-column layouts with cells that paint either a
 * swatch or a picture and report clicks through a callback. The preset grid builds its cells once
 * and only restyles them in setLook. The user grid throws its cells away and builds them again
 * whenever the store reports a change, and it hands clicks and deletions straight back to the
 * store. The store is held by reference and must outlive the grid.
 */
#include "Brenlow/palettes/patterns/WexoPatternGrids.h"

#include <QContextMenuEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "Brenlow/models/patterns/WexoPatternFills.h"
#include "Brenlow/models/patterns/WexoUserPatternStore.h"
#include "platform/main_queue.h"

namespace brenlow {

namespace {

constexpr int kCellW = 46, kCellH = 34;

QLabel* heading(const QString& text, int points, bool secondary, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setPointSizeF(points);
  font.setWeight(QFont::DemiBold);
  label->setFont(font);
  if (secondary) label->setForegroundRole(QPalette::PlaceholderText);
  return label;
}

// The first QImage only wraps the caller's bytes, at four bytes a pixel with no row padding. The
// copy owns its pixels, so the result stays valid after `image` is gone.
QImage imageOf(const WexoPatternImage& image) {
  QImage out(image.rgba.data(), image.width, image.height, image.width * 4, QImage::Format_RGBA8888);
  return out.copy();
}

}  // namespace

QGridLayout* patternCellGrid(QWidget* parent) {
  auto* grid = new QGridLayout(parent);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(6);
  grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return grid;
}

WexoPatternCell::WexoPatternCell(QWidget* parent) : QWidget(parent) {
  setFixedSize(kCellW, kCellH);
  setCursor(Qt::PointingHandCursor);
}

void WexoPatternCell::setSwatch(const WexoPatternSwatchLook& look) {
  look_ = look;
  has_swatch_ = true;
  update();
}

// The face set last wins: clearing the flag makes paintEvent choose the picture, and a null image
// falls through to the grid mark.
void WexoPatternCell::setPicture(const QImage& image) {
  picture_ = image;
  has_swatch_ = false;
  update();
}

void WexoPatternCell::setMarked(bool marked) {
  if (marked_ == marked) return;
  marked_ = marked;
  update();
}

void WexoPatternCell::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath clip;
  // The half-pixel inset centres a one-pixel outline on whole pixels: a cell 46 wide gets a path
  // from 0.5 to 45.5.
  clip.addRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), 3, 3);
  p.save();
  p.setClipPath(clip);
  if (has_swatch_) {
    WexoPatternSwatch::paint(p, width(), height(), look_);
  } else if (!picture_.isNull()) {
    p.drawImage(QRectF(2, 2, width() - 4, height() - 4), picture_);
  } else {
    // No thumbnail: a small grid mark stands for the pattern.
    p.setPen(QPen(palette().color(QPalette::PlaceholderText), 1));
    const QRectF mark(width() / 2.0 - 7, height() / 2.0 - 7, 14, 14);
    p.drawRect(mark);
    p.drawLine(QPointF(mark.center().x(), mark.top()), QPointF(mark.center().x(), mark.bottom()));
    p.drawLine(QPointF(mark.left(), mark.center().y()), QPointF(mark.right(), mark.center().y()));
  }
  // The clip has to go before the outline is drawn, since the same path is its centre line and the
  // outer half of the stroke would be cut off.
  p.restore();
  const QColor outline = marked_ ? palette().color(QPalette::Highlight) : palette().color(QPalette::Mid);
  p.setPen(QPen(outline, marked_ ? 2 : 1));
  p.setBrush(Qt::NoBrush);
  p.drawPath(clip);
}

void WexoPatternCell::mouseReleaseEvent(QMouseEvent* event) {
  // Acts on release and only with the pointer still inside, so a press can be abandoned by
  // dragging off the cell.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && on_click) on_click();
}

// ---- Built-in presets ----

WexoPatternFillsGrid::WexoPatternFillsGrid(Pick on_pick, QWidget* parent) : QWidget(parent) {
  setObjectName("WexoPatternFillsGrid");
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  for (WexoPatternFills::Group group : WexoPatternFills::kAllGroups) {
    column->addWidget(heading(QString::fromStdString(WexoPatternFills::title(group)), 10, true, this));
    auto* body = new QWidget(this);
    QGridLayout* grid = patternCellGrid(body);
    int index = 0;
    for (const WexoPatternFills::Preset* preset : WexoPatternFills::presets(group)) {
      auto* cell = new WexoPatternCell(body);
      cell->setObjectName(QString::fromStdString("WexoPatternFillCell_" + preset->id));
      cell->setToolTip(QString::fromStdString(preset->label));
      cell->setAccessibleName(QString::fromStdString(preset->label));
      // Each cell keeps its own copy of the callback but only a pointer to the preset, so the
      // preset objects must outlive the grid.
      cell->on_click = [on_pick, preset] {
        if (on_pick) on_pick(*preset);
      };
      // Fills row by row: index 5 lands in row 1, column 1, counting from zero.
      grid->addWidget(cell, index / 4, index % 4);
      ++index;
      cells_.emplace_back(preset->id, cell);
    }
    column->addWidget(body);
  }
  setLook("", Qt::black, Qt::white);
}

void WexoPatternFillsGrid::setLook(const std::string& selected, const QColor& color, const QColor& paper) {
  for (auto& [id, cell] : cells_) {
    WexoPatternSwatchLook look;
    // `selected` is compared with the prefixed key, not the bare id: preset "x" is marked by
    // "pf:x". A key from another family, such as a classic tile's kind, marks nothing here.
    look.type = "pf:" + id;
    look.tile = 9;
    look.color = color;
    look.background = Qt::transparent;
    look.paper = paper;
    cell->setSwatch(look);
    cell->setMarked(look.type == selected);
  }
}

QWidget* WexoPatternFillsGrid::cell(const std::string& preset_id) const {
  for (const auto& [id, cell] : cells_)
    if (id == preset_id) return cell;
  return nullptr;
}

// ---- User patterns ----

WexoUserPatternsGrid::WexoUserPatternsGrid(WexoUserPatternStore& store, QWidget* parent)
    : QWidget(parent), store_(store) {
  setObjectName("WexoUserPatternsGrid");
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(6);
  std::weak_ptr<bool> alive = alive_;
  // The store tells before it changes: rebuild on the next turn.
  observer_ = store_.add_observer([this, alive] {
    // The posted call can run after the grid is destroyed. The weak pointer expires together with
    // alive_, so it is checked before `this` is touched.
    platform::main_queue_post([this, alive] {
      if (alive.lock()) rebuild();
    });
  });
  rebuild();
}

WexoUserPatternsGrid::~WexoUserPatternsGrid() {
  *alive_ = false;
  store_.remove_observer(observer_);
}

void WexoUserPatternsGrid::rebuild() {
  // Deleting the body takes the heading and all cells with it and also removes it from column_.
  // The pointer and count are reset at once because an empty store returns early below.
  delete body_;
  body_ = nullptr;
  cell_count_ = 0;
  const std::vector<WexoUserPattern>& patterns = store_.patterns();
  setVisible(!patterns.empty());
  if (patterns.empty()) return;
  body_ = new QWidget(this);
  auto* column = new QVBoxLayout(body_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  column->addWidget(heading(tr("User Patterns"), 11, false, body_));
  auto* cells = new QWidget(body_);
  QGridLayout* grid = patternCellGrid(cells);
  int index = 0;
  for (const WexoUserPattern& pattern : patterns) {
    auto* cell = new WexoPatternCell(cells);
    cell->setObjectName(QString::fromStdString("WexoUserPatternCell_" + pattern.id));
    cell->setToolTip(QString::fromStdString(pattern.name));
    if (std::shared_ptr<const WexoPatternImage> thumb = store_.thumbnail(pattern)) cell->setPicture(imageOf(*thumb));
    // The pattern is copied, so the cell does not depend on the store's list staying as it is.
    // target_ is read at click time, which is why setTarget needs no rebuild.
    cell->on_click = [this, pattern] { store_.apply(pattern, target_); };
    cell->setContextMenuPolicy(Qt::CustomContextMenu);
    const std::string id = pattern.id;
    connect(cell, &QWidget::customContextMenuRequested, cell, [this, cell, id](const QPoint& at) {
      QMenu menu;
      QAction* remove = menu.addAction(tr("Delete Pattern"));
      // exec returns null when the menu is dismissed, which never equals `remove`, so only the
      // chosen entry deletes.
      if (menu.exec(cell->mapToGlobal(at)) == remove) store_.remove(id);
    });
    grid->addWidget(cell, index / 4, index % 4);
    ++index;
  }
  cell_count_ = patterns.size();
  column->addWidget(cells);
  column_->addWidget(body_);
}

}  // namespace brenlow
