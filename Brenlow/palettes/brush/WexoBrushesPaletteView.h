#pragma once

// The Brushes palette's content: the vector face (art brushes of the
// shared store, the active brush's settings, the "+" footer) beside a
// vector window or no window, the raster face (presets, groups, sliders,
// libraries) beside a raster window. It follows the palette manager's
// active document. Main thread only.

#include <QWidget>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/brushes/WexoBrushesStore.h"
#include "Brenlow/models/brushes/brush_palette_faces.h"
#include "Brenlow/palettes/WexoDeferredRefresh.h"

class QLabel;
class QScrollArea;
class QSlider;
class QStackedLayout;
class QVBoxLayout;
class QWidget;

namespace brenlow {

class WexoBrushesStore;
class WexoDivuzBrushesFace;
class WexoPaletteManager;

// The vector face.
class WexoBrushesPaletteFace : public QWidget {
 public:
  explicit WexoBrushesPaletteFace(WexoBrushesStore& store, QWidget* parent = nullptr);
  ~WexoBrushesPaletteFace() override;

  void refresh();
  void newBrushFromCurrentSettings();
  void removeBrushFromSelection();
  bool scatterOpen() const { return scatter_open_; }
  void setScatterOpen(bool open);

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  struct SliderRow {
    QSlider* slider = nullptr;
    QLabel* value = nullptr;
    double minimum = 0;
    double maximum = 1;
  };
  void rebuild_grid();
  void rebuild_settings();
  void update_setting_values();
  void add_slider(QVBoxLayout* column, const std::string& label, double minimum, double maximum,
                  void (*write)(WexoBrushDef&, double), double current);
  void add_choice(QVBoxLayout* column, const std::string& label, const std::vector<std::pair<std::string, std::string>>& options,
                  void (*write)(WexoBrushDef&, const std::string&), const std::string& current);
  void fill_options_menu(class QMenu& menu);

  WexoBrushesStore& store_;
  std::uint64_t observer_ = 0;
  QWidget* grid_ = nullptr;
  QWidget* settings_ = nullptr;
  QLabel* footer_ = nullptr;
  bool scatter_open_ = false;
  // What the settings were built for: rebuilt only when it changes, so a
  // slider being dragged survives the store's redraws.
  std::optional<std::string> built_for_;
  std::vector<std::string> built_rows_;
  bool built_open_ = false;
  std::map<std::string, SliderRow> sliders_;
  WexoDeferredRefresh refresh_soon_{[this] { refresh(); }};
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class WexoBrushesPaletteView : public QWidget {
 public:
  explicit WexoBrushesPaletteView(WexoPaletteManager& manager, QWidget* parent = nullptr);
  ~WexoBrushesPaletteView() override;

  WexoBrushesFace face() const { return face_; }
  WexoBrushesPaletteFace* vectorFace() const { return vector_; }
  WexoDivuzBrushesFace* rasterFace() const { return raster_; }
  void refresh();

  // Points the shared vector brushes store at the manager's active window.
  static void bindStore(WexoPaletteManager& manager);
  // The window as the store sees it; none without a controller.
  static std::optional<WexoBrushesDocument> brushesDocument(const std::shared_ptr<class WexoWindowSession>& doc);

 private:
  WexoPaletteManager& manager_;
  QStackedLayout* stack_ = nullptr;
  WexoBrushesPaletteFace* vector_ = nullptr;
  WexoDivuzBrushesFace* raster_ = nullptr;
  WexoBrushesFace face_ = WexoBrushesFace::vector;
  std::weak_ptr<class WexoWindowSession> shown_doc_;
  bool shown_once_ = false;
  std::uint64_t observer_ = 0;
  WexoDeferredRefresh refresh_soon_{[this] { refresh(); }};
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace brenlow
