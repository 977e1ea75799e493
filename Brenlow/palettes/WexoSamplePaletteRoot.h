#pragma once

// The Sample palette: a specimen sheet of ordinary controls over a chosen
// background and appearance, to judge how controls read on each. Its state
// lives as long as the view and changes nothing else. The backgrounds are
// flat stand-ins of the window materials; the glass look is not offered.

#include <QWidget>

#include <string_view>
#include <vector>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QSlider;

namespace brenlow {

enum class WexoSampleMaterial { popover, sidebar, hud, underWindow, glass };
enum class WexoSampleTheme { system, light, dark };

struct WexoSampleMaterialRow {
  WexoSampleMaterial material;
  std::string_view label;
  std::string_view caption;
};

// The materials this system can show: all but the glass look.
const std::vector<WexoSampleMaterialRow>& available_sample_materials();

class WexoSamplePaletteRoot : public QWidget {
 public:
  explicit WexoSamplePaletteRoot(QWidget* parent = nullptr);

  WexoSampleMaterial material() const { return material_; }
  WexoSampleTheme theme() const { return theme_; }
  QButtonGroup* material_picker() const { return materials_; }
  QButtonGroup* theme_picker() const { return themes_; }
  QLabel* caption() const { return caption_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void apply_style();

  WexoSampleMaterial material_ = WexoSampleMaterial::popover;
  WexoSampleTheme theme_ = WexoSampleTheme::system;
  double amount_ = 50;
  double number_ = 128;
  QButtonGroup* materials_ = nullptr;
  QButtonGroup* themes_ = nullptr;
  QLabel* caption_ = nullptr;
  QLineEdit* value_field_ = nullptr;
  QLabel* amount_label_ = nullptr;
};

}  // namespace brenlow
