#pragma once

// The two grids of small tiles the Pattern palette embeds (the Hatch palette
// embeds the presets' grid too): the user's own patterns and the 49 built-in
// presets in their four sections, four 46 × 34 cells a row. They keep no
// state of their own: the presets' grid redraws from what its owner sets,
// the user patterns' grid from the store.

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/palettes/patterns/WexoPatternSwatch.h"

class QGridLayout;
class QVBoxLayout;

namespace brenlow {

class WexoUserPatternStore;
class WexoPatternCell;
namespace WexoPatternFills {
struct Preset;
}

class WexoPatternFillsGrid : public QWidget {
 public:
  using Pick = std::function<void(const WexoPatternFills::Preset& preset)>;
  explicit WexoPatternFillsGrid(Pick on_pick, QWidget* parent = nullptr);

  // The marked cell is the one whose "pf:" key equals `selected`.
  void setLook(const std::string& selected, const QColor& color, const QColor& paper);
  // The cell of a preset, for tests and the accessibility tree.
  QWidget* cell(const std::string& preset_id) const;

 private:
  std::vector<std::pair<std::string, WexoPatternCell*>> cells_;
};

class WexoUserPatternsGrid : public QWidget {
 public:
  WexoUserPatternsGrid(WexoUserPatternStore& store, QWidget* parent = nullptr);
  ~WexoUserPatternsGrid() override;

  // "fill" or "stroke".
  void setTarget(std::string target) { target_ = std::move(target); }
  std::size_t cellCount() const { return cell_count_; }

 private:
  void rebuild();

  WexoUserPatternStore& store_;
  std::string target_ = "fill";
  QVBoxLayout* column_ = nullptr;
  QWidget* body_ = nullptr;
  std::size_t cell_count_ = 0;
  std::uint64_t observer_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// One 46 × 34 cell with its rounded outline: a swatch or a picture face.
class WexoPatternCell : public QWidget {
 public:
  explicit WexoPatternCell(QWidget* parent = nullptr);
  std::function<void()> on_click;
  void setSwatch(const WexoPatternSwatchLook& look);
  void setPicture(const QImage& image);
  void setMarked(bool marked);
  bool marked() const { return marked_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool has_swatch_ = false;
  WexoPatternSwatchLook look_;
  QImage picture_;
  bool marked_ = false;
};

// Lays cells out four a row, 6 points apart, from the leading edge.
QGridLayout* patternCellGrid(QWidget* parent);

}  // namespace brenlow
