#pragma once

// The Control Palette's vector strip: reference point, X and Y, W and H with
// their lock, scale and rotation, the align buttons, then paint, stroke
// weight, opacity, dash, Scale Strokes, caps and joins. It shows a
// `WexoControlPaletteState` made afresh for each document window it is bound
// to, so a change of window starts from the defaults. Main thread only.

#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "Brenlow/models/controls/WexoControlPaletteState.h"
#include "Brenlow/palettes/WexoDeferredRefresh.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QString;
class QToolButton;

namespace brenlow {

class WexoWindowSession;
class WexoNumberBoxWidget;
class WexoPaletteFieldWidget;
class WexoPaletteManager;
class WexoControlTextRow;
class WexoStepperComboFieldWidget;
class WexoStrokeIconToggle;
class WexoTransformReferencePicker;

class WexoControlPaletteView : public QWidget {
 public:
  explicit WexoControlPaletteView(WexoPaletteManager& manager, QWidget* parent = nullptr);
  ~WexoControlPaletteView() override;

  // A different window (or none) gets a fresh state over its models.
  void bind(const std::shared_ptr<WexoWindowSession>& doc);
  WexoControlPaletteState& state() { return *state_; }
  // The strip's rows; disabled with nothing selected and no text edited.
  QWidget* content() const { return content_; }
  // Shown instead of the shape rows while a text is selected or edited.
  WexoControlTextRow* textRow() const { return text_row_; }

  // Now rather than on the next turn.
  void refresh();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void build(WexoPaletteManager& manager);
  QWidget* build_transform_row();
  QWidget* build_appearance_row();
  // Fill, Stroke and Swap; the shape rows and the text face each have one.
  QWidget* build_paint_group(QWidget* parent, const QString& prefix);
  void make_state(const std::shared_ptr<WexoWindowSession>& doc);
  void measure_rows();
  void refresh_soon() { refresh_soon_.request(); }

  WexoPaletteManager* manager_;
  std::unique_ptr<WexoControlPaletteState> state_;
  std::weak_ptr<WexoWindowSession> doc_;
  bool bound_ = false;
  std::uint64_t state_observer_ = 0;
  std::uint64_t text_observer_ = 0;
  QWidget* content_ = nullptr;
  std::vector<QWidget*> shape_rows_;
  QWidget* geometry_row_ = nullptr;
  QWidget* appearance_row_ = nullptr;
  WexoControlTextRow* text_row_ = nullptr;
  WexoTransformReferencePicker* reference_ = nullptr;
  std::vector<WexoPaletteFieldWidget*> position_fields_;
  WexoNumberBoxWidget* scale_ = nullptr;
  WexoNumberBoxWidget* rotation_ = nullptr;
  QToolButton* lock_ = nullptr;
  std::vector<QToolButton*> swatches_;
  WexoStepperComboFieldWidget* weight_ = nullptr;
  QWidget* weight_line_ = nullptr;
  WexoNumberBoxWidget* opacity_ = nullptr;
  QComboBox* dash_ = nullptr;
  QCheckBox* scale_strokes_ = nullptr;
  std::vector<QWidget*> full_only_;
  std::array<WexoStrokeIconToggle*, 3> caps_{};
  std::array<WexoStrokeIconToggle*, 3> joins_{};
  bool filling_ = false;
  bool tab_filter_ = false;
  WexoDeferredRefresh refresh_soon_{[this] { refresh(); }};
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace brenlow
