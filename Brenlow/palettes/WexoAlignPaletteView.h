#pragma once

// The Align palette: the "To Page" switch over six align buttons and six
// distribute buttons, bound to the palette manager's active document window
// and redrawn whenever that window's selection model or the manager
// announces a change. Without a window it shows the same layout disabled.
// Main thread only.

#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

#include "Brenlow/models/palettes/WexoAlignPaletteModel.h"
#include "Brenlow/palettes/WexoDeferredRefresh.h"

class QCheckBox;
class QToolButton;

namespace brenlow {

class SVGInfoPanelVM;
class WexoWindowSession;
class WexoPaletteManager;

class WexoAlignPaletteRoot : public QWidget {
 public:
  explicit WexoAlignPaletteRoot(WexoPaletteManager& manager, QWidget* parent = nullptr);
  ~WexoAlignPaletteRoot() override;

  QCheckBox* toPageSwitch() const { return to_page_; }
  // The twelve buttons, align first, in grid order.
  const std::vector<QToolButton*>& buttons() const { return buttons_; }
  // Reads the window and the count now.
  void refresh();

 private:
  void follow(const std::shared_ptr<WexoWindowSession>& doc);
  WexoAlignPaletteModel model() const;

  WexoPaletteManager& manager_;
  QCheckBox* to_page_ = nullptr;
  std::vector<QToolButton*> buttons_;
  std::vector<const WexoAlignButtonSpec*> specs_;
  std::vector<bool> drawn_to_page_;
  std::uint64_t manager_observer_ = 0;
  std::weak_ptr<WexoWindowSession> doc_;
  std::shared_ptr<SVGInfoPanelVM> vm_;
  std::uint64_t vm_observer_ = 0;
  WexoDeferredRefresh refresh_soon_{[this] { refresh(); }};
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace brenlow
