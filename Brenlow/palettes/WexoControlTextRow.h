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
#include <string>
#include <vector>

#include "Brenlow/controls/WexoFontStylePopUp.h"
#include "Brenlow/palettes/WexoFontFamilyPicker.h"

class QHBoxLayout;
class QToolButton;

namespace brenlow {

class WexoCharacterPaletteVM;
class WexoEditorEngine;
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
  // The window's Fill, Stroke and Swap, between the scales and alignments.
  void placePaintGroup(QWidget* group);
  WexoFontStylePopUp* stylePopUp() const { return style_; }

 private:
  void build();
  void sync();
  void clickBoldOrItalic(bool bold);
  WexoFontFamilyPicker::Config family_config() const;
  WexoFontStylePopUp::Config style_config() const;

  std::unique_ptr<WexoCharacterPaletteVM> character_;
  std::unique_ptr<WexoParagraphPaletteVM> paragraph_;
  std::unique_ptr<WexoTextPaletteFollower> follower_;
  std::uint64_t character_observer_ = 0;
  std::uint64_t paragraph_observer_ = 0;
  WexoFontFamilyPicker* family_ = nullptr;
  std::vector<std::string> shown_families_;
  std::string shown_family_;
  std::weak_ptr<WexoEditorEngine> shown_bridge_;
  WexoFontStylePopUp* style_ = nullptr;
  WexoNumberBoxWidget* size_ = nullptr;
  WexoNumberBoxWidget* baseline_ = nullptr;
  WexoNumberBoxWidget* tracking_ = nullptr;
  WexoNumberBoxWidget* leading_ = nullptr;
  QHBoxLayout* paint_slot_ = nullptr;
  QWidget* paint_divider_ = nullptr;
  std::vector<WexoNumberBoxWidget*> boxes_;
  std::vector<QToolButton*> toggles_;
  std::vector<QToolButton*> aligns_;
};

}  // namespace brenlow
