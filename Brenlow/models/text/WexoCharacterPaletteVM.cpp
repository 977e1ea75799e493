/*
 * Keeps the state a character palette shows and sends the user's edits to the text. Reading runs
 * from refresh() through receiver() to load(), which copies a record into the shown fields and
 * notes them as synced; several commit methods compare with those values so that a load is not
 * sent back as an edit. Writing goes to the type text if there is one, otherwise to the panel's
 * delegate or a callback of the environment. Deferred callbacks reach the object through alive_,
 * which the destructor sets to null.
 */
#include "Brenlow/models/text/WexoCharacterPaletteVM.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <utility>

#include "Brenlow/models/palettes/WexoTextEditState.h"
#include "Brenlow/models/text/WexoFontRecents.h"
#include "Brenlow/models/text/WexoTypeTextTarget.h"
#include "Brenlow/models/text/font_family_collation.h"
#include "Brenlow/models/text/font_list_entries.h"
#include "Brenlow/models/window-state/SVGInfoPanelVM.h"
#include "Brenlow/models/window-state/WexoEditorEngine.h"
#include "platform/main_queue.h"
#include "platform/numbers.h"

namespace brenlow {

namespace {

// fontconfig names the regular face of some families "Book" (DejaVu), listed after their lighter faces.
constexpr std::array<std::string_view, 11> kStandardStyleNames = {
    "regular", "plain", "normal", "roman", "book", "bold", "italic", "oblique", "bold italic", "bold oblique", "italic bold"};

// Registered axes come first, in this order.
constexpr std::array<std::string_view, 5> kRegisteredAxes = {"wght", "wdth", "opsz", "ital", "slnt"};

// An axis closer to its default than this counts as being at the default: variationsString()
// leaves it out and canResetAllAxes() ignores it.
constexpr double kAxisEpsilon = 1e-6;

// Changes ASCII letters only, whatever the locale, so the bytes of multi-byte UTF-8 characters
// pass through untouched.
std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool isStandardStyle(std::string_view style) {
  const std::string name = lowered(style);
  return std::find(kStandardStyleNames.begin(), kStandardStyleNames.end(), name) != kStandardStyleNames.end();
}

double roundedToTenth(double value) { return std::round(value * 10) / 10; }

// Removes the parentheses of a computed leading and the blanks around it.
std::string cleanedLeadingText(std::string_view text) {
  // The parentheses go first, so blanks just inside them are trimmed too: "( 14 )" becomes " 14 "
  // and then "14".
  std::string out;
  for (char c : text) {
    if (c != '(' && c != ')') out += c;
  }
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!out.empty() && blank(out.front())) out.erase(out.begin());
  while (!out.empty() && blank(out.back())) out.pop_back();
  return out;
}

// The field's number with "," read as the decimal point; none for anything
// that is not one finite number.
std::optional<double> leadingNumber(std::string text) {
  std::replace(text.begin(), text.end(), ',', '.');
  double value = 0;
  if (!platform::parse_double(text, &value) || !std::isfinite(value)) return std::nullopt;
  return value;
}

// commitLeadingText() compares the field with this exact text to recognise an untouched automatic
// leading, so both have to use the same format.
std::string computedLeadingText(double computed) { return "(" + platform::format_fixed(computed, 0) + ")"; }

// What the leading field shows for a record.
std::string leadingFieldText(const WexoTextAttrs& a) {
  // An automatic 14.4 shows as "(14)", a fixed 18 as "18" and a fixed 13.2 as "13.2".
  if (a.leadingAuto) return computedLeadingText(a.leadingComputed);
  if (std::isfinite(a.leading) && a.leading == std::trunc(a.leading) && std::abs(a.leading) < 1e15) {
    return platform::format_fixed(a.leading, 0);
  }
  return platform::format_fixed(a.leading, 1);
}

double clampedPoints(double value) {
  return std::clamp(value, -WexoCharacterPaletteVM::kPointsLimit, WexoCharacterPaletteVM::kPointsLimit);
}

// Halves away from zero, within [lo, hi]; none for a value that is not finite.
std::optional<std::int64_t> roundedWithin(double value, double lo, double hi) {
  // Clamping a value that is not finite could leave NaN for the cast, so this test comes first.
  // The clamp then keeps the cast in range: with limits 6 and 288, 300 gives 288 and 10.5 gives
  // 11.
  if (!std::isfinite(value)) return std::nullopt;
  return static_cast<std::int64_t>(std::round(std::clamp(value, lo, hi)));
}

// Tracking is in thousandths of an em; ten em either way is more than any
// setting a face can use.
constexpr double kTrackingLimit = 10000;
constexpr double kScaleMin = 1;
constexpr double kScaleMax = 10000;

}  // namespace

