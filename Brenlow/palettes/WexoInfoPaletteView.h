#pragma once

// The Info palette: plain-text read-outs of the active document window's
// selection or live gesture, its last measurement and, in raster windows,
// the colour, position and selection size under the pointer. A change of
// active window starts a fresh read-out; without a window it shows dashes,
// disabled. Nothing in it takes focus. Main thread only.

#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/models/palettes/WexoInfoPaletteModel.h"
#include "Brenlow/palettes/WexoDeferredRefresh.h"

class QLabel;
class QVBoxLayout;

namespace brenlow {

class WexoWindowSession;
class WexoPaletteManager;

class WexoInfoPaletteRoot : public QWidget {
 public:
  explicit WexoInfoPaletteRoot(WexoPaletteManager& manager, QWidget* parent = nullptr);
  ~WexoInfoPaletteRoot() override;

  const WexoInfoPaletteModel& model() const { return *model_; }
  // The texts shown, row by row ("X: 12 pt"), for tests and checks.
  std::vector<std::string> shownRows() const;
  void refresh();

 private:
  void bind(const std::shared_ptr<WexoWindowSession>& doc);
  void rebuild(const WexoInfoReadout& readout);

  WexoPaletteManager& manager_;
  std::unique_ptr<WexoInfoPaletteModel> model_;
  std::weak_ptr<WexoWindowSession> doc_;
  bool bound_ = false;
  std::uint64_t model_observer_ = 0;
  std::uint64_t manager_observer_ = 0;
  std::uint64_t pref_observer_ = 0;
  QVBoxLayout* column_ = nullptr;
  QWidget* body_ = nullptr;
  std::string shape_;
  std::vector<QLabel*> values_;
  std::vector<std::string> rows_;
  WexoDeferredRefresh refresh_soon_{[this] { refresh(); }};
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace brenlow
