// The font family picker's list.

#include "Brenlow/models/text/WexoFontFamilyList.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <set>
#include <tuple>

#include "Brenlow/models/palettes/font_menu_state.h"
#include "Brenlow/models/text/WexoFontPreview.h"
#include "Brenlow/models/text/font_family_collation.h"
#include "Brenlow/models/text/font_list_entries.h"
#include "Brenlow/models/window-state/SVGFontCollection.h"
#include "packages/utilities/foundation/extensions.h"
#include "platform/user_defaults.h"
#include "platform/utf8.h"

namespace brenlow {

// Builds the entry list of a font family picker and runs the picker while it is open. The
// constructor splits the marked entries back into recent families and all families, and search and
// category then filter both parts anew at each query. Row indexes count the visible recents first
// and the other families after them. Arrow keys go through activate, which previews the family,
// while a search or filter change moves the active family without a preview. appear arms the
// preview session, and disappear cancels it unless choose ran before.
const std::vector<WexoFontFamilyCategoryRow>& fontFamilyCategoryRows() {
  static const std::vector<WexoFontFamilyCategoryRow> rows = {
      {WexoFontFamilyCategory::all, "all", "All"},
      {WexoFontFamilyCategory::variants, "variants", "Variants"},
      {WexoFontFamilyCategory::variable, "variable", "Variable"},
  };
  return rows;
}

// A value outside the table gives "all", the same fallback as in the reverse lookup, so what
// setCategory stores can be read back. The views point at string literals and stay valid.
std::string_view rawValue(WexoFontFamilyCategory category) {
  for (const WexoFontFamilyCategoryRow& row : fontFamilyCategoryRows()) {
    if (row.category == category) return row.raw;
  }
  return "all";
}

WexoFontFamilyCategory fontFamilyCategoryFromRaw(std::string_view raw) {
  for (const WexoFontFamilyCategoryRow& row : fontFamilyCategoryRows()) {
    if (row.raw == raw) return row.category;
  }
  return WexoFontFamilyCategory::all;
}

std::vector<std::string> fontFamilyPickerEntries(const std::vector<std::string>& installed,
                                                 std::string_view selectedFamily, bool familyMixed,
                                                 const std::vector<std::string>& recents) {
  std::vector<std::string> names;
  // Holds views into `installed`, not into `names`, whose strings may move.
  std::set<std::string_view> seen;
  names.reserve(installed.size() + 1);
  for (const std::string& name : installed) {
    if (!name.empty() && seen.insert(name).second) names.push_back(name);
  }
  // Tested after the filter, so a list of nothing but empty names also gets the fallback families.
  if (names.empty()) names = {"Helvetica", "Arial", "Times New Roman", "Courier"};
  // Text can use a family that is not installed; it still gets a row. Adding it before the sort
  // puts it in its display place, and markers are kept out.
  if (!selectedFamily.empty() && isFamilyEntry(selectedFamily) &&
      std::find(names.begin(), names.end(), selectedFamily) == names.end()) {
    names.emplace_back(selectedFamily);
  }
  sortFamiliesForDisplay(names);
  std::vector<std::string> entries;
  // The 3 covers the mixed placeholder, the recents header and the separator.
  entries.reserve(names.size() + recents.size() + 3);
  if (familyMixed) entries.emplace_back(kMixedFamilyEntry);
  // Recents keep the caller's order and are not removed from the families below, so a recent
  // family can have two rows. The markers are written only as a pair, which splitRecents relies
  // on.
  if (!recents.empty()) {
    entries.emplace_back(kRecentHeaderEntry);
    entries.insert(entries.end(), recents.begin(), recents.end());
    entries.emplace_back(kRecentSeparatorEntry);
  }
  entries.insert(entries.end(), std::make_move_iterator(names.begin()), std::make_move_iterator(names.end()));
  return entries;
}

WexoFontFamilyList::WexoFontFamilyList(Setup setup)
    : families_(std::move(setup.families)),
      selection_(std::move(setup.selection)),
      preview_text_(std::move(setup.previewText)),
      bridge_(std::move(setup.bridge)),
      on_choose_(std::move(setup.onChoose)),
      dismiss_(std::move(setup.dismiss)),
      defaults_(setup.defaults ? setup.defaults : &platform::UserDefaults::shared()),
      preview_(setup.preview),
      facts_(std::move(setup.facts)) {
  // Each fact is defaulted on its own, so a setup can replace one and keep the others. passes and
  // appear call them without checking for an empty function.
  if (!facts_.has_variants) facts_.has_variants = [](const std::string& f) { return SVGFontCollection::hasMultipleFaces(f); };
  if (!facts_.is_variable) facts_.is_variable = [](const std::string& f) { return SVGFontCollection::isVariable(f); };
  if (!facts_.has_colour) facts_.has_colour = [](const std::string& f) { return SVGFontCollection::isColorFamily(f); };
  if (!facts_.warm) facts_.warm = [](std::vector<std::string> f) { SVGFontCollection::prewarm(std::move(f)); };
  std::tie(recents_, all_) = splitRecents(families_);
  category_ = fontFamilyCategoryFromRaw(defaults_->get_string(kCategoryKey, "all"));
}

WexoFontPreview& WexoFontFamilyList::preview() const { return preview_ ? *preview_ : WexoFontPreview::shared(); }

std::pair<std::vector<std::string>, std::vector<std::string>> WexoFontFamilyList::splitRecents(
    const std::vector<std::string>& families) {
  std::pair<std::vector<std::string>, std::vector<std::string>> parts;
  // Families outside the two markers belong to the full list. For example, header, Arial,
  // separator, Arial, Courier gives the recents {Arial} and the rest {Arial, Courier}.
  bool in_recents = false;
  for (const std::string& entry : families) {
    if (entry == kRecentHeaderEntry) {
      in_recents = true;
    } else if (entry == kRecentSeparatorEntry) {
      in_recents = false;
    } else if (isFamilyEntry(entry)) {
      (in_recents ? parts.first : parts.second).push_back(entry);
    }
  }
  return parts;
}

std::string WexoFontFamilyList::sampleText(std::string_view previewText) {
  std::string joined;
  bool pending_space = false;
  std::size_t pos = 0;
  while (pos < previewText.size()) {
    const std::size_t at = pos;
    char32_t c;
    // A malformed sequence becomes one replacement character and the scan resumes one byte after
    // its start, so the loop moves on whatever the failed call did to `pos`.
    if (!platform::next_code_point(previewText, &pos, &c)) {
      c = 0xFFFD;
      pos = at + 1;
    }
    if (u_isUWhiteSpace(static_cast<UChar32>(c))) {
      // A space is only noted here and written before the next visible character. Leading white
      // space is dropped, a run becomes one space, and trailing white space never gets in.
      pending_space = !joined.empty();
      continue;
    }
    if (pending_space) joined += ' ';
    pending_space = false;
    platform::append_utf8(joined, c);
  }
  // Trimmed after the cut, since the cut can fall just behind a space: "Character Map" is cut to
  // "Character " and becomes "Character".
  const std::string sample = utilities::trimmed(utilities::first_characters(joined, kSampleCharacters));
  return sample.empty() ? std::string("Sample") : sample;
}

std::string WexoFontFamilyList::rowId(bool recent, std::string_view family) {
  return (recent ? "r:" : "a:") + std::string(family);
}

std::string WexoFontFamilyList::search() const {
  std::size_t begin = query_.find_first_not_of(" \t");
  // A query of blanks alone counts as no search, so it hides nothing.
  if (begin == std::string::npos) return {};
  std::size_t end = query_.find_last_not_of(" \t");
  return query_.substr(begin, end - begin + 1);
}

bool WexoFontFamilyList::passes(const std::string& family, const std::string& search) const {
  // The name is compared first, so the font facts, which may have to be computed, are asked only
  // for families that match the search.
  if (!search.empty() && !familyNameContains(family, search)) return false;
  switch (category_) {
    case WexoFontFamilyCategory::all:
      return true;
    case WexoFontFamilyCategory::variants:
      return facts_.has_variants(family);
    case WexoFontFamilyCategory::variable:
      // Colour families are listed under the variable category too.
      return facts_.is_variable(family) || facts_.has_colour(family);
  }
  return true;
}

std::vector<std::string> WexoFontFamilyList::visible(const std::vector<std::string>& part) const {
  const std::string s = search();
  // Without a filter the part is returned whole and no font fact is asked.
  if (s.empty() && category_ == WexoFontFamilyCategory::all) return part;
  std::vector<std::string> out;
  for (const std::string& family : part) {
    if (passes(family, s)) out.push_back(family);
  }
  return out;
}

std::vector<std::string> WexoFontFamilyList::visibleRecents() const { return visible(recents_); }
std::vector<std::string> WexoFontFamilyList::visibleFamilies() const { return visible(all_); }

std::optional<std::string> WexoFontFamilyList::appear() {
  fontFamilyListOpen = true;
  sample_ = sampleText(preview_text_);
  std::shared_ptr<WexoEditorEngine> bridge = bridge_.lock();
  // An engine that is already gone must not overwrite an earlier hint.
  if (bridge) preview().hinted = bridge;
  preview().armSession(bridge);
  std::vector<std::string> warm = recents_;
  warm.insert(warm.end(), all_.begin(), all_.end());
  facts_.warm(std::move(warm));
  // Set directly instead of through activate, so opening the list sends no preview. A marker or
  // the mixed placeholder leaves no row active.
  if (isFamilyEntry(selection_)) active_ = selection_;
  if (!active_) return std::nullopt;
  // Centres the row among all families, even when the selection is also a recent one.
  return rowId(false, *active_);
}

void WexoFontFamilyList::disappear() {
  fontFamilyListOpen = false;
  // After a choice the session is left alone, because cancelling one that is still armed would
  // bring back the text's own fonts.
  if (!committed_) preview().cancel();
}

void WexoFontFamilyList::setQuery(std::string query) {
  query_ = std::move(query);
  keepActiveVisible();
}

void WexoFontFamilyList::setCategory(WexoFontFamilyCategory category) {
  category_ = category;
  // The list made at the next opening reads this in its constructor.
  defaults_->set(kCategoryKey, std::string(rawValue(category)));
  keepActiveVisible();
}

void WexoFontFamilyList::setPreviewText(std::string_view previewText) {
  preview_text_ = std::string(previewText);
  std::string sample = sampleText(previewText);
  if (sample != sample_) sample_ = std::move(sample);
}

void WexoFontFamilyList::activate(const std::string& family, std::optional<std::size_t> row) {
  // Stored before the early return: moving between the two rows of a recent family changes the row
  // but not the family, and the next arrow key must start from the new row.
  active_row_ = row;
  if (active_ == family) return;
  active_ = family;
  preview().preview(family);
}

void WexoFontFamilyList::choose(const std::string& family) {
  // Raised before the callback, so that if the callback closes the list, disappear already sees
  // the choice.
  committed_ = true;
  if (on_choose_) on_choose_(family);
}

std::optional<std::string> WexoFontFamilyList::moveActive(int step) {
  const std::vector<std::string> recents = visibleRecents();
  std::vector<std::string> rows = recents;
  const std::vector<std::string> rest = visibleFamilies();
  rows.insert(rows.end(), rest.begin(), rest.end());
  if (rows.empty()) return std::nullopt;
  std::ptrdiff_t target;
  // A recent family has two rows: the one last made active, else the first.
  auto found = active_ ? std::find(rows.begin(), rows.end(), *active_) : rows.end();
  // The remembered row counts only while it still holds the active family. With rows Arial, Arial,
  // Courier and row 1 active, down goes to row 2; a search by name would find row 0 and lead back
  // to row 1 each time.
  if (active_ && active_row_ && *active_row_ < rows.size() && rows[*active_row_] == *active_) {
    target = static_cast<std::ptrdiff_t>(*active_row_) + step;
  } else if (found != rows.end()) {
    target = (found - rows.begin()) + step;
  } else {
    // With no visible active family, down starts at the first row and up at the last.
    target = step > 0 ? 0 : static_cast<std::ptrdiff_t>(rows.size()) - 1;
  }
  // At either end the target stays on the same row, and activate then sends nothing.
  target = std::clamp<std::ptrdiff_t>(target, 0, static_cast<std::ptrdiff_t>(rows.size()) - 1);
  const std::string family = rows[static_cast<std::size_t>(target)];
  activate(family, static_cast<std::size_t>(target));
  return rowId(static_cast<std::size_t>(target) < recents.size(), family);
}

void WexoFontFamilyList::keepActiveVisible() {
  const std::vector<std::string> recents = visibleRecents();
  const std::vector<std::string> rest = visibleFamilies();
  auto shown = [&](const std::string& f) {
    return std::find(recents.begin(), recents.end(), f) != recents.end() ||
           std::find(rest.begin(), rest.end(), f) != rest.end();
  };
  // The index belonged to the rows before the change, so it is dropped even when the family stays
  // visible.
  active_row_.reset();
  if (active_ && shown(*active_)) return;
  if (!recents.empty()) {
    active_ = recents.front();
  } else if (!rest.empty()) {
    active_ = rest.front();
  } else {
    active_.reset();
  }
}

std::optional<std::string> WexoFontFamilyList::handleKey(Key key) {
  switch (key) {
    case Key::down:
      return moveActive(1);
    case Key::up:
      return moveActive(-1);
    case Key::enter:
      // With no active row, Enter does nothing and the list stays open.
      if (active_) choose(*active_);
      return std::nullopt;
    case Key::escape:
      // `committed_` is not raised here, so disappear will cancel the preview.
      if (dismiss_) dismiss_();
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace brenlow