const std::vector<std::string>& WexoCharacterPaletteVM::fallbackFamilies() {
  static const std::vector<std::string> families = {"Helvetica", "Arial", "Times New Roman", "Courier"};
  return families;
}

const std::vector<int>& WexoCharacterPaletteVM::presetSizes() {
  static const std::vector<int> sizes = {6, 8, 9, 10, 11, 12, 14, 18, 24, 36, 48, 60, 72};
  return sizes;
}

const std::vector<int>& WexoCharacterPaletteVM::trackingPresets() {
  static const std::vector<int> presets = {-100, -50, -25, 0, 25, 50, 100, 200};
  return presets;
}

const std::vector<WexoCharacterToggleSpec>& WexoCharacterPaletteVM::toggles() {
  using T = WexoCharacterToggle;
  static const std::vector<WexoCharacterToggleSpec> specs = {
      {T::bold, "Bold", "bold"},
      {T::italic, "Italic", "italic"},
      {T::underline, "Underline", "underline"},
      {T::strike, "Strikethrough", "strikethrough"},
      {T::superscript, "Superscript", "textformat.superscript"},
      {T::subscript, "Subscript", "textformat.subscript"},
      {T::allCaps, "All Caps", "characters.uppercase"},
      {T::smallCaps, "Small Caps", "textformat.size"},
  };
  return specs;
}

WexoCharacterPaletteVM::WexoCharacterPaletteVM(WexoTextPaletteEnvironment environment)
    : env_(std::move(environment)), alive_(std::make_shared<WexoCharacterPaletteVM*>(this)) {
  // These four get defaults, so the rest of the class uses them without a null check. The
  // environment's other callbacks stay optional and are tested where they are used.
  if (!env_.styleMembers) env_.styleMembers = [](std::string_view family) { return WexoFontStyleCatalog::members(family); };
  if (!env_.axes) env_.axes = [](std::string_view family) { return SVGFontCollection::axesForFamily(family); };
  if (!env_.recents) env_.recents = &WexoFontRecents::shared();
  if (!env_.textEditState) env_.textEditState = &sharedTextEditState();
}

// Clearing the pointer, and not just releasing alive_, matters for a callback that has already
// locked it: it then finds null instead of a destroyed palette.
WexoCharacterPaletteVM::~WexoCharacterPaletteVM() { *alive_ = nullptr; }

std::shared_ptr<SVGInfoPanelVM> WexoCharacterPaletteVM::panel() const { return env_.panel ? env_.panel() : nullptr; }

// The panel holds its delegate weakly, so this may be null at any call. The returned pointer keeps
// the delegate alive while the caller uses it.
std::shared_ptr<SVGInfoPanelVMProtocol> WexoCharacterPaletteVM::delegate() const {
  std::shared_ptr<SVGInfoPanelVM> vm = panel();
  return vm ? vm->svg_info_delegatex.lock() : nullptr;
}

void WexoCharacterPaletteVM::send(nlohmann::json options) {
  // Comes before the edit goes out and pairs with the picks_ check in receiver(), which keeps an
  // older read from overwriting the new choice.
  picked();
  if (std::shared_ptr<WexoTypeTextTarget> text = typeText()) {
    text->setCharacter(options);
  } else if (env_.sendCharacter) {
    env_.sendCharacter(options);
  }
}

// Family, size and bold/italic have their own calls on the delegate, whereas send() falls back to
// the environment's sendCharacter. With neither target the edit stays in the palette.
void WexoCharacterPaletteVM::sendFamily(const std::string& family) {
  picked();
  if (std::shared_ptr<WexoTypeTextTarget> text = typeText()) {
    text->setFamily(family);
  } else if (std::shared_ptr<SVGInfoPanelVMProtocol> d = delegate()) {
    d->set_font_family(family);
  }
}

void WexoCharacterPaletteVM::sendSize(int points) {
  picked();
  if (std::shared_ptr<WexoTypeTextTarget> text = typeText()) {
    text->setSize(points);
  } else if (std::shared_ptr<SVGInfoPanelVMProtocol> d = delegate()) {
    d->set_font_size(points);
  }
}

void WexoCharacterPaletteVM::sendBoldItalic(bool bold, bool italic) {
  picked();
  if (std::shared_ptr<WexoTypeTextTarget> text = typeText()) {
    text->setBoldItalic(bold, italic);
  } else if (std::shared_ptr<SVGInfoPanelVMProtocol> d = delegate()) {
    d->set_font_bold_italic(bold, italic);
  }
}

