/*
 * Turns a swatch library into the sections and rows a palette lists, and turns clicks, menu
 * commands and paint changes into selection state and calls on the swatches model. Listing runs in
 * one direction: the find text picks library positions, the positions are grouped into sections,
 * and the rows, range selection and select-all read those sections. A lazily built index supplies
 * id lookups, folded search text and ready-made rows, and an observer drops it when the library
 * changes, so positions and pointers taken from it must not be held across a library edit. The pin
 * on a multi-selection is shared by the gestures and the paint sync: while it is set and a
 * selected swatch still exists, the paint cannot replace the selection.
 */
#include "Brenlow/models/window-controller/WexoSwatchesPaletteModel.h"

#include <unicode/unistr.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <map>
#include <string_view>
#include <unordered_map>

#include "Brenlow/models/controls/paint_hex.h"
#include "Brenlow/models/swatch-library/swatch_row_colors.h"

namespace brenlow {

namespace {

// The caller names the characters to strip. Text that is empty or made only of them gives an empty
// string.
std::string paletteTrimmed(std::string_view text, std::string_view blanks) {
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(blanks);
  return std::string(text.substr(first, last - first + 1));
}

std::string paletteUpper(std::string text) {
  // std::toupper is undefined for negative values, so each byte is widened as unsigned first.
  // UTF-8 text has such bytes wherever char is signed.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

std::string paletteLower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Halves round away from zero, so 127.5 becomes 128.
long paletteRounded(double v) { return std::lround(v); }

constexpr const char* kPaletteNoneTip = "None (no fill/stroke)";

// Both sides of a search must pass through the same folding, or a match that differs in case would
// be missed.
icu::UnicodeString paletteFolded(std::string_view text) {
  icu::UnicodeString folded =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  folded.foldCase();
  return folded;
}

}  // namespace

// Compare colours by this key, not by raw text: "1af", "#1AF" and " #11aaff " all give "#11AAFF".
std::string swatchHexKey(std::string_view text) {
  std::string t = paletteTrimmed(text, " \t\r\n");
  if (paletteLower(t) == "none") return "NONE";
  std::string rest = !t.empty() && t[0] == '#' ? t.substr(1) : t;
  if (rest.size() == 3) {
    std::string doubled;
    for (char c : rest) doubled += std::string(2, c);
    rest = doubled;
    // A doubled remainder is only a colour when its digits are hex.
    if (std::all_of(rest.begin(), rest.end(), [](unsigned char c) { return std::isxdigit(c); })) {
      return "#" + paletteUpper(rest);
    }
    // Returns the trimmed input rather than the doubled text, so "xyz" gives "XYZ" and not
    // "XXYYZZ".
    return paletteUpper(t);
  }
  if (rest.size() == 6 && std::all_of(rest.begin(), rest.end(), [](unsigned char c) { return std::isxdigit(c); })) {
    return "#" + paletteUpper(rest);
  }
  // Other lengths keep their "#" if they had one, so an eight-digit value never equals a six-digit
  // key.
  return paletteUpper(t);
}

// Folds both texts on each call, which suits the few group names it is used for here.
// indexSections tests for an empty query itself before calling.
bool foldedContains(std::string_view text, std::string_view query) {
  icu::UnicodeString haystack = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  icu::UnicodeString needle = icu::UnicodeString::fromUTF8(icu::StringPiece(query.data(), static_cast<int32_t>(query.size())));
  haystack.foldCase();
  needle.foldCase();
  return haystack.indexOf(needle) >= 0;
}

// The entries of folded and rows run parallel to the library's list: position i in one is position
// i in the others. The string_view keys point into that list, so an index must not outlive the
// library state it was built from.
struct WexoSwatchesPaletteModel::LibraryIndex {
  struct Folded {
    icu::UnicodeString name, hex, group;
    bool grouped = false;
  };
  // The first swatch of each id; the keys view the library's ids.
  std::unordered_map<std::string_view, std::size_t> position;
  std::vector<Folded> folded;
  // Each swatch's row at full strength, unselected and unused.
  std::vector<WexoSwatchRowItem> rows;
};

WexoSwatchesPaletteModel::WexoSwatchesPaletteModel(WexoSwatchesVM& vm) : vm_(vm) {
  // Told before any published change, so the index is never read stale.
  vm_observer_ = vm_.add_observer([this] { index_.reset(); });
}

// The observer captures this, so it has to be removed here, or a later library change would call
// into a destroyed object.
WexoSwatchesPaletteModel::~WexoSwatchesPaletteModel() { vm_.remove_observer(vm_observer_); }

namespace {

// Takes the stored swatch s and its display copy d. The kind and a gradient's tooltip come from s,
// while the colour and label come from d at t percent, so a tint shows the colour derived from its
// parent.
void fillSwatchRow(WexoSwatchRowItem& item, const WexoSwatch& s, const WexoSwatch& d, double t) {
  const std::string tinted = d.tintedHex(t);
  item.label = WexoSwatchesPaletteModel::swatchLabel(d, t);
  item.tooltip = s.isNone() ? kPaletteNoneTip : s.isGradient() ? s.name : tinted;
  item.gridTooltip = s.isNone() ? std::string(kPaletteNoneTip) : item.label;
  item.argb = argbFromHex(tinted);
}

}  // namespace

// Returns the cached index or builds it in two passes. Ids are mapped for the whole library first
// because a tint may stand before its parent in the list.
const WexoSwatchesPaletteModel::LibraryIndex& WexoSwatchesPaletteModel::index() const {
  if (index_) return *index_;
  auto built = std::make_unique<LibraryIndex>();
  const std::vector<WexoSwatch>& list = vm_.swatches();
  built->position.reserve(list.size());
  // try_emplace leaves an existing entry alone, so the first of two swatches with the same id is
  // the one found.
  for (std::size_t i = 0; i < list.size(); ++i) built->position.try_emplace(list[i].id, i);
  built->folded.reserve(list.size());
  built->rows.reserve(list.size());
  for (const WexoSwatch& s : list) {
    built->folded.push_back({paletteFolded(s.name), paletteFolded(s.hex),
                             s.group ? paletteFolded(*s.group) : icu::UnicodeString(), s.group.has_value()});
    WexoSwatchRowItem item;
    item.swatchId = s.id;
    const WexoSwatch* parent = nullptr;
    // Repeats the rule of parentOf instead of calling it: parentOf goes through lookup back to
    // index(), which would recurse without end while index_ is still unset. A tint naming itself
    // as parent is treated as having none.
    if (s.isTint() && *s.parentId != s.id) {
      const auto at = built->position.find(*s.parentId);
      if (at != built->position.end()) parent = &list[at->second];
    }
    if (parent) {
      // Recoloured on a copy, since the list belongs to the swatches model.
      WexoSwatch display = s;
      display.swatchRowColor(*parent);
      fillSwatchRow(item, s, display, 100);
    } else {
      fillSwatchRow(item, s, s, 100);
    }
    item.isNone = s.isNone();
    item.isTint = s.isTint();
    if (s.gradient) item.gradient = makeGradientSpec(*s.gradient);
    // The order of the tests matters: a tint takes 0 before its inks are considered, so a CMYK
    // tint does not get 1.
    item.badge = s.isTint() || s.isGradient() ? 0 : s.isNone() ? 3 : s.isCMYK() ? 1 : 2;
    built->rows.push_back(std::move(item));
  }
  // Stored only once complete, so an exception during the build leaves no half-filled index
  // behind.
  index_ = std::move(built);
  return *index_;
}

// Builds the index if a library change has dropped it, then finds the id without scanning the
// list.
const WexoSwatch* WexoSwatchesPaletteModel::lookup(const std::string& id) const {
  const LibraryIndex& at = index();
  const auto found = at.position.find(id);
  return found == at.position.end() ? nullptr : &vm_.swatches()[found->second];
}

// Hands out a copy, which stays valid when the caller goes on to change the library.
std::optional<WexoSwatch> WexoSwatchesPaletteModel::find(const std::string& id) const {
  const WexoSwatch* swatch = lookup(id);
  return swatch ? std::optional<WexoSwatch>(*swatch) : std::nullopt;
}

// Null covers three cases: not a tint, a tint naming itself, and a parent that is no longer in the
// library. Callers then fall back to the swatch's own stored colour. A tint must carry a parentId,
// as it is read directly.
const WexoSwatch* WexoSwatchesPaletteModel::parentOf(const WexoSwatch& swatch) const {
  if (!swatch.isTint() || *swatch.parentId == swatch.id) return nullptr;
  return lookup(*swatch.parentId);
}

WexoSwatch WexoSwatchesPaletteModel::displaySwatch(const WexoSwatch& swatch) const {
  WexoSwatch display = swatch;
  if (const WexoSwatch* parent = parentOf(swatch)) display.swatchRowColor(*parent);
  return display;
}

std::optional<WexoSwatch> WexoSwatchesPaletteModel::selectedSwatch() const {
  return selectedID ? find(*selectedID) : std::nullopt;
}

// The two fields are public and can be set separately, so the primary swatch is merged in rather
// than assumed to be in the set.
std::set<std::string> WexoSwatchesPaletteModel::effectiveSelection() const {
  std::set<std::string> ids = selectedIDs;
  if (selectedID) ids.insert(*selectedID);
  return ids;
}

// Walks the library rather than the selection, so ids that no longer exist do not count. The set
// makes a repeated id count once.
std::int64_t WexoSwatchesPaletteModel::deletableSelectionCount() const {
  const std::set<std::string> ids = effectiveSelection();
  std::set<std::string> counted;
  for (const WexoSwatch& swatch : vm_.swatches()) {
    if (ids.contains(swatch.id) && !swatch.isNone()) counted.insert(swatch.id);
  }
  return static_cast<std::int64_t>(counted.size());
}

std::string WexoSwatchesPaletteModel::deleteSelectionTitle() const {
  const std::int64_t count = deletableSelectionCount();
  // Counts of 0 and 1 share the singular title; 3 gives "Delete 3 Swatches".
  return count < 2 ? std::string("Delete Swatch") : "Delete " + std::to_string(count) + " Swatches";
}

bool WexoSwatchesPaletteModel::reorderEnabled() const { return paletteTrimmed(findText, " \t").empty(); }

// The result ascends in library order. With the find field hidden or blank it holds each position;
// otherwise a swatch passes if its name, hex or group contains the query, so " blue " finds "Light
// Blue".
std::vector<std::size_t> WexoSwatchesPaletteModel::filteredPositions() const {
  const std::size_t count = vm_.swatches().size();
  std::vector<std::size_t> out;
  out.reserve(count);
  const std::string query = paletteTrimmed(findText, " \t");
  if (!showFind || query.empty()) {
    for (std::size_t i = 0; i < count; ++i) out.push_back(i);
    return out;
  }
  const icu::UnicodeString needle = paletteFolded(query);
  const std::vector<LibraryIndex::Folded>& folded = index().folded;
  for (std::size_t i = 0; i < count; ++i) {
    const LibraryIndex::Folded& f = folded[i];
    if (f.name.indexOf(needle) >= 0 || f.hex.indexOf(needle) >= 0 || (f.grouped && f.group.indexOf(needle) >= 0)) {
      out.push_back(i);
    }
  }
  return out;
}

std::vector<WexoSwatch> WexoSwatchesPaletteModel::filteredSwatches() const {
  const std::vector<WexoSwatch>& list = vm_.swatches();
  std::vector<WexoSwatch> out;
  for (std::size_t at : filteredPositions()) out.push_back(list[at]);
  return out;
}

// Sections come in this order: ungrouped swatches, groups by first appearance among the matches,
// then groups that hold no swatches in the order allGroups gives.
std::vector<WexoSwatchesPaletteModel::IndexSection> WexoSwatchesPaletteModel::indexSections() const {
  const std::vector<WexoSwatch>& list = vm_.swatches();
  IndexSection ungrouped;
  std::vector<IndexSection> grouped;
  std::unordered_map<std::string_view, std::size_t> sectionOf;
  for (std::size_t at : filteredPositions()) {
    const WexoSwatch& swatch = list[at];
    // An empty group name counts as no group.
    if (!swatch.group || swatch.group->empty()) {
      ungrouped.at.push_back(at);
      continue;
    }
    // The size of grouped is the index the new section is about to get. For swatches in Warm,
    // Cool, Warm, the first two get 0 and 1, and the third finds 0 again.
    auto [found, fresh] = sectionOf.try_emplace(*swatch.group, grouped.size());
    if (fresh) grouped.push_back({*swatch.group, {}});
    grouped[found->second].at.push_back(at);
  }
  std::vector<IndexSection> out;
  // The ungrouped section is kept even when empty if there is no grouped one, so an empty library
  // or a search without matches still yields a section.
  if (!ungrouped.at.empty() || grouped.empty()) out.push_back(std::move(ungrouped));
  for (IndexSection& section : grouped) out.push_back(std::move(section));
  // Collected from the whole library, not from the matches. Otherwise a group whose swatches were
  // all filtered out would pass for an empty group below.
  std::set<std::string_view> used;
  for (const WexoSwatch& swatch : list) {
    if (swatch.group && !swatch.group->empty()) used.insert(*swatch.group);
  }
  const std::string query = paletteTrimmed(findText, " \t");
  const bool filtering = showFind && !query.empty();
  for (const std::string& name : vm_.allGroups()) {
    if (used.contains(name)) continue;
    if (!filtering || foldedContains(name, query)) out.push_back({name, {}});
  }
  return out;
}

std::vector<WexoSwatchSection> WexoSwatchesPaletteModel::sections() const {
  const std::vector<WexoSwatch>& list = vm_.swatches();
  std::vector<WexoSwatchSection> out;
  for (const IndexSection& section : indexSections()) {
    WexoSwatchSection copy{section.group, {}};
    copy.swatches.reserve(section.at.size());
    for (std::size_t at : section.at) copy.swatches.push_back(list[at]);
    out.push_back(std::move(copy));
  }
  return out;
}

// Ids in displayed order, which differs from library order once groups are involved. Range
// selection and select-all depend on this order and on collapsed groups being left out.
std::vector<std::string> WexoSwatchesPaletteModel::visibleSwatchIds() const {
  const std::vector<WexoSwatch>& list = vm_.swatches();
  std::vector<std::string> ids;
  for (const IndexSection& section : indexSections()) {
    if (section.group && collapsedGroups.contains(*section.group)) continue;
    for (std::size_t at : section.at) ids.push_back(list[at].id);
  }
  return ids;
}

bool WexoSwatchesPaletteModel::tintPickerEnabled() const {
  const std::optional<WexoSwatch> selected = selectedSwatch();
  // With nothing selected the picker stays enabled, so a tint can be set before a swatch is
  // chosen.
  return !selected || !selected->isTint();
}

std::string WexoSwatchesPaletteModel::tintHelpText() const {
  const std::optional<WexoSwatch> selected = selectedSwatch();
  if (!selected || !selected->isTint()) {
    return "Tint (100% = solid color, 0% = white). Mixes toward white, not transparency. Always measured from the "
           "highlighted swatch's solid colour.";
  }
  const WexoSwatch* parent = parentOf(*selected);
  return "This swatch is already a tint of " + (parent ? parent->name : std::string("its base colour")) +
         ". Select the base swatch to change the tint.";
}

// ---- Rows ----

std::string WexoSwatchesPaletteModel::swatchLabel(const WexoSwatch& d, double t) {
  if (d.isNone() || d.isGradient()) return d.name;
  std::vector<std::string> parts{d.name};
  const std::string name = paletteLower(d.name);
  // A name that already spells out the colour is not followed by the same values again.
  if (name != paletteLower(d.componentsDescription()) && name != paletteLower(d.valueDescription())) {
    if (!d.isCMYK()) {
      const WexoRgb rgb = rgbFromHex(d.hex);
      const double channels[3] = {rgb.r, rgb.g, rgb.b};
      const char* keys[3] = {"R=", "G=", "B="};
      for (int i = 0; i < 3; ++i) {
        // Channels run from 0 to 1 and are scaled to 0 to 255, so 0.5 reads 128. Zero channels are
        // left out: a swatch "Brick" of #FF0000 at tint 40 reads "Brick R=255 — tint 40%".
        const long v = paletteRounded(channels[i] * 255);
        if (v > 0) parts.push_back(keys[i] + std::to_string(v));
      }
    } else {
      // Inks are percentages already and are not scaled. All four must be present on a swatch that
      // reports CMYK.
      const double inks[4] = {*d.c, *d.m, *d.y, *d.k};
      const char* keys[4] = {"C=", "M=", "Y=", "K="};
      for (int i = 0; i < 4; ++i) {
        const long v = paletteRounded(inks[i]);
        if (v > 0) parts.push_back(keys[i] + std::to_string(v));
      }
    }
  }
  if (t < 100) parts.push_back("\u2014 tint " + std::to_string(paletteRounded(t)) + "%");
  std::string out;
  for (const std::string& part : parts) out += (out.empty() ? "" : " ") + part;
  return out;
}

// Starts from the cached rows and adds what changes without a library edit: selection, usage
// counts, the palette's tint and the group headers. The ungrouped section gets no header.
std::vector<WexoSwatchRowItem> WexoSwatchesPaletteModel::rowItems() const {
  std::vector<WexoSwatchRowItem> items;
  const std::map<std::string, std::int32_t>& usage = vm_.usage();
  const std::vector<WexoSwatch>& list = vm_.swatches();
  const std::vector<IndexSection> shown = indexSections();
  const LibraryIndex& cached = index();
  for (const IndexSection& section : shown) {
    if (section.group) {
      WexoSwatchRowItem header;
      header.isHeader = true;
      header.groupName = *section.group;
      // Counts the swatches that pass the current search, and is filled in for a collapsed group
      // too.
      header.groupCount = static_cast<std::int64_t>(section.at.size());
      const bool collapsed = collapsedGroups.contains(*section.group);
      header.groupCollapsed = collapsed;
      items.push_back(std::move(header));
      if (collapsed) continue;
    }
    for (std::size_t at : section.at) {
      const WexoSwatch& s = list[at];
      // A copy, so the tint, usage and selection set below do not leak into the cached row.
      WexoSwatchRowItem item = cached.rows[at];
      // Only the primary swatch is shown at the palette's tint.
      if (selectedID == s.id && tint != 100) fillSwatchRow(item, s, displaySwatch(s), tint);
      const auto count = usage.find(s.id);
      item.usage = count == usage.end() ? 0 : count->second;
      item.selected = selectedID == s.id || selectedIDs.contains(s.id);
      items.push_back(std::move(item));
    }
  }
  return items;
}

// ---- Following the document's paint ----

std::string WexoSwatchesPaletteModel::matchColour(const WexoSwatch& s) const {
  // The colour a swatch stands for when compared with paint. The palette's tint plays no part
  // here.
  const WexoSwatch* parent = parentOf(s);
  if (!parent) return s.hex;
  const double p = std::clamp(*s.tintPercent, 0.0, 100.0);
  // With a CMYK parent the inks themselves are scaled, so M=80 at 25 percent becomes M=20. Other
  // parents go through the hex mix below.
  if (parent->isCMYK()) return hexOfInks(*parent->c * p / 100, *parent->m * p / 100, *parent->y * p / 100, *parent->k * p / 100);
  return parent->tintedHex(p);
}

// The first match in library order wins. The paint and the swatch are both reduced to
// swatchHexKey, so "#fff" finds a swatch stored as "#FFFFFF".
std::optional<std::string> WexoSwatchesPaletteModel::swatchIdMatchingHex(std::string_view hex) const {
  const std::string key = swatchHexKey(hex);
  for (const WexoSwatch& s : vm_.swatches()) {
    if (key == "NONE") {
      if (s.isNone()) return s.id;
      continue;
    }
    // A None swatch or a gradient never answers for a plain colour, whatever its hex field holds.
    if (s.isNone() || s.isGradient()) continue;
    if (swatchHexKey(matchColour(s)) == key) return s.id;
  }
  return std::nullopt;
}

// Unlike swatchIdMatchingHex, this compares at the palette's tint. A swatch applied at 50 percent
// therefore still matches the paint it produced, and the sync leaves it selected.
bool WexoSwatchesPaletteModel::swatchMatchesPaint(const WexoSwatch& swatch, const std::string& paintHex) const {
  if (swatch.isGradient() || paintHex.empty()) return false;
  const std::string key = swatchHexKey(paintHex);
  if (key == "NONE") return swatch.isNone();
  if (swatch.isNone()) return false;
  return swatchHexKey(displaySwatch(swatch).tintedHex(tint)) == key;
}

// Tries a non-tint named "white" in any case, then the first swatch that is not None, then the
// first of all. Only an empty library gives no answer.
std::optional<std::string> WexoSwatchesPaletteModel::defaultBaseSwatchId() const {
  const std::vector<WexoSwatch>& list = vm_.swatches();
  for (const WexoSwatch& s : list) {
    if (!s.isTint() && paletteLower(s.name) == "white") return s.id;
  }
  for (const WexoSwatch& s : list) {
    if (!s.isNone()) return s.id;
  }
  if (!list.empty()) return list.front().id;
  return std::nullopt;
}

// Leaves the pin and the Shift anchor as they are; the sync calls it with the pin already cleared.
void WexoSwatchesPaletteModel::selectSingle(const std::string& id) {
  selectedID = id;
  selectedIDs = {id};
  if (tint != 100) resetTint();
}

// The checks run from strongest claim to weakest: a pinned multi-selection, mixed paint, the
// current swatch if it still fits, a swatch matching the paint, and last the default swatch.
void WexoSwatchesPaletteModel::syncSelectionWithPaint(const std::string& paintHex) {
  const std::vector<WexoSwatch>& list = vm_.swatches();
  if (list.empty()) return;
  if (multi_pinned) {
    std::set<std::string> live;
    for (const std::string& id : selectedIDs) {
      if (lookup(id)) live.insert(id);
    }
    // While a pinned id survives, the paint is ignored. Ids that have left the library are
    // dropped, and a lost primary is replaced by the first survivor in library order.
    if (!live.empty()) {
      selectedIDs = live;
      if (selectedID && live.contains(*selectedID)) return;
      for (const WexoSwatch& s : list) {
        if (live.contains(s.id)) {
          selectedID = s.id;
          break;
        }
      }
      return;
    }
    // None of the pinned swatches exists any more, so the selection goes back to following the
    // paint.
    multi_pinned = false;
  }
  if (paletteLower(paintHex) == "mixed") {
    selectedID.reset();
    selectedIDs.clear();
    return;
  }
  if (std::optional<WexoSwatch> selected = selectedSwatch()) {
    // Empty paint gives nothing to follow, so a selection that still exists stays.
    if (paintHex.empty() || swatchMatchesPaint(*selected, paintHex)) return;
  }
  if (!paintHex.empty()) {
    if (std::optional<std::string> id = swatchIdMatchingHex(paintHex)) {
      selectSingle(*id);
      return;
    }
  }
  // Also reached when the paint is a colour the library does not hold.
  if (std::optional<std::string> id = defaultBaseSwatchId()) selectSingle(*id);
}

// ---- Gestures ----

void WexoSwatchesPaletteModel::chooseTint(double percent, SVGPanelEnumColorType target) {
  // An unchanged value stops here. This is how a picker reporting back the palette's own reset to
  // 100 applies nothing.
  if (percent == tint) return;
  tint = std::clamp(percent, 0.0, 100.0);
  const std::optional<WexoSwatch> selected = selectedSwatch();
  // The new tint has been stored by now, so it takes effect on the next swatch clicked even when
  // nothing is applied here.
  if (!selected || selected->isNone()) return;
  vm_.applySwatch(*selected, target == SVGPanelEnumColorType::stroke ? WexoSwatchesVM::Target::stroke
                                                                      : WexoSwatchesVM::Target::fill,
                  tint);
}

void WexoSwatchesPaletteModel::clickSwatch(const std::string& id, bool shift, bool command, bool alt,
                                           SVGPanelEnumColorType target) {
  const std::optional<WexoSwatch> swatch = find(id);
  if (!swatch) return;
  // Command takes precedence: with both keys held the click toggles one swatch instead of
  // extending a range.
  if (shift && !command) {
    rangeSelect(id);
    return;
  }
  if (command) {
    if (selectedIDs.erase(id) > 0) {
      if (selectedID == id) {
        // The first remaining id in library order, so the choice is stable.
        selectedID.reset();
        for (const WexoSwatch& s : vm_.swatches()) {
          if (selectedIDs.contains(s.id)) {
            selectedID = s.id;
            break;
          }
        }
        // Reached when none of the remaining ids is in the library; the smallest id then serves.
        if (!selectedID && !selectedIDs.empty()) selectedID = *selectedIDs.begin();
      }
    } else {
      selectedIDs.insert(id);
      selectedID = id;
    }
    anchorID = id;
    // A single remaining swatch is not pinned, so the next sync may move the selection to match
    // the paint.
    multi_pinned = selectedIDs.size() > 1;
    return;
  }
  // A plain click settles the selection before calling the swatches model, so code that reads the
  // palette during that call sees the new state. The swatch is a copy and survives a library
  // change.
  multi_pinned = false;
  selectedID = id;
  selectedIDs = {id};
  anchorID = id;
  // A tint carries its own strength, so it is applied at 100 and the palette's tint is reset to
  // agree.
  if (swatch->isTint() && tint != 100) resetTint();
  const WexoSwatchesVM::Target side =
      target == SVGPanelEnumColorType::stroke ? WexoSwatchesVM::Target::stroke : WexoSwatchesVM::Target::fill;
  if (swatch->isGradient()) {
    vm_.applyGradient(*swatch, side);
    return;
  }
  vm_.applySwatch(*swatch, side, swatch->isTint() ? 100 : tint, alt);
}

void WexoSwatchesPaletteModel::rangeSelect(const std::string& id) {
  const std::vector<std::string> order = visibleSwatchIds();
  const auto clicked = std::find(order.begin(), order.end(), id);
  if (clicked == order.end()) return;
  const std::size_t clickedIndex = static_cast<std::size_t>(clicked - order.begin());
  std::size_t anchorIndex = clickedIndex;
  // The range starts at the anchor, else at the primary swatch, else at the clicked one. A start
  // hidden by a search or a collapsed group is not in the order, and the range shrinks to the
  // clicked swatch.
  const std::optional<std::string> anchor = anchorID ? anchorID : selectedID;
  if (anchor) {
    const auto at = std::find(order.begin(), order.end(), *anchor);
    if (at != order.end()) anchorIndex = static_cast<std::size_t>(at - order.begin());
  }
  const std::size_t lo = std::min(anchorIndex, clickedIndex);
  const std::size_t hi = std::max(anchorIndex, clickedIndex);
  // The end of the range is exclusive, hence the + 1: positions 2 to 5 select four swatches.
  selectedIDs = std::set<std::string>(order.begin() + static_cast<std::ptrdiff_t>(lo),
                                      order.begin() + static_cast<std::ptrdiff_t>(hi) + 1);
  selectedID = id;
  // An existing anchor is kept, so repeated Shift clicks pivot around the same swatch.
  if (!anchorID) anchorID = order[anchorIndex];
  multi_pinned = true;
}

void WexoSwatchesPaletteModel::rightPressSwatch(const std::string& id) {
  const std::optional<WexoSwatch> swatch = find(id);
  if (!swatch) return;
  // Pressing inside a multi-selection moves only the primary, so a menu command can still act on
  // the whole set. A press elsewhere selects that swatch alone; neither applies paint.
  if (selectedIDs.size() > 1 && selectedIDs.contains(id)) {
    selectedID = id;
    return;
  }
  multi_pinned = false;
  selectedID = id;
  selectedIDs = {id};
  if (swatch->isTint() && tint != 100) resetTint();
}

bool WexoSwatchesPaletteModel::doubleClickSwatch(const std::string& id) {
  const std::optional<WexoSwatch> swatch = find(id);
  if (!swatch) return false;
  multi_pinned = false;
  selectedID = id;
  selectedIDs = {id};
  // None and gradients are still selected, but report false.
  return !swatch->isNone() && !swatch->isGradient();
}

void WexoSwatchesPaletteModel::selectAllVisible() {
  const std::vector<std::string> order = visibleSwatchIds();
  if (order.empty()) return;
  selectedIDs = std::set<std::string>(order.begin(), order.end());
  // The primary stays if it is among the visible swatches; otherwise the first one shown takes
  // over.
  if (!selectedID || !selectedIDs.contains(*selectedID)) selectedID = order.front();
  anchorID = selectedID;
  multi_pinned = true;
}

void WexoSwatchesPaletteModel::cancelSelection(const std::string& paintHex) {
  // The pin has to go first, or the sync below would return early and keep the multi-selection.
  multi_pinned = false;
  anchorID.reset();
  selectedIDs.clear();
  if (selectedID) selectedIDs.insert(*selectedID);
  syncSelectionWithPaint(paintHex);
}

void WexoSwatchesPaletteModel::deleteSelectedSwatches() {
  std::set<std::string> ids = effectiveSelection();
  // None is taken out of the request. If nothing else is left, the method returns with the
  // selection untouched.
  for (const WexoSwatch& s : vm_.swatches()) {
    if (s.isNone()) ids.erase(s.id);
  }
  // Ids the library no longer holds are no part of the step.
  std::erase_if(ids, [&](const std::string& id) { return !lookup(id); });
  if (ids.empty()) return;
  vm_.deleteSwatches(ids);
  // Cleared only after the call, leaving no primary until a gesture or the next sync picks one.
  selectedID.reset();
  selectedIDs.clear();
  anchorID.reset();
  multi_pinned = false;
}

std::set<std::string> WexoSwatchesPaletteModel::highlightedSwatchIds() const {
  const std::set<std::string> chosen = effectiveSelection();
  std::set<std::string> ids;
  for (const WexoSwatch& s : vm_.swatches()) {
    if (chosen.contains(s.id) && !s.isNone()) ids.insert(s.id);
  }
  return ids;
}

void WexoSwatchesPaletteModel::moveHighlightedToGroup(const std::string& pressed, std::optional<std::string> group) {
  std::set<std::string> ids = highlightedSwatchIds();
  // The pressed swatch moves even when it is not part of the selection.
  ids.insert(pressed);
  // Expands the destination so the moved swatches can be seen. This has to precede the next line,
  // which moves group away.
  if (group) collapsedGroups.erase(*group);
  vm_.moveSwatches(std::move(ids), std::move(group));
}

void WexoSwatchesPaletteModel::duplicateSwatch(const WexoSwatch& swatch) {
  multi_pinned = false;
  if (swatch.isNone() || swatch.isGradient()) return;
  if (swatch.isTint()) {
    // A tint with a living parent is duplicated as another tint of that parent. If that fails, the
    // method stops without making a plain copy; a tint whose parent is gone is copied like any
    // other swatch below.
    if (std::optional<WexoSwatch> base = vm_.parentSwatch(swatch)) {
      if (std::optional<WexoSwatch> made = vm_.addTint(*base, *swatch.tintPercent)) {
        selectedID = made->id;
        selectedIDs = {made->id};
      }
      return;
    }
  }
  const WexoSwatch made = vm_.duplicateSwatch(swatch);
  selectedID = made.id;
  selectedIDs = {made.id};
}

std::optional<WexoSwatch> WexoSwatchesPaletteModel::newTintSwatch(const WexoSwatch& base) {
  if (base.isNone() || base.isTint() || base.isGradient()) return std::nullopt;
  // Uses the palette's tint, so the reset to 100 must come after it. A failure leaves the pin,
  // selection and tint as they were.
  std::optional<WexoSwatch> made = vm_.addTint(base, tint);
  if (!made) return std::nullopt;
  multi_pinned = false;
  selectedID = made->id;
  selectedIDs = {made->id};
  if (tint != 100) resetTint();
  return made;
}

WexoNewSwatchSeed WexoSwatchesPaletteModel::newSwatchSeed(const std::string& paintHex, bool paintIsDescribed) const {
  if (paintIsDescribed) return {};
  std::string digits = paletteTrimmed(paintHex, " \t\r\n");
  if (!digits.empty() && digits.front() == '#') digits.erase(0, 1);
  // Drops the last two of eight digits, so "#11223380" seeds #112233.
  if (digits.size() == 8) digits.resize(6);
  const bool hexDigits =
      std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
  // Text of another length or with a non-hex character falls back to the default black seed.
  if ((digits.size() != 3 && digits.size() != 6) || !hexDigits) return {};
  WexoNewSwatchSeed seed{swatchHexKey("#" + digits), std::nullopt};
  const std::optional<std::string> id = swatchIdMatchingHex(seed.hex);
  if (!id) return seed;
  const std::optional<WexoSwatch> match = find(*id);
  if (!match) return seed;
  // A matched tint is read through its display copy, so the inks follow its parent. Without a CMYK
  // match the seed carries the hex alone.
  const WexoSwatch record = displaySwatch(*match);
  if (record.isCMYK()) seed.cmyk = WexoCMYKPercent{*record.c, *record.m, *record.y, *record.k};
  return seed;
}

std::optional<WexoSwatch> WexoSwatchesPaletteModel::applyNewSwatchResult(const WexoNewSwatchResult& result) {
  multi_pinned = false;
  std::optional<WexoSwatch> made;
  switch (result.kind) {
    case WexoNewSwatchModel::cmyk:
      made = vm_.addSwatch(result.name, result.hex, true, result.cmyk);
      break;
    case WexoNewSwatchModel::rgb:
      made = vm_.addSwatch(result.name, result.hex, false, std::nullopt);
      break;
    case WexoNewSwatchModel::spot:
      made = vm_.addSpotSwatch(result.name, result.hex, result.cmyk, result.library);
      break;
    case WexoNewSwatchModel::tint:
      // The base is looked up again by id, because the library may have changed while the dialog
      // was open.
      if (std::optional<WexoSwatch> base = find(result.parentId)) made = vm_.addTint(*base, result.percent);
      break;
  }
  if (!made) return std::nullopt;
  selectedID = made->id;
  selectedIDs = {made->id};
  return made;
}

std::string WexoSwatchesPaletteModel::importSwatchFile(const std::filesystem::path& file) {
  constexpr std::uintmax_t kLargest = 64ull << 20;
  const std::string fileName = file.filename().string();
  std::error_code ec;
  // The error_code form reports failure without throwing. On failure the size is meaningless, so
  // ec is tested before it below.
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  std::vector<std::uint8_t> bytes;
  std::ifstream in(file, std::ios::binary);
  if (ec || size > kLargest || !in) return "Could not read " + fileName + ".";
  bytes.resize(static_cast<std::size_t>(size));
  // Catches a file that became shorter after its size was taken. An empty file skips the read and
  // goes on with no bytes.
  if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
    return "Could not read " + fileName + ".";
  }
  // The file name without its extension names the group: "Autumn.ase" imports into "Autumn".
  const std::string group = file.stem().string();
  const std::size_t n = vm_.importSwatches(WexoASEReader::entries(bytes, fileName), group);
  if (n == 0) return "No colors were found in " + fileName + ".";
  collapsedGroups.erase(group);
  return n == 1 ? "1 swatch imported from " + group : std::to_string(n) + " swatches imported from " + group;
}

std::string WexoSwatchesPaletteModel::applyUnusedResult(const WexoSwatchesVM::WexoUnusedResult& result) {
  // An unreadable or empty answer returns before the selection is touched.
  if (!result.readable) return "Couldn't read swatch usage \u2014 nothing selected.";
  if (result.ids.empty()) return "No unused swatches \u2014 every swatch is used in this document.";
  selectedIDs = result.ids;
  // The primary becomes the first named swatch in library order, and stays empty if the library
  // holds none of them.
  selectedID.reset();
  for (const WexoSwatch& s : vm_.swatches()) {
    if (result.ids.contains(s.id)) {
      selectedID = s.id;
      break;
    }
  }
  // Pinned even for one swatch, since the document's paint would otherwise replace the selection
  // at the next sync.
  multi_pinned = true;
  const std::size_t n = result.ids.size();
  return n == 1 ? std::string("1 unused swatch selected.") : std::to_string(n) + " unused swatches selected.";
}

void WexoSwatchesPaletteModel::toggleGroupCollapsed(const std::string& group) {
  // erase returns 0 when the group was not collapsed, so one call both tests the state and expands
  // the group.
  if (collapsedGroups.erase(group) == 0) collapsedGroups.insert(group);
}

}  // namespace brenlow
