#pragma once

// The Navigator palette: a picture of the active document's page with the
// part the canvas shows in red, and a row of zoom controls (zoom out, a
// logarithmic slider, zoom in, a percentage field). A press or drag in the
// picture centres or pans the canvas. The picture is drawn again after
// edits (debounced and throttled by the cost of the last render), at once
// when the canvas size changes or the palette is shown. Without an active
// document a placeholder says so. Main thread only.

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Brenlow/models/palettes/WexoNavigatorDrag.h"
#include "Brenlow/models/palettes/WexoNavigatorGeometry.h"
#include "Brenlow/models/palettes/WexoNavigatorThumbnail.h"
#include "Brenlow/palettes/WexoDeferredRefresh.h"
#include "platform/serial_queue.h"

class QLineEdit;
class QSlider;
class QToolButton;

namespace brenlow {

class SVGBottomPanelVM;
class WexoDocManager;
class WexoPaletteManager;

// The picture area with its press-and-drag layer.
class WexoNavigatorArea : public QWidget {
 public:
  WexoNavigatorArea(std::weak_ptr<WexoDocManager> doc, const WexoNavigatorThumbnail& thumb, QWidget* parent = nullptr);

  // From the live camera, else from the bottom panel.
  std::optional<WexoNavigatorGeometry> geometry() const;
  const WexoNavigatorDrag& drag() const { return drag_; }
  // A new page picture: the next paint draws the area afresh.
  void picture_changed();
  // How many times the area was drawn into its cached frame; a repaint with
  // nothing changed only copies that frame.
  int drawn_frames() const { return drawn_frames_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void update_cursor();
  void draw_frame(QPainter& p, const std::optional<WexoNavigatorGeometry>& g) const;

  std::weak_ptr<WexoDocManager> doc_;
  const WexoNavigatorThumbnail& thumb_;
  WexoNavigatorDrag drag_;
  // The area as last drawn, and what it was drawn from.
  QImage frame_;
  std::vector<double> frame_key_;
  int picture_serial_ = 0;
  int drawn_frames_ = 0;
};

class WexoNavigatorPaletteView : public QWidget {
 public:
  WexoNavigatorPaletteView(WexoPaletteManager& manager, std::shared_ptr<WexoDocManager> doc, QWidget* parent = nullptr);
  ~WexoNavigatorPaletteView() override;

  WexoNavigatorArea* area() const { return area_; }
  QSlider* slider() const { return slider_; }
  QLineEdit* zoomField() const { return field_; }
  QToolButton* zoomOutButton() const { return zoom_out_; }
  QToolButton* zoomInButton() const { return zoom_in_; }
  const WexoNavigatorThumbnail& thumbnail() const { return thumb_; }
  WexoNavigatorThumbnail& thumbnail() { return thumb_; }

  // Clamped to 6 … 1600 %; a percentage that is not finite is ignored.
  void applyZoom(double percent);
  // The field's Return.
  void commitZoomText();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  WexoNavigatorThumbnail::Window window_facts() const;
  void panel_changed();
  void store_scroll();
  void show_zoom_in_slider(double percent);

  WexoPaletteManager& manager_;
  std::weak_ptr<WexoDocManager> doc_;
  std::shared_ptr<SVGBottomPanelVM> bottom_;
  // Vector pictures are rasterised here, off the main thread.
  std::shared_ptr<platform::SerialQueue> render_queue_ = std::make_shared<platform::SerialQueue>("org.korvi.navigator");
  WexoNavigatorThumbnail thumb_;
  WexoNavigatorArea* area_ = nullptr;
  QToolButton* zoom_out_ = nullptr;
  QToolButton* zoom_in_ = nullptr;
  QSlider* slider_ = nullptr;
  QLineEdit* field_ = nullptr;
  std::optional<double> slider_override_;
  // What the bottom panel showed at the last look, to tell which value moved.
  long long seen_undo_ = 0;
  long long seen_nonce_ = 0;
  double seen_width_ = 0, seen_height_ = 0;
  float seen_zoom_ = 100;
  std::uint64_t bottom_observer_ = 0;
  WexoDeferredRefresh after_change_{[this] { panel_changed(); }};
};

// What the palette system hosts: the view for the active document, built
// anew when that changes, or the "No open document." placeholder.
class WexoNavigatorPaletteRoot : public QWidget {
 public:
  explicit WexoNavigatorPaletteRoot(WexoPaletteManager& manager, QWidget* parent = nullptr);
  ~WexoNavigatorPaletteRoot() override;

  WexoNavigatorPaletteView* view() const { return view_; }

 private:
  void rebuild();

  WexoPaletteManager& manager_;
  std::weak_ptr<WexoDocManager> shown_;
  bool shown_any_ = false;
  QWidget* content_ = nullptr;
  WexoNavigatorPaletteView* view_ = nullptr;
  std::uint64_t manager_observer_ = 0;
  WexoDeferredRefresh refresh_soon_{[this] { rebuild(); }};
};

}  // namespace brenlow