bool WexoCharacterPaletteVM::isActive() const {
  // A loaded text record or a running text edit settles the answer. The environment is asked about
  // the selection only after that, and no answer counts as no.
  if (attrs.isText) return true;
  if (env_.textEditState->is_text_editing()) return true;
  // A raster window's palette is active for the text it read.
  if (typeText()) return false;
  if (!env_.selectionHasText) return false;
  return env_.selectionHasText().value_or(false);
}

// ---- Palette ----

void WexoCharacterPaletteVM::onAppear() {
  const std::vector<std::string> list = familyList();
  // familyList() itself adds a selected family that is not installed, so this replaces a selection
  // that is empty or is not a family entry.
  if (std::find(list.begin(), list.end(), selectedFamily) == list.end()) {
    auto first = std::find_if(list.begin(), list.end(), [](const std::string& e) { return isFamilyEntry(e); });
    if (first != list.end()) selectedFamily = *first;
  }
  loadStyleList(selectedFamily, false, false, false);
  // Noting the shown values as synced before the read keeps commitSize() and selectStyle() from
  // sending these starting values as if the user had picked them.
  syncedFamily = selectedFamily;
  syncedSize = fontSize;
  syncedStyleID = selectedStyleID;
  changed();
  refresh();
}

// Make the receiver when the read starts, because it captures picks_ at that moment. If picks_ was
// 3 then and is 4 when the record arrives, the record is dropped and a new read begins, so the
// palette ends up with what the text holds after the pick. The weak pointer covers a reply that
// arrives after the palette is gone.
std::function<void(const WexoTextAttrs&)> WexoCharacterPaletteVM::receiver() {
  std::weak_ptr<WexoCharacterPaletteVM*> alive = alive_;
  return [alive, asked = picks_](const WexoTextAttrs& record) {
    std::shared_ptr<WexoCharacterPaletteVM*> self = alive.lock();
    if (!self || !*self) return;
    // Read before the user's latest pick: showing it would take the pick back.
    if ((*self)->picks_ != asked) {
      (*self)->refresh();
      return;
    }
    (*self)->load(record);
  };
}

void WexoCharacterPaletteVM::refresh() {
  // A read only loads what it read: nothing of it goes back to the text.
  if (std::shared_ptr<WexoTypeTextTarget> text = typeText()) {
    // A type text without attributes of its own shows those that new text would get.
    const std::optional<nlohmann::json> dictionary = text->attributes();
    deliverTextAttrs(dictionary ? *dictionary : typeToolNewTextAttributes(), receiver());
    return;
  }
  std::shared_ptr<WexoEditorEngine> engine = env_.engine ? env_.engine() : nullptr;
  // Without an engine there is nothing to read, and the palette keeps its present values.
  if (!engine) return;
  readTextAttrs(engine, receiver());
}

void WexoCharacterPaletteVM::load(const WexoTextAttrs& record) {
  // Stays true until the task posted at the end runs. Changes to the fields can trigger commits in
  // the meantime, and the commit methods use this flag with loaded_ to recognise them as echoes.
  syncing = true;
  attrs = record;
  loaded_ = record;
  const std::string shown = record.familyMixed ? std::string(kMixedFamilyEntry) : record.family;
  // A record without a family name leaves the previous selection in place.
  if (!shown.empty()) selectedFamily = shown;
  // The size is rounded before the test, so 11.6 shows as 12 while 0.4 becomes 0 and is ignored.
  // The upper bound keeps the cast within int.
  const double size = std::round(record.size);
  if (!record.sizeMixed && std::isfinite(size) && size > 0) fontSize = static_cast<int>(std::min(size, 1e6));
  // One mixed trait is enough to leave the style blank, since no single member then describes the
  // whole selection.
  loadStyleList(record.family.empty() ? selectedFamily : record.family, record.bold && !record.boldMixed,
                record.italic && !record.italicMixed, record.familyMixed || record.boldMixed || record.italicMixed);
  // A focused field is left alone so that a load does not wipe out what is being typed.
  if (!leadingFocused) showLeading();
  // Needs selectedFamily to be set already, because axisEntries() looks the axes up by it.
  loadAxes(record);
  syncedFamily = selectedFamily;
  syncedSize = fontSize;
  syncedStyleID = selectedStyleID;
  changed();
  std::weak_ptr<WexoCharacterPaletteVM*> alive = alive_;
  // Posted rather than done here, so that syncing outlasts this call and covers commits that
  // follow from the changed fields.
  platform::main_queue_post([alive] {
    if (std::shared_ptr<WexoCharacterPaletteVM*> self = alive.lock(); self && *self) {
      (*self)->syncing = false;
      (*self)->changed();
    }
  });
}

// ---- Family and style ----

