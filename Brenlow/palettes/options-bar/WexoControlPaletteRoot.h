#pragma once

// The Control Palette's content, bound to the palette manager's active
// document window: the options bar while the window shows a raster document,
// the vector strip otherwise, and the strip disabled as a whole with no
// document window. Main thread only.

#include <QWidget>

#include <cstdint>
#include <memory>

#include "Brenlow/palettes/WexoDeferredRefresh.h"

class QStackedLayout;

namespace brenlow {

class SVGToolVM;
class WexoControlPaletteView;
class WexoWindowSession;
class WexoOptionsBarView;
class WexoPaletteManager;

class WexoControlPaletteRoot : public QWidget {
 public:
  explicit WexoControlPaletteRoot(WexoPaletteManager& manager, QWidget* parent = nullptr);
  ~WexoControlPaletteRoot() override;

  WexoOptionsBarView* optionsBar() const { return bar_; }
  WexoControlPaletteView* vectorFace() const { return vector_face_; }
  // True while the options bar is the face shown.
  bool showsOptionsBar() const;
  // Follows the active document and its tool model now.
  void update_face();

 private:
  void update_soon();
  void watch_tool_model(const std::shared_ptr<WexoWindowSession>& doc);

  WexoPaletteManager& manager_;
  QStackedLayout* stack_ = nullptr;
  WexoOptionsBarView* bar_ = nullptr;
  WexoControlPaletteView* vector_face_ = nullptr;
  std::uint64_t manager_observer_ = 0;
  std::weak_ptr<WexoWindowSession> watched_doc_;
  std::uint64_t tool_observer_ = 0;
  WexoDeferredRefresh update_soon_{[this] { update_face(); }};
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace brenlow
