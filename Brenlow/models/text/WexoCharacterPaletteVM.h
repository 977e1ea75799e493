#pragma once

// The Character palette's state and behaviour, without Qt: the family and
// style row, size and leading, tracking and kerning, scales, baseline shift,
// the eight style toggles, digits, direction and ligatures, and the axes of
// a variable font. It keeps a local copy of the selection's text attributes,
// loads what the engine reports under the `syncing` flag (lowered by a
// main-queue block posted after the load: a commit that only repeats a
// loaded value is the load's echo and sends nothing, while a pick made in
// that time is the user's and is sent), and sends every user change as one
// one-key options dictionary or one info-panel delegate call, each one undo
// step in the document; in a raster window both go to its type text instead
// (the text being typed, else the selected type layer), which without a
// text shows what the Type tool gives new text. A read-back asked for
// before the latest pick is stale: it is read again instead of being shown
// over the pick. The widget
// shows the fields and calls the operations. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/text/WexoFontStyleCatalog.h"
#include "Brenlow/models/text/WexoTextAttrs.h"
#include "Brenlow/models/window-state/SVGFontCollection.h"
#include "platform/observer_list.h"

namespace brenlow {

class SVGInfoPanelVM;
class SVGInfoPanelVMProtocol;
class WexoEditorEngine;
class WexoFontRecents;
class WexoTextEditState;
class WexoTypeTextTarget;

// What a text palette reaches of the application; the palette widgets fill
// it from the palette manager, tests from their fakes.
struct WexoTextPaletteEnvironment {
  // The active document window's paint and selection model, else the
  // palette system's placeholder.
  std::function<std::shared_ptr<SVGInfoPanelVM>()> panel;
  // The active document's native engine; null without one.
  std::function<std::shared_ptr<WexoEditorEngine>()> engine;
  // A raster window's type text (the text being typed, else the selected
  // type layer's), which the palette reads and writes instead of the
  // engine; null for other windows.
  std::function<std::shared_ptr<WexoTypeTextTarget>()> typeText;
  // The character send (`applyCharacterAttributes` in the application).
  std::function<void(const nlohmann::json&)> sendCharacter;
  // Whether the active document's selection holds text; none without an
  // active document.
  std::function<std::optional<bool>()> selectionHasText;
  std::function<void()> handKeyboardToDocument;
  // The catalogue's answers unless set.
  std::function<std::vector<WexoFontStyleCatalog::Member>(std::string_view)> styleMembers;
  std::function<SVGFontCollection::Axes(std::string_view)> axes;
  // The shared ones when null.
  WexoFontRecents* recents = nullptr;
  WexoTextEditState* textEditState = nullptr;
};

enum class WexoCharacterToggle { bold, italic, underline, strike, superscript, subscript, allCaps, smallCaps };

struct WexoCharacterToggleSpec {
  WexoCharacterToggle toggle;
  const char* title;
  const char* symbol;
};

class WexoCharacterPaletteVM {
 public:
  struct AxisEntry {
    std::string tag;
    SVGFontAxis axis;
  };
  struct ToggleState {
    bool on = false;
    bool mixed = false;
  };

  static const std::vector<std::string>& fallbackFamilies();
  static const std::vector<int>& presetSizes();
  static const std::vector<int>& trackingPresets();
  // Display order.
  static const std::vector<WexoCharacterToggleSpec>& toggles();
  // What typed and stepped points values are held within.
  static constexpr double kPointsLimit = 10000;

  explicit WexoCharacterPaletteVM(WexoTextPaletteEnvironment environment);
  ~WexoCharacterPaletteVM();
  WexoCharacterPaletteVM(const WexoCharacterPaletteVM&) = delete;
  WexoCharacterPaletteVM& operator=(const WexoCharacterPaletteVM&) = delete;

  // ---- View state ----
  std::string selectedFamily = "Helvetica";
  int fontSize = 12;
  std::vector<WexoFontStyleCatalog::Member> styleMembers;
  std::string selectedStyleID;
  bool styleMixed = false;
  WexoTextAttrs attrs;
  std::string leadingText;
  bool leadingFocused = false;
  std::optional<std::string> leadingSent;
  bool leadingReverting = false;
  bool syncing = false;
  std::string syncedFamily = "Helvetica";
  int syncedSize = 12;
  std::string syncedStyleID;
  std::map<std::string, double> axisValues;
  bool axisDragging = false;
  std::map<std::string, double> axisExtras;