std::vector<std::string> WexoCharacterPaletteVM::familyList() const {
  // Builds the list as the mixed entry if needed, then the recent families between their header
  // and separator, then the sorted names. Recent families are not taken out of the names, so one
  // can appear twice.
  std::vector<std::string> names;
  std::set<std::string> seen;
  if (std::shared_ptr<SVGInfoPanelVM> vm = panel()) {
    for (const SVGFont& font : vm->svg_font_collection().fonts) {
      if (font.font_name.empty() || !seen.insert(font.font_name).second) continue;
      names.push_back(font.font_name);
    }
  }
  // Used both without a panel and when its collection has no named font.
  if (names.empty()) names = fallbackFamilies();
  // A text may use a family that is not installed; adding it gives the selection an entry in the
  // list.
  if (!selectedFamily.empty() && isFamilyEntry(selectedFamily) &&
      std::find(names.begin(), names.end(), selectedFamily) == names.end()) {
    names.push_back(selectedFamily);
  }
  sortFamiliesForDisplay(names);
  std::vector<std::string> list;
  if (attrs.familyMixed) list.emplace_back(kMixedFamilyEntry);
  const std::vector<std::string>& recent = env_.recents->families();
  if (!recent.empty()) {
    list.emplace_back(kRecentHeaderEntry);
    list.insert(list.end(), recent.begin(), recent.end());
    list.emplace_back(kRecentSeparatorEntry);
  }
  list.insert(list.end(), names.begin(), names.end());
  return list;
}

// Fills the style menu and selects a member without sending anything. Among members with exactly
// the asked bold and italic flags, the first with a standard name wins, otherwise the first match:
// for a light face followed by "Book", both plain, it picks "Book". With no match it takes the
// family's first member, and an empty family clears the selection.
void WexoCharacterPaletteVM::loadStyleList(const std::string& family, bool bold, bool italic, bool mixed) {
  styleMembers = env_.styleMembers(family);
  styleMixed = mixed;
  if (mixed) {
    selectedStyleID.clear();
    return;
  }
  const WexoFontStyleCatalog::Member* chosen = nullptr;
  for (const WexoFontStyleCatalog::Member& m : styleMembers) {
    if (m.bold != bold || m.italic != italic) continue;
    if (isStandardStyle(m.style)) {
      chosen = &m;
      break;
    }
    if (!chosen) chosen = &m;
  }
  if (!chosen && !styleMembers.empty()) chosen = &styleMembers.front();
  selectedStyleID = chosen ? chosen->psName : std::string();
}

// Without mustApply only the palette changes. In both cases the style goes back to the family's
// plain face and is noted as synced, so selectStyle() does not send it as a separate choice.
void WexoCharacterPaletteVM::commitFamily(const std::string& family, bool mustApply) {
  if (!isFamilyEntry(family)) return;
  selectedFamily = family;
  syncedFamily = family;
  if (mustApply) sendFamily(family);
  loadStyleList(family, false, false, false);
  syncedStyleID = selectedStyleID;
  changed();
}

void WexoCharacterPaletteVM::selectStyle(const std::string& identifier) {
  if (identifier == selectedStyleID) return;
  selectedStyleID = identifier;
  changed();
  // The style noted at the last load or family change is shown but not sent, which stops a load
  // from being applied as an edit.
  if (identifier == syncedStyleID) return;
  auto member = std::find_if(styleMembers.begin(), styleMembers.end(),
                             [&](const WexoFontStyleCatalog::Member& m) { return m.psName == identifier; });
  if (member == styleMembers.end()) return;
  // A standard style goes out as bold and italic flags. Any other, such as a light face, cannot be
  // told apart by those two flags, so its psName is sent under the "family" key.
  if (isStandardStyle(member->style)) {
    sendBoldItalic(member->bold, member->italic);
    return;
  }
  send({{"family", member->psName}});
}

std::string WexoCharacterPaletteVM::previewText() const {
  std::optional<std::string> fallback;
  if (std::shared_ptr<SVGInfoPanelVM> vm = panel(); vm && vm->svg_panel()) fallback = vm->svg_panel()->text_content;
  return nonBlankOr(attrs.sampleText, fallback);
}

// ---- Size and leading ----

void WexoCharacterPaletteVM::setFontSizeValue(double value) {
  // Changes the shown size only; commitSize() does the sending. 300 becomes 288, and a value that
  // is not finite leaves the size as it was.
  if (std::optional<std::int64_t> n = roundedWithin(value, 6, 288)) fontSize = static_cast<int>(*n);
  changed();
}

