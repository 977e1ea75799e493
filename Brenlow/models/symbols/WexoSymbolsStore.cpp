/*
 * Holds the state of the symbols palette and turns its commands into engine calls. A command
 * captures its engine and arguments, runs through post() on a later main-queue turn, and then
 * usually calls refresh(), which posts again to fetch the listing. applyListing() is where a
 * listing enters the store: it replaces the symbols, prunes document thumbnails and drops a
 * selection that has gone. Code that issues a command must therefore not expect symbols() to have
 * changed when the call returns.
 */
#include "Brenlow/models/symbols/WexoSymbolsStore.h"

#include <cctype>
#include <set>
#include <utility>

#include "SkiaBridge/export/svg_export_render.h"
#include "packages/utilities/foundation/extensions.h"
#include "platform/log.h"
#include "platform/main_queue.h"
#include "platform/paths.h"
#include "platform/user_defaults.h"

namespace brenlow {

namespace {

// A preview past this is not drawn: the palette draws every cell.
constexpr std::size_t kMaxPreviewText = 4 << 20;
constexpr double kThumbnailSide = 64;

// Also passed to WexoShapeLibrary::load as its warning callback.
void warn(const std::string& line) { platform::log(platform::LogLevel::Warn, "WexoSymbols", line); }

// Text made up only of blanks gives an empty string; past that test a last non-blank must exist.
std::string trimmed(std::string_view text, std::string_view blanks) {
  const std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(blanks);
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace

std::string_view rawValue(WexoSymbolsTab tab) { return tab == WexoSymbolsTab::library ? "library" : "document"; }

std::string title(WexoSymbolsTab tab) {
  return utilities::localized(tab == WexoSymbolsTab::library ? "Library" : "Document");
}

// Returns null for empty or oversized text, for a failed render and for a picture without pixels,
// so a non-null result has a width and height of at least 1.
std::shared_ptr<const WexoSymbolImage> renderSymbolImage(const std::string& svg, double side) {
  if (svg.empty() || svg.size() > kMaxPreviewText) return nullptr;
  svgexport::RenderOptions options;
  // Keeps the renderer from opening files that the SVG refers to.
  options.read_files = false;
  options.width_px = side;
  auto image = std::make_shared<WexoSymbolImage>();
  if (!svgexport::render_rgba(svg, "", options, &image->rgba, &image->width, &image->height) || image->width < 1 ||
      image->height < 1)
    return nullptr;
  return image;
}

WexoSymbolsStore& WexoSymbolsStore::shared() {
  // Never deleted, so the destructor does not run at exit and alive_ stays true for work still
  // queued.
  static WexoSymbolsStore* store = new WexoSymbolsStore(platform::UserDefaults::shared(), platform::resources_dir());
  return *store;
}

// Restores the chosen section from the user defaults. The sections must be loaded before the check
// below, which replaces an id that no loaded section has with the one for all sections and writes
// that back.
WexoSymbolsStore::WexoSymbolsStore(platform::UserDefaults& defaults, const std::filesystem::path& resources)
    : defaults_(defaults), section_id_(defaults.get_string(kSymbolsSectionKey, kAllSymbolSections)) {
  sections.set(WexoShapeLibrary::load(resources, warn));
  if (section_id_ != kAllSymbolSections) {
    bool found = false;
    for (const WexoLibrarySection& section : sections()) found = found || section.id == section_id_;
    if (!found) setSectionId(kAllSymbolSections);
  }
}

void WexoSymbolsStore::setSectionId(const std::string& id) {
  // section_id_ is a plain string, not a published value, so the change has to be announced by
  // hand, before the assignment.
  will_change();
  section_id_ = id;
  defaults_.set(kSymbolsSectionKey, id);
}

std::shared_ptr<WexoSymbolEngine> WexoSymbolsStore::engine() const {
  return active_engine ? active_engine() : nullptr;
}

// The closure owns a share of the alive_ flag, so the flag outlives the store. The destructor sets
// it to false, and work still queued then returns without touching the dangling this. This relies
// on the store being destroyed on the main thread, where the queue runs.
void WexoSymbolsStore::post(std::function<void(WexoSymbolsStore&)> work) {
  platform::main_queue_post([this, alive = alive_, work = std::move(work)] {
    if (*alive) work(*this);
  });
}

std::vector<WexoLibrarySection> WexoSymbolsStore::visibleSections() const {
  return WexoShapeLibrary::visible(sections(), section_id_, filter());
}

std::size_t WexoSymbolsStore::librarySymbolCount() const { return WexoShapeLibrary::count(sections()); }

// Returns a copy, or none when the selected id is not in the current listing, as can happen
// between a duplication and the listing that follows it.
std::optional<WexoSymbolDef> WexoSymbolsStore::selectedSymbol() const {
  if (!selected_id()) return std::nullopt;
  for (const WexoSymbolDef& def : symbols())
    if (def.id == *selected_id()) return def;
  return std::nullopt;
}

// Rendered once per shape id and then served from the cache. A failed render is not cached, so the
// next request tries again.
std::shared_ptr<const WexoSymbolImage> WexoSymbolsStore::libraryThumbnail(const WexoLibrarySymbol& shape) {
  if (auto it = lib_thumb_cache_.find(shape.id); it != lib_thumb_cache_.end()) return it->second;
  auto image = renderSymbolImage(WexoShapeLibrary::thumbnailSVG(shape.d), kThumbnailSide);
  if (!image) return nullptr;
  // renderSymbolImage returns a const image, so the template flag is set on a copy.
  auto marked = std::make_shared<WexoSymbolImage>(*image);
  marked->is_template = true;
  lib_thumb_cache_[shape.id] = marked;
  return marked;
}

std::shared_ptr<const WexoSymbolImage> WexoSymbolsStore::documentThumbnail(const WexoSymbolDef& symbol) {
  if (auto it = thumb_cache_.find(symbol.id); it != thumb_cache_.end()) return it->second;
  auto image = renderSymbolImage(symbol.previewSvg, kThumbnailSide);
  // Failures are not stored, so a symbol that does not draw is rendered again on each request.
  if (image) thumb_cache_[symbol.id] = image;
  return image;
}

// The short form depends on the counts, not on the filter: a filter that matches every shape still
// reads as the whole library. With 40 of 300 shapes visible the text is "40 of 300 symbols".
std::string WexoSymbolsStore::librarySummary(const std::vector<WexoLibrarySection>& visible) const {
  const std::size_t n = WexoShapeLibrary::count(visible);
  if (visible.empty() || n == 0) return utilities::localized("No matching symbols");
  const std::size_t total = librarySymbolCount();
  if (n == total)
    return std::to_string(n) + utilities::localized(" symbols in ") + std::to_string(sections().size()) +
           utilities::localized(" sections");
  return std::to_string(n) + utilities::localized(" of ") + std::to_string(total) + utilities::localized(" symbols");
}

std::string WexoSymbolsStore::documentSummary() const {
  const std::size_t n = symbols().size();
  if (n == 0) return utilities::localized("No symbols");
  return std::to_string(n) + utilities::localized(n == 1 ? " symbol" : " symbols");
}

// None means no engine or a failed listing and empties symbols, thumbnails and selection together.
// An empty list takes the normal path and ends in the same state.
void WexoSymbolsStore::applyListing(const std::optional<std::vector<WexoSymbolDef>>& listed) {
  if (!listed) {
    symbols.set({});
    thumb_cache_.clear();
    selected_id.set(std::nullopt);
    return;
  }
  std::set<std::string> ids;
  for (const WexoSymbolDef& def : *listed) ids.insert(def.id);
  // erase returns the next valid iterator, so the loop must not advance again after removing an
  // entry.
  for (auto it = thumb_cache_.begin(); it != thumb_cache_.end();)
    it = ids.count(it->first) != 0 ? std::next(it) : thumb_cache_.erase(it);
  symbols.set(*listed);
  // Done after the new symbols are set; a selection survives only if its id is still listed.
  if (selected_id() && ids.count(*selected_id()) == 0) selected_id.set(std::nullopt);
}

// Without an engine the store is emptied at once; otherwise the listing is fetched on a later
// turn. The captured pointer keeps the engine alive until then, even if another becomes active.
void WexoSymbolsStore::refresh() {
  std::shared_ptr<WexoSymbolEngine> current = engine();
  if (!current) {
    applyListing(std::nullopt);
    return;
  }
  post([current](WexoSymbolsStore& store) { store.applyListing(current->js_list_symbols_a()); });
}

void WexoSymbolsStore::newSymbolFromSelection() {
  std::shared_ptr<WexoSymbolEngine> current = engine();
  if (!current) return;
  // This only queues the creation, so the palette is shown before the new symbol exists and fills
  // in when the listing arrives.
  createSymbolFromSelection(current);
  if (show_palette) show_palette();
}

void WexoSymbolsStore::createSymbolFromSelection(std::shared_ptr<WexoSymbolEngine> engine) {
  if (!engine) return;
  post([engine](WexoSymbolsStore& store) {
    engine->js_create_symbol_from_selection_a();
    store.refresh();
  });
}

// The engine is chosen now, not when the work runs, so switching documents in between does not
// redirect the command.
void WexoSymbolsStore::placeSymbol(const std::string& id) {
  std::shared_ptr<WexoSymbolEngine> current = engine();
  if (!current) {
    warn("WexoSymbols: place " + id + " — no active document engine");
    return;
  }
  post([current, id](WexoSymbolsStore& store) {
    std::string error;
    if (!current->js_place_symbol_a(id, &error)) warn("WexoSymbols: place " + id + " failed — " + error);
    // Refreshes after a failure too, which brings the list back in line with the engine.
    store.refresh();
  });
}

void WexoSymbolsStore::placeLibrarySymbol(const WexoLibrarySymbol& shape, std::shared_ptr<WexoSymbolEngine> engine) {
  if (!engine) return;
  // The shape is captured by value because the caller's reference may be gone by the time the work
  // runs.
  post([engine, shape](WexoSymbolsStore& store) {
    engine->js_place_shape_path_a(shape.d, shape.name, shape.id, 150);
    store.refresh();
  });
}

// Asks first only when the symbol is in use; with no uses it is deleted directly. An id missing
// from the listing is ignored. The entry is copied, so the message does not depend on the list
// staying unchanged.
void WexoSymbolsStore::confirmDeleteSymbol(const std::string& id) {
  std::optional<WexoSymbolDef> listed;
  for (const WexoSymbolDef& def : symbols())
    if (def.id == id) listed = def;
  if (!listed) return;
  if (listed->uses < 1) {
    deleteSymbol(id, engine());
    return;
  }
  const std::string informative =
      listed->uses == 1
          ? utilities::localized("One instance of this symbol is used in the document and will be deleted with it. "
                                 "You can undo this with Edit ▸ Undo.")
          : std::to_string(listed->uses) +
                utilities::localized(" instances of this symbol are used in the document and will be deleted with "
                                     "it. You can undo this with Edit ▸ Undo.");
  // Without a confirm hook this is false, so a symbol in use is kept rather than deleted unasked.
  const bool agreed = confirm && confirm(utilities::localized("Delete the symbol “") + listed->name + "”?",
                                         informative, utilities::localized("Delete"), utilities::localized("Cancel"));
  if (agreed) deleteSymbol(id, engine());
}

void WexoSymbolsStore::deleteSymbol(const std::string& id, std::shared_ptr<WexoSymbolEngine> engine) {
  if (!engine) return;
  post([engine, id](WexoSymbolsStore& store) {
    engine->js_delete_symbol_a(id);
    // Clears the selection now instead of waiting for the listing, and only if it still points at
    // this symbol.
    if (store.selected_id() == id) store.selected_id.set(std::nullopt);
    store.refresh();
  });
}

void WexoSymbolsStore::duplicateSymbol(const std::string& id) {
  std::shared_ptr<WexoSymbolEngine> current = engine();
  if (!current) return;
  // An id that is not listed serves as its own name.
  std::string name = id;
  for (const WexoSymbolDef& def : symbols())
    if (def.id == id) {
      name = def.name;
      break;
    }
  post([current, id, name](WexoSymbolsStore& store) {
    // The copy name is worked out inside the posted work, against the symbols listed at that
    // moment, so names that arrived since the command was given are avoided.
    const std::string copy = current->js_duplicate_symbol_a(id, store.uniqueCopyName(name));
    store.refresh();
    if (!copy.empty())
      store.selected_id.set(copy);
    else
      warn("WexoSymbols: duplicate " + id + " refused by the engine");
  });
}

void WexoSymbolsStore::renameSymbol(const std::string& id, std::string_view title) {
  const std::string name = trimmed(title, " \t\n\r");
  // A blank title leaves the symbol's name as it was.
  if (name.empty()) return;
  std::shared_ptr<WexoSymbolEngine> current = engine();
  if (!current) return;
  post([current, id, name](WexoSymbolsStore& store) {
    current->js_rename_symbol_a(id, name);
    store.refresh();
  });
}

// The engine's answer picks the outcome: true leads to a new listing, false to a message and no
// refresh, since nothing was unlinked.
void WexoSymbolsStore::breakLinkToSymbol(std::shared_ptr<WexoSymbolEngine> engine) {
  if (!engine) return;
  post([engine](WexoSymbolsStore& store) {
    if (engine->js_break_link_to_symbol_a()) {
      store.refresh();
      return;
    }
    if (store.inform)
      store.inform(utilities::localized("No symbol instance is selected"),
                   utilities::localized("Select one or more symbol instances on the canvas, then choose Break Link "
                                        "to Symbol. The artwork of the instance replaces it; the symbol stays in the "
                                        "palette."));
  });
}

namespace {

// The length of a run of digits ending the text after a space; 0 when the
// text does not end so.
std::size_t trailingNumber(std::string_view text) {
  // "Star copy 12" gives 2, the number of digits and not their value. "Star12" gives 0 for want of
  // a space, and "12" gives 0 because nothing precedes it.
  std::size_t digits = 0;
  while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[text.size() - 1 - digits]))) ++digits;
  if (digits == 0 || digits == text.size() || text[text.size() - 1 - digits] != ' ') return 0;
  return digits;
}

bool endsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

// "Star" becomes "Star copy", or "Star copy 2" if that is taken, then "Star copy 3". A name
// already ending in " copy" or " copy" with a number gets no second suffix, while "Star 2" becomes
// "Star 2 copy".
std::string WexoSymbolsStore::uniqueCopyName(std::string_view name) const {
  std::string base = name.empty() ? std::string("Symbol") : std::string(name);
  std::set<std::string, std::less<>> names;
  for (const WexoSymbolDef& def : symbols()) names.insert(def.name);
  const std::size_t digits = trailingNumber(base);
  // Testing digits first matters: only then is there a number and a space to cut off before
  // looking for " copy".
  const bool numbered_copy = digits > 0 && endsWith(std::string_view(base).substr(0, base.size() - digits - 1), " copy");
  if (!endsWith(base, " copy") && !numbered_copy) base += " copy";
  if (names.count(base) == 0) return base;
  std::string candidate = base;
  for (int n = 2;; ++n) {
    // Removes the space and number from the previous try, so numbers replace each other instead of
    // piling up. From a taken "Star copy 5" the search restarts at "Star copy 2" and takes the
    // lowest free number.
    if (const std::size_t run = trailingNumber(candidate)) candidate.resize(candidate.size() - run - 1);
    candidate += " " + std::to_string(n);
    if (names.count(candidate) == 0) return candidate;
  }
}

bool WexoSymbolsStore::validate(std::string_view action, bool has_selection) {
  // Any action other than "x_new_symbol" is enabled whatever the selection.
  return action != "x_new_symbol" || has_selection;
}

}  // namespace brenlow
