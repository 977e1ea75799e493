#pragma once

// The options bar's row for the Type tools: family and style, the size with
// its presets, the text colour swatch and the three alignments, which edit
// the text being typed on the active raster window's canvas or the selected
// type layer's, and the "Character…" button. Everything but that button is
// disabled, at half opacity, while there is no such text. The row reads the
// text again when it appears, when the shared text selection tick rises and
// after its own colour and alignment sends. Main thread only.

#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>

#include "Brenlow/models/controls/WexoOptionsTypeRowState.h"

class QAbstractButton;
class QGraphicsOpacityEffect;
class QPushButton;

namespace brenlow {

class WexoFontFamilyPicker;
class WexoFontStylePopUp;
class WexoNumberBoxWidget;
class WexoPaletteManager;

class WexoOptionsTypeRowView : public QWidget {
 public:
  WexoOptionsTypeRowView(WexoPaletteManager& manager, QWidget* parent = nullptr);
  ~WexoOptionsTypeRowView() override;

  WexoOptionsTypeRowState& state() { return *state_; }
  // Reads the edited text's attributes and shows them.
  void sync();
  // The colour picker's commit.
  void applyColor(const std::string& hex);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void build();
  void show_state();
  void pick_color();
  std::vector<std::string> collection() const;

  WexoPaletteManager& manager_;
  std::unique_ptr<WexoTypeTextTarget> target_;
  std::unique_ptr<WexoOptionsTypeRowState> state_;
  QWidget* targets_ = nullptr;
  QGraphicsOpacityEffect* dim_ = nullptr;
  WexoFontFamilyPicker* family_ = nullptr;
  WexoFontStylePopUp* style_ = nullptr;
  WexoNumberBoxWidget* size_ = nullptr;
  QAbstractButton* swatch_ = nullptr;
  std::array<QAbstractButton*, 3> aligns_{};
  QPushButton* character_ = nullptr;
  bool appeared_ = false;
  std::uint64_t tick_observer_ = 0;
  long long last_tick_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace brenlow