// Returns true when the delegate has taken the step as a relative change, which suits a selection
// without one common size. False means nothing was sent and the step is left to the caller.
bool WexoCharacterPaletteVM::stepSize(double step) {
  // A type text's mixed size steps from the shown one.
  if (!attrs.sizeMixed || typeText()) return false;
  std::shared_ptr<SVGInfoPanelVMProtocol> d = delegate();
  if (!d) return false;
  picked();
  d->nudge_font_size(step);
  return true;
}

void WexoCharacterPaletteVM::commitSize(double value) {
  const std::optional<std::int64_t> rounded = roundedWithin(value, 6, 288);
  if (!rounded) return;
  const int n = static_cast<int>(*rounded);
  // The size already shown, a load's echo among them, is not sent again.
  if (n == syncedSize && !attrs.sizeMixed) return;
  syncedSize = n;
  sendSize(n);
}

void WexoCharacterPaletteVM::choosePresetSize(int size) {
  // Noted before sending, so a commitSize() that follows for the same number does not send it
  // again unless the sizes are mixed. The choice itself is sent even if the size was already
  // shown.
  syncedSize = size;
  fontSize = size;
  changed();
  sendSize(size);
}

std::vector<double> WexoCharacterPaletteVM::leadingPresets() const {
  const double s = fontSize;
  // Size 11 gives 11, 13.2, 16.5 and 22. The last needs no rounding because the size is a whole
  // number.
  return {roundedToTenth(s), roundedToTenth(s * 1.2), roundedToTenth(s * 1.5), s * 2};
}

std::string WexoCharacterPaletteVM::leadingTip() const {
  if (attrs.leadingAuto) return "Leading \u2014 auto (" + platform::format_fixed(attrs.leadingComputed, 1) + " pt)";
  return "Leading \u2014 " + platform::format_fixed(attrs.leading, 1) + " pt";
}

void WexoCharacterPaletteVM::showLeading() {
  leadingText = leadingFieldText(attrs);
  changed();
}

void WexoCharacterPaletteVM::setLeadingText(std::string text) {
  leadingText = std::move(text);
  changed();
}

void WexoCharacterPaletteVM::commitLeadingText() {
  // Until a load has settled, a field that holds the loaded record's text is an echo of that load.
  if (syncing && leadingText == leadingFieldText(loaded_)) return;
  // An untouched "(14)" must stay automatic. Without this test the parentheses would be stripped
  // and a fixed 14 sent in place of, say, a computed 14.4.
  if (attrs.leadingAuto && leadingText == computedLeadingText(attrs.leadingComputed)) return;
  const std::string t = cleanedLeadingText(leadingText);
  // An empty field and "auto" in any letter case both ask for automatic leading.
  if (!t.empty() && lowered(t) != "auto") {
    const std::optional<double> x = leadingNumber(t);
    // leadingSent remembers what went out since the field got focus, so Return followed by the
    // loss of focus sends once. The comparison is made at one decimal, where 13.24 and 13.2 count
    // as equal. Text that is not a number puts the current leading back.
    if (!x || leadingSent == platform::format_fixed(clampedPoints(*x), 1)) {
      showLeading();
      return;
    }
    setLeading(*x);
    return;
  }
  if (leadingSent == "auto") return;
  setLeadingAuto();
}

void WexoCharacterPaletteVM::submitLeading() {
  if (syncing) {
    // Return pressed while a record loads: the field keeps what was typed
    // (a focused field is not reloaded), so take it once the load is done
    // instead of dropping it as a load's echo.
    std::weak_ptr<WexoCharacterPaletteVM*> alive = alive_;
    platform::main_queue_post([alive] {
      if (std::shared_ptr<WexoCharacterPaletteVM*> self = alive.lock(); self && *self) (*self)->submitLeading();
    });
    return;
  }
  commitLeadingText();
  // From here on a load may rewrite the field again.
  leadingFocused = false;
  changed();
  if (env_.handKeyboardToDocument) env_.handKeyboardToDocument();
}

void WexoCharacterPaletteVM::leadingFocusChanged(bool focused) {
  leadingFocused = focused;
  if (focused) {
    // Forgetting the last sent value lets a new visit to the field send the same number again, for
    // instance after the text was changed elsewhere.
    leadingSent.reset();
    return;
  }
  // Set by revertLeading(). It lets one loss of focus pass without a commit and is then cleared,
  // so the next edit commits as usual.
  if (leadingReverting) {
    leadingReverting = false;
    return;
  }
  commitLeadingText();
}

void WexoCharacterPaletteVM::revertLeading() {
  // Has to be set before focus leaves, or leadingFocusChanged() would commit the field instead of
  // dropping the edit.
  leadingReverting = true;
  showLeading();
  leadingFocused = false;
  changed();
}

