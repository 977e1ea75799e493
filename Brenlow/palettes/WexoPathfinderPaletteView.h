#pragma once

// The Pathfinder palette: the five shape modes and the four pathfinders as
// self-drawn icon buttons, enabled from the operand counts of the active
// vector window's selection, with a hint line saying what the operands are
// or why nothing can run. A click hands the operation to the window's
// Pathfinder roads; the counts are asked again when the selection, the
// active window or an operation's end changes them. Without an active
// document every control is disabled. Main thread only.

#include <QWidget>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "Brenlow/models/palettes/WexoPathfinderOp.h"
#include "Brenlow/palettes/WexoDeferredRefresh.h"

class QLabel;
class QPixmap;
class QToolButton;

namespace brenlow {

class SVGInfoPanelVM;
class WexoWindowSession;
class WexoPaletteManager;

class WexoPathfinderPaletteView : public QWidget {
 public:
  static constexpr int kCellSize = 30;
  static constexpr int kGridSpacing = 4;

  explicit WexoPathfinderPaletteView(WexoPaletteManager& manager, QWidget* parent = nullptr);
  ~WexoPathfinderPaletteView() override;

  // The operation's icon, 22 × 18 points at `scale` pixels per point.
  static QPixmap icon(const std::string& op, bool enabled, const QPalette& palette, double scale = 1);

  const WexoPathfinderFace& face() const { return face_; }
  QToolButton* button(const std::string& op) const;
  QLabel* hintLabel() const { return hint_; }
  // How many operations this palette started.
  std::int64_t tick() const { return tick_; }
  // Asks the counts now (also what every change schedules).
  void refresh();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void observe_active_document();
  void run(const WexoPathfinderOp& op);
  void apply_face();

  WexoPaletteManager& manager_;
  std::map<std::string, QToolButton*> buttons_;
  QLabel* hint_ = nullptr;
  WexoPathfinderFace face_;
  std::int64_t tick_ = 0;
  std::uint64_t manager_observer_ = 0;
  // The active window's info panel, kept while it is observed.
  std::shared_ptr<SVGInfoPanelVM> observed_info_;
  std::uint64_t info_observer_ = 0;
  std::weak_ptr<WexoWindowSession> shown_doc_;
  WexoDeferredRefresh refresh_soon_{[this] { refresh(); }};
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace brenlow