  // Told after every change of the state.
  std::uint64_t add_observer(std::function<void()> observer) { return observers_.add(std::move(observer)); }
  void remove_observer(std::uint64_t id) { observers_.remove(id); }

  bool isActive() const;
  // The window's model, else the placeholder's; null only when the
  // environment gives none.
  std::shared_ptr<SVGInfoPanelVM> panel() const;

  // ---- Palette ----
  void onAppear();
  void refresh();
  void load(const WexoTextAttrs& record);

  // ---- Family and style ----
  std::vector<std::string> familyList() const;
  void loadStyleList(const std::string& family, bool bold, bool italic, bool mixed);
  void commitFamily(const std::string& family, bool mustApply);
  // The style pop-up's binding: sets the identifier and runs the change.
  void selectStyle(const std::string& identifier);
  std::string previewText() const;

  // ---- Size and leading ----
  // The size box's binding write.
  void setFontSizeValue(double value);
  bool stepSize(double step);
  void commitSize(double value);
  void choosePresetSize(int size);
  std::vector<double> leadingPresets() const;
  std::string leadingTip() const;
  void showLeading();
  void setLeadingText(std::string text);
  void commitLeadingText();
  void submitLeading();
  void leadingFocusChanged(bool focused);
  void revertLeading();
  // Shift steps by ten, Option (Alt) by a tenth, both by one.
  void stepLeading(int direction, bool shift, bool option);
  void setLeading(double value);
  void setLeadingAuto();

  // ---- Tracking, kerning, scales, baseline ----
  // Binding writes of the boxes.
  void setTrackingValue(double value);
  void setScaleValue(const std::string& key, double value);
  void setBaselineValue(double value);
  void commitTracking(double value);
  void chooseTracking(int value);
  void setKerning(bool automatic);
  void commitScale(const std::string& key, double value);
  void commitBaseline(double value);

  // ---- Style toggles ----
  ToggleState toggleState(WexoCharacterToggle toggle) const;
  void clickToggle(WexoCharacterToggle toggle);

  // ---- Middle Eastern options and ligatures ----
  void setDigits(const std::string& digits);
  bool directionIsRTL() const { return attrs.direction == "rtl"; }
  void setDirectionRTL(bool rtl);
  void setLigatures(bool liga, bool dlig);

  // ---- Variable-font axes ----
  std::vector<AxisEntry> axisEntries() const;
  double currentAxisValue(const std::string& tag, double fallback) const;
  void setAxisValue(const std::string& tag, double value);
  void axisEditingChanged(bool editing);
  void commitAxes();
  void resetAxis(const AxisEntry& entry);
  void resetAllAxes();
  bool canResetAllAxes() const;
  std::string variationsString() const;
  void loadAxes(const WexoTextAttrs& record);

 private:
  std::shared_ptr<SVGInfoPanelVMProtocol> delegate() const;
  std::shared_ptr<WexoTypeTextTarget> typeText() const { return env_.typeText ? env_.typeText() : nullptr; }
  // The record read for the picks made until now: loaded unless a pick
  // came after, which reads again.
  std::function<void(const WexoTextAttrs&)> receiver();
  void send(nlohmann::json options);
  // The family, size and bold-italic sends: to the type text, else the
  // window's info-panel delegate.
  void sendFamily(const std::string& family);
  void sendSize(int points);
  void sendBoldItalic(bool bold, bool italic);
  void changed() { observers_.notify(); }
  // Every change sent to the document counts, so that a record read before
  // it is known to be stale.
  void picked() { ++picks_; }

  std::uint64_t picks_ = 0;
  // The record the last load showed; what the echo of a commit repeats.
  WexoTextAttrs loaded_;

  WexoTextPaletteEnvironment env_;
  platform::ObserverList<> observers_;
  // Outlives the object only in the blocks it posted, which then do nothing.
  std::shared_ptr<WexoCharacterPaletteVM*> alive_;
};

}  // namespace brenlow
