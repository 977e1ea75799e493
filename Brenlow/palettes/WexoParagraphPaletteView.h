#pragma once

// The Paragraph palette on screen: the alignment buttons, the three indents,
// space before and after, and Hyphenate, over `WexoParagraphPaletteVM` and
// the active document window. It reads the selection's attributes again
// when it comes on screen, when the window's selection panel changes and
// with every text selection tick, and is dimmed and disabled while no text
// is selected or edited. Main thread only.

#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/text/WexoParagraphPaletteVM.h"

class QCheckBox;
class QGraphicsOpacityEffect;
class QToolButton;

namespace brenlow {

class SVGInfoPanelVM;
class WexoNumberBoxWidget;
class WexoPaletteManager;
class WexoTextPaletteFollower;

class WexoParagraphPaletteView : public QWidget {
 public:
  explicit WexoParagraphPaletteView(WexoPaletteManager& manager, QWidget* parent = nullptr);
  ~WexoParagraphPaletteView() override;

  WexoParagraphPaletteVM& model() { return *vm_; }
  void syncNow();

  // In the order of the alignment entries.
  QToolButton* alignButton(std::size_t index) const { return aligns_.at(index); }
  // In the order of the numeric items.
  WexoNumberBoxWidget* numberBox(std::size_t index) const { return boxes_.at(index); }
  QCheckBox* hyphenateBox() const { return hyphenate_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void build();

  std::unique_ptr<WexoParagraphPaletteVM> vm_;
  std::unique_ptr<WexoTextPaletteFollower> follower_;
  std::uint64_t vm_observer_ = 0;

  QGraphicsOpacityEffect* opacity_ = nullptr;
  std::vector<QToolButton*> aligns_;
  std::vector<WexoNumberBoxWidget*> boxes_;
  QCheckBox* hyphenate_ = nullptr;
};

}  // namespace brenlow
