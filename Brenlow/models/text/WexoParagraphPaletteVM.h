#pragma once

// The Paragraph palette's state and behaviour, without Qt: alignment, the
// three indents, space before and after, and hyphenation of the selected or
// edited text. It holds only a local copy of the attributes: every change is
// one one-key paragraph send (one undo step, area text reflowed), after which
// the attributes are read again and the shared text selection tick is
// raised. Loading raises `syncing` until a main-queue block posted after the
// load: meanwhile a control that only echoes the loaded value sends nothing,
// while a pick of another value is sent; a record read before the latest
// pick is read again instead of shown. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Brenlow/models/text/WexoCharacterPaletteVM.h"
#include "Brenlow/models/text/WexoTextAttrs.h"
#include "platform/observer_list.h"

namespace brenlow {

class WexoParagraphPaletteVM {
 public:
  struct AlignEntry {
    const char* code;
    const char* symbol;
    const char* tip;
    // Shown where the icon theme has no picture for `symbol`.
    const char* glyph;
  };
  struct NumericItem {
    const char* label;
    const char* icon;
    // The attribute's key, also the field it shows.
    const char* key;
    double minValue;
    double maxValue;
  };

  static const std::vector<AlignEntry>& aligns();
  static const std::vector<NumericItem>& numericItems();

  explicit WexoParagraphPaletteVM(WexoTextPaletteEnvironment environment);
  ~WexoParagraphPaletteVM();
  WexoParagraphPaletteVM(const WexoParagraphPaletteVM&) = delete;
  WexoParagraphPaletteVM& operator=(const WexoParagraphPaletteVM&) = delete;

  WexoTextAttrs attrs;
  bool syncing = false;

  std::uint64_t add_observer(std::function<void()> observer) { return observers_.add(std::move(observer)); }
  void remove_observer(std::uint64_t id) { observers_.remove(id); }

  bool isActive() const;
  // The window's paint model, else the placeholder's.
  std::shared_ptr<SVGInfoPanelVM> panel() const { return env_.panel ? env_.panel() : nullptr; }
  bool alignSelected(const std::string& code) const { return !attrs.alignMixed && attrs.align == code; }
  // The field of `key` ("indentLeft", …); 0 for another key.
  double value(const std::string& key) const;
  // A box's binding write, held to the item's range.
  void setValue(const std::string& key, double value);

  void refresh();
  void load(const WexoTextAttrs& record);
  void setAlign(const std::string& code);
  void send(const std::string& key, double value);
  void setHyphenate(bool on);

 private:
  void sendOptions(nlohmann::json options);
  void changed() { observers_.notify(); }
  void picked() { ++picks_; }
  // Loads `record` unless a pick came after the read that gave it (`asked`),
  // which then reads again.
  void loadUnlessPicked(const WexoTextAttrs& record, std::uint64_t asked);

  WexoTextPaletteEnvironment env_;
  platform::ObserverList<> observers_;
  std::shared_ptr<WexoParagraphPaletteVM*> alive_;
  // Counts the user's picks, so a record read before one is known as stale.
  std::uint64_t picks_ = 0;
  // The last record loaded: what the controls echo while `syncing`.
  WexoTextAttrs loaded_;
};

}  // namespace brenlow