void WexoCharacterPaletteVM::stepLeading(int direction, bool shift, bool option) {
  double base = 0;
  // The step starts from the text in the field, even one not committed yet. For an automatic 14.4
  // shown as "(14)", one step up gives a fixed 15, not 15.4.
  if (std::optional<double> typed = leadingNumber(cleanedLeadingText(leadingText))) {
    base = *typed;
  } else {
    base = attrs.leadingAuto ? attrs.leadingComputed : attrs.leading;
  }
  // Shift makes the step 10 and option makes it 0.1; both together give 1 again.
  const double factor = shift ? 10 : 1;
  const double step = option ? factor / 10 : factor;
  // The floor keeps stepping down from reaching zero or below: 0.5 less 1 gives 0.1.
  setLeading(std::max(0.1, roundedToTenth(base + direction * step)));
}

void WexoCharacterPaletteVM::setLeading(double value) {
  if (!std::isfinite(value)) return;
  const double x = clampedPoints(value);
  attrs.leadingAuto = false;
  attrs.leading = x;
  // Written in the same one-decimal format that commitLeadingText() compares with. The text
  // receives the unrounded value: typing 13.24 sends 13.24 but shows "13.2".
  leadingSent = platform::format_fixed(x, 1);
  send({{"leading", x}});
  showLeading();
}

void WexoCharacterPaletteVM::setLeadingAuto() {
  // leadingComputed is not recalculated here, so the field shows the last loaded figure in
  // parentheses until a new record arrives.
  attrs.leadingAuto = true;
  leadingSent = "auto";
  send({{"leading", "auto"}});
  showLeading();
}

// ---- Tracking, kerning, scales, baseline ----

void WexoCharacterPaletteVM::setTrackingValue(double value) {
  // Changes the shown value without sending it; commitTracking() does that. Halves round away from
  // zero, so -12.5 becomes -13.
  if (std::optional<std::int64_t> n = roundedWithin(value, -kTrackingLimit, kTrackingLimit)) attrs.tracking = *n;
  changed();
}

// Any key other than "vscale" changes the horizontal scale. Like the other value setters, this
// only updates the palette, and commitScale() sends the change.
void WexoCharacterPaletteVM::setScaleValue(const std::string& key, double value) {
  const std::optional<std::int64_t> n = roundedWithin(value, kScaleMin, kScaleMax);
  if (!n) return;
  (key == "vscale" ? attrs.vscale : attrs.hscale) = static_cast<int>(*n);
  changed();
}

void WexoCharacterPaletteVM::setBaselineValue(double value) {
  // Unlike tracking and the scales, the baseline keeps its fraction and is only clamped.
  if (std::isfinite(value)) attrs.baseline = clampedPoints(value);
  changed();
}

void WexoCharacterPaletteVM::commitTracking(double value) {
  const std::optional<std::int64_t> n = roundedWithin(value, -kTrackingLimit, kTrackingLimit);
  if (!n) return;
  // An echo of the load is dropped, but not after a record with mixed tracking, where the shown
  // number does not hold for all of the text.
  if (syncing && !loaded_.trackingMixed && *n == loaded_.tracking) return;
  attrs.trackingMixed = false;
  changed();
  send({{"tracking", *n}});
}

// Sets the shown value and sends it in one go, with no echo test, so choosing the number already
// shown is still sent.
void WexoCharacterPaletteVM::chooseTracking(int value) {
  attrs.tracking = value;
  attrs.trackingMixed = false;
  changed();
  send({{"tracking", value}});
}

void WexoCharacterPaletteVM::setKerning(bool automatic) {
  attrs.kerningAuto = automatic;
  changed();
  send({{"kerning", automatic ? "auto" : "off"}});
}

void WexoCharacterPaletteVM::commitScale(const std::string& key, double value) {
  const std::optional<std::int64_t> n = roundedWithin(value, kScaleMin, kScaleMax);
  if (!n) return;
  // The value is compared with the scale that belongs to the key, using the same rule as
  // setScaleValue().
  if (syncing && *n == (key == "vscale" ? loaded_.vscale : loaded_.hscale)) return;
  send({{key, *n}});
}

void WexoCharacterPaletteVM::commitBaseline(double value) {
  if (!std::isfinite(value)) return;
  attrs.baselineMixed = false;
  changed();
  send({{"baseline", clampedPoints(value)}});
}

// ---- Style toggles ----

