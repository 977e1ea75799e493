#pragma once

// The Control Palette's text layout: family, size and the eight character
// toggles; tracking, leading, baseline shift and the two scales; the seven
// paragraph alignments; the indents and the spacing. It drives the same
// character and paragraph models as the Character and Paragraph palettes,
// so each edit is the same one command (one undo step) and the values are
// held to the same ranges. Main thread only.

#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QToolButton;

namespace brenlow {

class WexoCharacterPaletteVM;
class WexoFontFamilyPicker;
class WexoNumberBoxWidget;
class WexoPaletteManager;
class WexoParagraphPaletteVM;
class WexoTextPaletteFollower;

class WexoControlTextRow : public QWidget {
 public:
  explicit WexoControlTextRow(WexoPaletteManager& manager, QWidget* parent = nullptr);
  ~WexoControlTextRow() override;

  WexoCharacterPaletteVM& character() { return *character_; }
  WexoParagraphPaletteVM& paragraph() { return *paragraph_; }
  // Reads the selection's text attributes again.
  void rebind();

 private:
  void build();
  void sync();

  std::unique_ptr<WexoCharacterPaletteVM> character_;
  std::unique_ptr<WexoParagraphPaletteVM> paragraph_;
  std::unique_ptr<WexoTextPaletteFollower> follower_;
  std::uint64_t character_observer_ = 0;
  std::uint64_t paragraph_observer_ = 0;
  WexoFontFamilyPicker* family_ = nullptr;
  std::vector<WexoNumberBoxWidget*> boxes_;
  std::vector<QToolButton*> toggles_;
  std::vector<QToolButton*> aligns_;
};

}  // namespace brenlow
