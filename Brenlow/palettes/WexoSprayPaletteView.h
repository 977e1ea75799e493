#pragma once

// The Spray palette: the vector Spray tool's settings bound to the one
// process-wide store, with a seed-stable preview of the scatter. Size,
// density and dot size always show; the other options sit in "Spray
// Options", opened when the palette comes on screen with options that
// differ from the plain spray. In front of a raster window a note says the
// vector spray does not paint pixels and offers Place and the Pen; the
// settings are then dimmed and disabled. A brush size set elsewhere (the
// tool panel, the engine) moves the Size slider. Main thread only.

#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/palettes/WexoDeferredRefresh.h"
#include "platform/notification_center.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QToolButton;

namespace brenlow {

class SVGToolVM;
class WexoWindowSession;
class WexoPaletteManager;
class WexoSprayStore;

// The scatter of the store's settings in a rounded frame.
class WexoSprayPreview : public QWidget {
 public:
  static constexpr int kHeight = 54;
  explicit WexoSprayPreview(const WexoSprayStore& store, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const WexoSprayStore& store_;
};

class WexoSprayPaletteView : public QWidget {
 public:
  static constexpr int kWidth = 214;
  static constexpr int kLabelWidth = 62;
  static constexpr int kValueWidth = 38;

  WexoSprayPaletteView(WexoPaletteManager& manager, WexoSprayStore& store, QWidget* parent = nullptr);
  ~WexoSprayPaletteView() override;

  bool rasterFront() const { return raster_front_; }
  bool optionsOpen() const { return options_open_; }
  QWidget* rasterNote() const { return note_; }
  QWidget* settings() const { return settings_; }
  WexoSprayPreview* preview() const { return preview_; }
  // The row of a label ("Size", "Rotate", "Seed"…), or null.
  QWidget* row(const std::string& label) const;
  QSlider* slider(const std::string& label) const;
  QComboBox* menu(const std::string& label) const;
  // The value column of a slider row, or the seed's text.
  QLabel* valueLabel(const std::string& label) const;
  QPushButton* button(const std::string& title) const;
  void setOptionsOpen(bool open);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  struct SliderRow;
  struct MenuRow;
  void build();
  void follow_front_window();
  void refresh();
  void fit_height();

  WexoPaletteManager& manager_;
  WexoSprayStore& store_;
  bool raster_front_ = false;
  bool options_open_ = false;
  std::weak_ptr<WexoWindowSession> doc_;
  std::shared_ptr<SVGToolVM> tool_vm_;
  std::uint64_t tool_observer_ = 0;
  std::uint64_t store_observer_ = 0;
  std::uint64_t manager_observer_ = 0;
  platform::ObserverToken defaults_token_;
  QWidget* note_ = nullptr;
  QWidget* settings_ = nullptr;
  QWidget* options_ = nullptr;
  QToolButton* disclosure_ = nullptr;
  WexoSprayPreview* preview_ = nullptr;
  std::vector<std::unique_ptr<SliderRow>> sliders_;
  std::vector<std::unique_ptr<MenuRow>> menus_;
  QLabel* seed_ = nullptr;
  std::vector<QPushButton*> buttons_;
  std::vector<std::pair<std::string, QWidget*>> rows_;
  WexoDeferredRefresh refresh_soon_{[this] { refresh(); }};
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace brenlow