WexoCharacterPaletteVM::ToggleState WexoCharacterPaletteVM::toggleState(WexoCharacterToggle toggle) const {
  using T = WexoCharacterToggle;
  switch (toggle) {
    case T::bold: return {attrs.bold, attrs.boldMixed};
    case T::italic: return {attrs.italic, attrs.italicMixed};
    case T::underline: return {attrs.underline, attrs.underlineMixed};
    case T::strike: return {attrs.strike, attrs.strikeMixed};
    // Superscript and subscript share one mixed flag, and so do the two kinds of capitals below.
    case T::superscript: return {attrs.superscript, attrs.scriptMixed};
    case T::subscript: return {attrs.subscript_, attrs.scriptMixed};
    case T::allCaps: return {attrs.caps == "all", attrs.capsMixed};
    case T::smallCaps: return {attrs.caps == "small", attrs.capsMixed};
  }
  return {};
}

void WexoCharacterPaletteVM::clickToggle(WexoCharacterToggle toggle) {
  using T = WexoCharacterToggle;
  // A mixed setting is turned on for the whole selection by the first click; only a uniform one is
  // reversed.
  const auto flipped = [](bool value, bool mixed) { return mixed ? true : !value; };
  switch (toggle) {
    case T::bold:
    case T::italic: {
      if (toggle == T::bold) {
        attrs.bold = flipped(attrs.bold, attrs.boldMixed);
        attrs.boldMixed = false;
      } else {
        attrs.italic = flipped(attrs.italic, attrs.italicMixed);
        attrs.italicMixed = false;
      }
      changed();
      // Both traits travel in one call, so a click on bold sends the italic state as well, and a
      // mixed italic goes out as off.
      sendBoldItalic(attrs.bold && !attrs.boldMixed, attrs.italic && !attrs.italicMixed);
      return;
    }
    case T::underline:
      attrs.underline = flipped(attrs.underline, attrs.underlineMixed);
      attrs.underlineMixed = false;
      changed();
      send({{"underline", attrs.underline ? 1 : 0}});
      return;
    case T::strike:
      attrs.strike = flipped(attrs.strike, attrs.strikeMixed);
      attrs.strikeMixed = false;
      changed();
      send({{"strike", attrs.strike ? 1 : 0}});
      return;
    case T::superscript:
      attrs.superscript = flipped(attrs.superscript, attrs.scriptMixed);
      // Superscript and subscript exclude each other in the palette, while the message names only
      // the one that was clicked.
      if (attrs.superscript) attrs.subscript_ = false;
      attrs.scriptMixed = false;
      changed();
      send({{"super", attrs.superscript ? 1 : 0}});
      return;
    case T::subscript:
      attrs.subscript_ = flipped(attrs.subscript_, attrs.scriptMixed);
      if (attrs.subscript_) attrs.superscript = false;
      attrs.scriptMixed = false;
      changed();
      send({{"sub", attrs.subscript_ ? 1 : 0}});
      return;
    case T::allCaps:
    case T::smallCaps: {
      const std::string code = toggle == T::allCaps ? "all" : "small";
      // With "small" shown, a click on all caps gives "all" and a second click gives "none".
      attrs.caps = attrs.capsMixed ? code : (attrs.caps == code ? "none" : code);
      attrs.capsMixed = false;
      changed();
      send({{"caps", attrs.caps}});
      return;
    }
  }
}

// ---- Middle Eastern options and ligatures ----

void WexoCharacterPaletteVM::setDigits(const std::string& digits) {
  attrs.digits = digits;
  changed();
  send({{"digits", digits}});
}

void WexoCharacterPaletteVM::setDirectionRTL(bool rtl) {
  attrs.direction = rtl ? "rtl" : "ltr";
  changed();
  send({{"direction", attrs.direction}});
}

void WexoCharacterPaletteVM::setLigatures(bool liga, bool dlig) {
  attrs.liga = liga;
  attrs.dlig = dlig;
  changed();
  // Both ligature settings are sent even if just one has changed, so callers must pass the current
  // state of the other.
  send({{"liga", liga ? 1 : 0}, {"dlig", dlig ? 1 : 0}});
}

// ---- Variable-font axes ----

std::vector<WexoCharacterPaletteVM::AxisEntry> WexoCharacterPaletteVM::axisEntries() const {
  if (selectedFamily.empty() || !isFamilyEntry(selectedFamily)) return {};
  const SVGFontCollection::Axes axes = env_.axes(selectedFamily);
  std::vector<AxisEntry> entries;
  // Tags listed in kRegisteredAxes come first and in that order, whatever order the font has; the
  // remaining axes follow. A font with GRAD, wdth and wght gives wght, wdth, GRAD.
  for (std::string_view tag : kRegisteredAxes) {
    if (auto it = axes.find(std::string(tag)); it != axes.end()) entries.push_back({it->first, it->second});
  }
  for (const auto& [tag, axis] : axes) {
    if (std::find(kRegisteredAxes.begin(), kRegisteredAxes.end(), tag) == kRegisteredAxes.end()) {
      entries.push_back({tag, axis});
    }
  }
  return entries;
}

