#pragma once

// The model behind the Symbols palette: the active vector document's
// symbols as its engine lists them, and the read-only shape library. Every
// symbol command is one engine call started on a later main-queue turn with
// copies of its arguments, followed by a fresh listing. The palette window
// and the alerts are the interface's: the store only calls the hooks it is
// given. Main thread only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Brenlow/models/observable/WexoObservableObject.h"
#include "Brenlow/models/symbols/WexoShapeLibrary.h"

namespace platform {
class UserDefaults;
}

namespace brenlow {

struct WexoSymbolDef {
  std::string id;
  // The title's text; the engine falls back to the id.
  std::string name;
  // A complete SVG document drawing the symbol; may be empty.
  std::string previewSvg;
  std::int64_t uses = 0;
  bool operator==(const WexoSymbolDef&) const = default;
};

enum class WexoSymbolsTab { library, document };
std::string_view rawValue(WexoSymbolsTab tab);
std::string title(WexoSymbolsTab tab);

// What the store asks of a window's vector engine. A failing call answers
// none, false or an empty id.
class WexoSymbolEngine {
 public:
  virtual ~WexoSymbolEngine() = default;
  // None when the listing failed.
  virtual std::optional<std::vector<WexoSymbolDef>> js_list_symbols_a() = 0;
  virtual bool js_create_symbol_from_selection_a() = 0;
  // False with `error` set when the instance could not be placed.
  virtual bool js_place_symbol_a(const std::string& symbol_id, std::string* error) = 0;
  virtual bool js_delete_symbol_a(const std::string& symbol_id) = 0;
  virtual bool js_place_shape_path_a(const std::string& d, const std::string& title, const std::string& library_id,
                                     double size) = 0;
  // The copy's id; empty when refused.
  virtual std::string js_duplicate_symbol_a(const std::string& symbol_id, const std::string& title) = 0;
  virtual bool js_rename_symbol_a(const std::string& symbol_id, const std::string& title) = 0;
  // Whether any selected instance was unlinked.
  virtual bool js_break_link_to_symbol_a() = 0;
};

// A picture the palette draws: straight RGBA rows.
struct WexoSymbolImage {
  std::int32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
  // Drawn in the view's foreground colour (library shapes).
  bool is_template = false;
};

inline constexpr const char* kAllSymbolSections = "__all__";
inline constexpr const char* kSymbolsSectionKey = "WexoSymbols.LibrarySection";

class WexoSymbolsStore : public WexoObservableObject {
 public:
  static WexoSymbolsStore& shared();
  // `resources` empty: an empty library.
  WexoSymbolsStore(platform::UserDefaults& defaults, const std::filesystem::path& resources);
  ~WexoSymbolsStore() { *alive_ = false; }
  WexoSymbolsStore(const WexoSymbolsStore&) = delete;
  WexoSymbolsStore& operator=(const WexoSymbolsStore&) = delete;

  WexoPublished<std::vector<WexoSymbolDef>> symbols{*this, {}};
  WexoPublished<std::optional<std::string>> selected_id{*this, std::nullopt};
  WexoPublished<bool> can_break_link{*this, false};
  WexoPublished<std::vector<WexoLibrarySection>> sections{*this, {}};
  WexoPublished<WexoSymbolsTab> tab{*this, WexoSymbolsTab::library};
  WexoPublished<std::string> filter{*this, ""};

  const std::string& section_id() const { return section_id_; }
  // Written back to the user default on every assignment.
  void setSectionId(const std::string& id);

  // The interface's hooks; each may be empty.
  std::function<std::shared_ptr<WexoSymbolEngine>()> active_engine;
  std::function<void()> show_palette;
  // A modal confirmation; true for its first button.
  std::function<bool(const std::string& message, const std::string& informative, const std::string& first,
                     const std::string& second)>
      confirm;
  std::function<void(const std::string& message, const std::string& informative)> inform;

  std::vector<WexoLibrarySection> visibleSections() const;
  std::size_t librarySymbolCount() const;
  std::optional<WexoSymbolDef> selectedSymbol() const;
  std::shared_ptr<const WexoSymbolImage> libraryThumbnail(const WexoLibrarySymbol& shape);
  std::shared_ptr<const WexoSymbolImage> documentThumbnail(const WexoSymbolDef& symbol);
  // The Library tab's footer for `visible` (visibleSections()).
  std::string librarySummary(const std::vector<WexoLibrarySection>& visible) const;
  // The Document tab's footer: "No symbols", "1 symbol", "2 symbols".
  std::string documentSummary() const;

  void refresh();
  void newSymbolFromSelection();
  void createSymbolFromSelection(std::shared_ptr<WexoSymbolEngine> engine);
  void placeSymbol(const std::string& id);
  void placeLibrarySymbol(const WexoLibrarySymbol& shape, std::shared_ptr<WexoSymbolEngine> engine);
  void confirmDeleteSymbol(const std::string& id);
  void deleteSymbol(const std::string& id, std::shared_ptr<WexoSymbolEngine> engine);
  void duplicateSymbol(const std::string& id);
  void renameSymbol(const std::string& id, std::string_view title);
  void breakLinkToSymbol(std::shared_ptr<WexoSymbolEngine> engine);
  std::string uniqueCopyName(std::string_view name) const;

  // Menu actions: "x_new_symbol" is enabled only with `has_selection`.
  static bool validate(std::string_view action, bool has_selection);

  // Thumbnails made so far, for the palette's tests and the bench.
  std::size_t libraryThumbnailCount() const { return lib_thumb_cache_.size(); }
  std::size_t documentThumbnailCount() const { return thumb_cache_.size(); }

 private:
  std::shared_ptr<WexoSymbolEngine> engine() const;
  void applyListing(const std::optional<std::vector<WexoSymbolDef>>& listed);
  // Posts `work` to a later main-queue turn while the store lives.
  void post(std::function<void(WexoSymbolsStore&)> work);

  platform::UserDefaults& defaults_;
  std::string section_id_;
  std::map<std::string, std::shared_ptr<const WexoSymbolImage>> lib_thumb_cache_;
  std::map<std::string, std::shared_ptr<const WexoSymbolImage>> thumb_cache_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// A symbol's preview or a shape's thumbnail rendered at `side` pixels wide;
// none when it does not draw. Reads no file.
std::shared_ptr<const WexoSymbolImage> renderSymbolImage(const std::string& svg, double side);

}  // namespace brenlow
