#pragma once

// The family list of the font family picker, as a view model: the recent
// families above all families, a search and a category filter, the row that
// the keyboard or the pointer made active (previewed live on the selected
// text), and the choice. One list is made each time the picker opens; only
// the category outlives it, in the user defaults. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {
class UserDefaults;
}

namespace brenlow {

class WexoEditorEngine;
class WexoFontPreview;

enum class WexoFontFamilyCategory { all, variants, variable };

// One row per category in segment order: stored raw value and English title.
struct WexoFontFamilyCategoryRow {
  WexoFontFamilyCategory category;
  std::string_view raw;
  std::string_view title;
};
const std::vector<WexoFontFamilyCategoryRow>& fontFamilyCategoryRows();
std::string_view rawValue(WexoFontFamilyCategory category);
// Anything but a raw value reads as `all`.
WexoFontFamilyCategory fontFamilyCategoryFromRaw(std::string_view raw);

// The entries a family picker is given: "— mixed —" first when the
// selection mixes families, then the recents between their markers, then
// the installed families (repeats and empty names dropped; the fallback
// families when none; the shown family added when missing) in display order.
std::vector<std::string> fontFamilyPickerEntries(const std::vector<std::string>& installed,
                                                 std::string_view selectedFamily, bool familyMixed,
                                                 const std::vector<std::string>& recents);

class WexoFontFamilyList {
 public:
  static constexpr std::string_view kCategoryKey = "WexoFontFilterCategory";
  static constexpr std::size_t kSampleCharacters = 10;

  // What the category filters ask of a family; the font catalogue's cached
  // answers by default (computed on the spot when missing).
  struct FamilyFacts {
    std::function<bool(const std::string&)> has_variants;
    std::function<bool(const std::string&)> is_variable;
    std::function<bool(const std::string&)> has_colour;
    // Fills the caches of those answers ahead, off the main thread.
    std::function<void(std::vector<std::string>)> warm;
  };

  struct Setup {
    // The picker's entries, markers included.
    std::vector<std::string> families;
    std::string selection;
    std::string previewText;
    std::weak_ptr<WexoEditorEngine> bridge;
    std::function<void(const std::string& family)> onChoose;
    // Closes the list without a choice.
    std::function<void()> dismiss;
    platform::UserDefaults* defaults = nullptr;  // the shared store when null
    WexoFontPreview* preview = nullptr;          // the shared preview when null
    FamilyFacts facts;                           // parts left empty take the defaults
  };

  explicit WexoFontFamilyList(Setup setup);
  WexoFontFamilyList(const WexoFontFamilyList&) = delete;
  WexoFontFamilyList& operator=(const WexoFontFamilyList&) = delete;

  // The recents (between the header and the separator) and the rest, in
  // order; markers and the mixed placeholder are dropped.
  static std::pair<std::vector<std::string>, std::vector<std::string>> splitRecents(
      const std::vector<std::string>& families);
  // Words of the preview text joined by single spaces, its first ten
  // characters trimmed; "Sample" when nothing is left.
  static std::string sampleText(std::string_view previewText);
  // "r:" + family for a recent row, "a:" + family for a row of all families.
  static std::string rowId(bool recent, std::string_view family);

  // Filtered by the search (trimmed of spaces and tabs) and the category;
  // never sorted.
  std::vector<std::string> visibleRecents() const;
  std::vector<std::string> visibleFamilies() const;

  const std::vector<std::string>& families() const { return families_; }
  const std::string& selection() const { return selection_; }
  const std::string& query() const { return query_; }
  WexoFontFamilyCategory category() const { return category_; }
  const std::string& sample() const { return sample_; }
  const std::optional<std::string>& active() const { return active_; }
  bool committed() const { return committed_; }

  // The list came on screen: marks the list open, arms the live preview,
  // warms the category answers and makes the selection active without a
  // preview. Answers the row to centre.
  std::optional<std::string> appear();
  // The list went away: marks it closed and, without a choice, restores the
  // text's own fonts.
  void disappear();

  void setQuery(std::string query);
  void setCategory(WexoFontFamilyCategory category);
  void setPreviewText(std::string_view previewText);

  // Makes the row active and previews it; nothing for the active row.
  // `row`, its index among the visible rows (recents first), tells the two
  // rows of a recent family apart for the arrow keys.
  void activate(const std::string& family, std::optional<std::size_t> row = std::nullopt);
  void choose(const std::string& family);
  // One row down (+1) or up (-1) through the visible rows, clamped; answers
  // the row to scroll into view, none when nothing is visible.
  std::optional<std::string> moveActive(int step);
  // After a search or filter change: the active row stays when visible,
  // else the first visible row (no preview), else none.
  void keepActiveVisible();

  enum class Key { down, up, enter, escape };
  // The keys of the search field; answers the row to scroll into view.
  std::optional<std::string> handleKey(Key key);

 private:
  bool passes(const std::string& family, const std::string& search) const;
  std::vector<std::string> visible(const std::vector<std::string>& part) const;
  std::string search() const;
  WexoFontPreview& preview() const;

  std::vector<std::string> families_;
  std::vector<std::string> recents_, all_;
  std::string selection_;
  std::string preview_text_;
  std::weak_ptr<WexoEditorEngine> bridge_;
  std::function<void(const std::string&)> on_choose_;
  std::function<void()> dismiss_;
  platform::UserDefaults* defaults_;
  WexoFontPreview* preview_;
  FamilyFacts facts_;

  std::string query_;
  WexoFontFamilyCategory category_ = WexoFontFamilyCategory::all;
  std::string sample_ = "Sample";
  std::optional<std::string> active_;
  // Which visible row holds `active_` when a key or the pointer said so.
  std::optional<std::size_t> active_row_;
  bool committed_ = false;
};

}  // namespace brenlow