double WexoCharacterPaletteVM::currentAxisValue(const std::string& tag, double fallback) const {
  auto it = axisValues.find(tag);
  return it == axisValues.end() ? fallback : it->second;
}

void WexoCharacterPaletteVM::setAxisValue(const std::string& tag, double value) {
  if (!std::isfinite(value)) return;
  auto shown = axisValues.find(tag);
  // While a load settles, a control reporting the value it was just given must not start a
  // preview.
  if (syncing && shown != axisValues.end() && shown->second == value) return;
  axisValues[tag] = value;
  changed();
  // A type text takes the setting when the drag ends.
  if (typeText()) return;
  std::shared_ptr<SVGInfoPanelVMProtocol> holder = delegate();
  // Previewing exists only on the editor engine, so with another delegate the change shows in the
  // palette alone. This is not the final edit: commitAxes() ends the preview. The holder keeps the
  // engine alive during the call.
  if (auto* engine = dynamic_cast<WexoEditorEngine*>(holder.get())) engine->preview_font_variations(variationsString());
}

void WexoCharacterPaletteVM::axisEditingChanged(bool editing) {
  // While this is set, loadAxes() leaves the values alone, so a record that arrives in the middle
  // of a drag cannot move the slider.
  axisDragging = editing;
  changed();
  if (!editing) commitAxes();
}

void WexoCharacterPaletteVM::commitAxes() {
  // Must be cleared before the refresh() below, since loadAxes() would otherwise ignore the record
  // it brings. picked() also has to come before that refresh(), whose receiver captures picks_.
  axisDragging = false;
  std::shared_ptr<SVGInfoPanelVMProtocol> holder = delegate();
  if (std::shared_ptr<WexoTypeTextTarget> text = typeText()) {
    picked();
    text->setCharacter({{"variations", variationsString()}});
  } else if (auto* engine = dynamic_cast<WexoEditorEngine*>(holder.get())) {
    picked();
    engine->end_font_variation_preview(variationsString());
  }
  changed();
  refresh();
}

void WexoCharacterPaletteVM::resetAxis(const AxisEntry& entry) {
  // Back at its default, the axis drops out of the string that variationsString() builds.
  axisValues[entry.tag] = entry.axis.value;
  commitAxes();
}

void WexoCharacterPaletteVM::resetAllAxes() {
  // All axes are set before the one commit, so the text gets a single change. Settings in
  // axisExtras are not affected.
  for (const AxisEntry& entry : axisEntries()) axisValues[entry.tag] = entry.axis.value;
  commitAxes();
}

bool WexoCharacterPaletteVM::canResetAllAxes() const {
  for (const AxisEntry& entry : axisEntries()) {
    if (std::abs(currentAxisValue(entry.tag, entry.axis.value) - entry.axis.value) >= kAxisEpsilon) return true;
  }
  return false;
}

std::string WexoCharacterPaletteVM::variationsString() const {
  // Starts from the settings the family has no axis for, so that editing one axis does not lose
  // them. Axes at their default are left out: with wght at 700 (default 400) and wdth at its
  // default, only wght is added. The order passed on is that of axisEntries().
  std::map<std::string, double> values = axisExtras;
  std::vector<std::string> order;
  for (const AxisEntry& entry : axisEntries()) {
    order.push_back(entry.tag);
    const double v = currentAxisValue(entry.tag, entry.axis.value);
    if (std::abs(v - entry.axis.value) >= kAxisEpsilon) values[entry.tag] = v;
  }
  return SVGFontCollection::variationSettingsString(values, order);
}

void WexoCharacterPaletteVM::loadAxes(const WexoTextAttrs& record) {
  if (axisDragging) return;
  // Mixed settings are treated as none, so the axes show their defaults.
  const std::map<std::string, double> parsed = record.variationsMixed
                                                   ? std::map<std::string, double>{}
                                                   : SVGFontCollection::parseVariationSettings(record.variations);
  std::map<std::string, double> values;
  std::set<std::string> tags;
  for (const AxisEntry& entry : axisEntries()) {
    tags.insert(entry.tag);
    auto it = parsed.find(entry.tag);
    // Each axis of the family gets a value, from the record or else its default. Building a new
    // map also drops axes left over from the previous family.
    values[entry.tag] = it == parsed.end() ? entry.axis.value : it->second;
  }
  axisValues = std::move(values);
  axisExtras.clear();
  for (const auto& [tag, value] : parsed) {
    // Tags the family does not offer cannot be shown, but are kept here for variationsString() to
    // write back.
    if (!tags.contains(tag)) axisExtras[tag] = value;
  }
}

}  // namespace brenlow
