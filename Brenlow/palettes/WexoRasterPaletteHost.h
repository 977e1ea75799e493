#pragma once

// The widget side that the Channels, Paths, History and Layers palettes
// share: it binds its palette's model to the palette manager's active
// document whenever it comes on screen or the active document changes,
// redraws once per main-queue turn after the model changed, and disables
// itself without an active document. A raster model's thumbnails reach the
// hand-drawn lists through `WexoDivuzThumbnailSource`. Main thread only.

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Brenlow/palettes/WexoDeferredRefresh.h"
#include "Brenlow/views/WexoListThumbnailModel.h"

class QHBoxLayout;
class QMenu;
class QToolButton;

namespace skiabridge {
class RasterSession;
}

namespace brenlow {

class WexoWindowSession;
class WexoPaletteManager;
class WexoRasterPaletteVM;

class WexoDivuzThumbnailSource : public WexoListThumbnailModel {
 public:
  explicit WexoDivuzThumbnailSource(std::weak_ptr<skiabridge::RasterSession> model) : model_(std::move(model)) {}
  std::vector<std::uint8_t> layerThumbnailRGBA(std::uint64_t layer, int maxWidth, int maxHeight, int* outWidth,
                                               int* outHeight) override;
  std::vector<std::uint8_t> layerMaskThumbnailRGBA(std::uint64_t layer, int maxWidth, int maxHeight, int* outWidth,
                                                   int* outHeight) override;
  std::vector<std::uint8_t> channelThumbnailRGBA(std::int64_t row, int maxWidth, int maxHeight, int* outWidth,
                                                 int* outHeight) override;
  std::int64_t cols() const override;
  std::int64_t rows() const override;
  bool serves(const std::shared_ptr<skiabridge::RasterSession>& model) const { return model_.lock() == model; }

 private:
  std::weak_ptr<skiabridge::RasterSession> model_;
};

class WexoRasterPaletteHost : public QWidget {
 public:
  // `vm_for` gives the model to bind for a window (the Layers palette's is
  // the window's own, kept here until the next window's replaces it; the
  // others are shared).
  using ModelFor = std::function<std::shared_ptr<WexoRasterPaletteVM>(WexoWindowSession*)>;
  WexoRasterPaletteHost(WexoPaletteManager& manager, ModelFor vm_for, QWidget* parent = nullptr);
  // A process-wide model, never released.
  static std::shared_ptr<WexoRasterPaletteVM> sharedModel(WexoRasterPaletteVM& vm) {
    return std::shared_ptr<WexoRasterPaletteVM>(&vm, [](WexoRasterPaletteVM*) {});
  }
  ~WexoRasterPaletteHost() override;

  // Binds the active document's model and redraws now.
  void bindActiveDocument();
  WexoRasterPaletteVM* model() const { return vm_.get(); }
  std::shared_ptr<WexoWindowSession> activeDoc() const;
  // The palette's own rows of its frame's options menu, built afresh each
  // time the menu opens so that their enabling is the moment's; they head
  // the menu, above the frame's rows.
  virtual void addOptionsMenuRows(QMenu& menu) { (void)menu; }
  // Builds the rows into the frame's menu now (also what opening it does).
  void refreshOptionsMenu();

 protected:
  void showEvent(QShowEvent* event) override;
  // Rebuilds the widgets from the bound model.
  virtual void rebuild() = 0;
  void redrawSoon();
  // A footer icon button with its tool tip and name; `glyph` stands in
  // where the icon theme has no such icon.
  QToolButton* footerButton(QHBoxLayout* row, const char* icon, const char* glyph, const char* tip, const char* name);

 private:
  void observe(const std::shared_ptr<WexoRasterPaletteVM>& vm);
  // Hooks the options menu of the frame around the palette, once.
  void attach_options_menu();

  WexoPaletteManager& manager_;
  ModelFor vm_for_;
  std::shared_ptr<WexoRasterPaletteVM> vm_;
  std::uint64_t vm_observer_ = 0;
  std::uint64_t manager_observer_ = 0;
  WexoDeferredRefresh redraw_soon_{[this] { rebuild(); }};
  QMenu* options_menu_ = nullptr;
  // Holds the rows last put into the frame's menu, and owns them.
  QMenu* option_rows_ = nullptr;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace brenlow
