/*
 * Builds the filter rows from a catalogue, the stored favourites and recents and the search text,
 * and passes preview, run and thumbnail requests to a document window through the callbacks in
 * `binding_`. A new search or a cleared list rebuilds the rows; a rebuild that loses the selected
 * row selects the first one, and a new selection starts a delayed preview. Document changes go
 * through a short timer that reloads the thumbnail source and the rows only while the palette is
 * visible.
 */
#include "Brenlow/models/palettes/WexoFilterBrowserVM.h"

#include <algorithm>
#include <map>

#include <nlohmann/json.hpp>

#include "SkiaBridge/raster-facade/filters_job.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "raster-engine/filters/filter_catalog.h"

namespace brenlow {

namespace {

using photodoc::filters::FilterSpec;

// Changes ASCII letters only and keeps the byte length, so an offset found in the lowered text is
// also valid in the original; the search highlight relies on this.
std::string lowered(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::vector<std::string> stored_list(const char* key) {
  nlohmann::json value = platform::UserDefaults::shared().get_json(key);
  std::vector<std::string> out;
  if (!value.is_array()) return out;
  for (const nlohmann::json& v : value) {
    // One entry that is not a string discards the whole list, including the entries already read.
    if (!v.is_string()) return {};
    out.push_back(v.get<std::string>());
  }
  return out;
}

// UTF-16 units in the first `bytes` bytes of UTF-8 text.
std::size_t utf16_units(const std::string& text, std::size_t bytes) {
  std::size_t units = 0;
  for (std::size_t k = 0; k < bytes && k < text.size(); ++k) {
    const unsigned char c = static_cast<unsigned char>(text[k]);
    if ((c & 0xC0) == 0x80) continue;
    // A lead byte from 0xF0 up starts a four-byte character, which takes a surrogate pair in
    // UTF-16; a two-byte letter followed by a four-byte emoji gives 1 + 2 = 3 units.
    units += c >= 0xF0 ? 2 : 1;
  }
  return units;
}

}  // namespace

WexoFilterBrowserVM& WexoFilterBrowserVM::shared() {
  static WexoFilterBrowserVM* model = new WexoFilterBrowserVM();
  return *model;
}

WexoFilterBrowserVM::WexoFilterBrowserVM(std::function<const std::vector<FilterSpec>&()> registry)
    : registry_(std::move(registry)) {
  // The registry is asked again on each rebuild, and the list it returns must stay unchanged
  // during that rebuild, which keeps pointers to its elements.
  if (!registry_) registry_ = []() -> const std::vector<FilterSpec>& { return skiabridge::FiltersJob::filterRegistry(); };
  buildItems();
}

const std::vector<std::string>& WexoFilterBrowserVM::alternativeNames(const std::string& filter_id) {
  static const std::map<std::string, std::vector<std::string>> table = {
      {"denoise", {"Reduce Noise"}},
      {"reduce_jpeg_artifacts", {"JPEG Artifacts", "Reduce Noise"}},
      {"dust_scratches", {"Dust and Scratches"}},
      {"unsharp_mask", {"USM", "Sharpen"}},
      {"smart_sharpen", {"Sharpen"}},
      {"deblur", {"Shake Reduction", "Motion Sharpen"}},
      {"local_contrast", {"CLAHE", "Shadows Highlights", "Clarity"}},
      {"clarity", {"Midtone Contrast"}},
      {"dehaze", {"Haze Removal"}},
      {"descreen", {"Moire", "Halftone Removal"}},
      {"surface_blur", {"Bilateral"}},
      {"box_blur", {"Average Blur"}},
      {"gaussian_blur", {"Blur"}},
      {"motion_blur", {"Directional Blur"}},
      {"median", {"Noise Reduction"}},
      {"mosaic", {"Pixelate"}},
      {"crystallize", {"Cells"}},
      {"color_halftone", {"Halftone"}},
      {"dot_screen", {"Halftone Screen"}},
      {"palettize", {"Posterize", "Indexed Colour"}},
      {"dither", {"Diffusion Dither"}},
      {"find_edges", {"Edge Detect", "Outline"}},
      {"glowing_edges", {"Neon"}},
      {"emboss", {"Relief"}},
      {"solarize", {"Sabattier"}},
      {"long_shadow", {"Flat Shadow"}},
      {"oil_paint", {"Painting"}},
      {"watercolor", {"Painting"}},
      {"line_art", {"Sketch", "Ink"}},
      {"cartoon", {"Comic", "Poster Edges"}},
      {"high_pass", {"Frequency Separation"}},
      {"offset", {"Wrap Around", "Tile"}},
      {"custom", {"Convolution", "Kernel"}},
      {"maximum", {"Dilate", "Choke"}},
      {"minimum", {"Erode", "Spread"}},
      {"red_eye", {"Red Eye Removal"}},
      {"skin_smoothing", {"Portrait", "Frequency Separation"}},
      {"remove_object", {"Content Aware Fill", "Healing", "Inpaint"}},
  };
  // Static, so that an unknown id can also return a reference that stays valid.
  static const std::vector<std::string> none;
  auto found = table.find(filter_id);
  return found == table.end() ? none : found->second;
}

std::vector<std::string> WexoFilterBrowserVM::tokens(const std::string& query) {
  std::vector<std::string> out;
  std::string piece;
  std::size_t a = query.find_first_not_of(" \t\r\n");
  std::size_t b = query.find_last_not_of(" \t\r\n");
  const std::string trimmed = a == std::string::npos ? std::string() : query.substr(a, b - a + 1);
  for (char c : lowered(trimmed)) {
    // Only a space separates tokens, and runs of spaces give no empty ones: "  Gaussian  Blur"
    // becomes "gaussian" and "blur".
    if (c == ' ') {
      if (!piece.empty()) out.push_back(piece);
      piece.clear();
    } else {
      piece += c;
    }
  }
  if (!piece.empty()) out.push_back(piece);
  return out;
}

std::vector<std::string> WexoFilterBrowserVM::loadFavourites() { return stored_list(kFavouritesKey); }
std::vector<std::string> WexoFilterBrowserVM::loadRecents() { return stored_list(kRecentsKey); }
bool WexoFilterBrowserVM::loadPreviewEnabled() {
  nlohmann::json value = platform::UserDefaults::shared().get_json(kPreviewKey);
  // The preview is on until a boolean has been stored.
  return value.is_boolean() ? value.get<bool>() : true;
}

void WexoFilterBrowserVM::setSearch(const std::string& text) {
  if (text == search()) return;
  search_.set(text);
  buildItems();
}

void WexoFilterBrowserVM::buildItems() {
  const std::vector<FilterSpec>& specs = registry_();
  const std::vector<std::string> query = tokens(search());
  std::map<std::string, const FilterSpec*> by_id;
  // A vector rather than a map, so that the sections keep the order in which their categories
  // first appear in the catalogue.
  std::vector<std::pair<std::string, std::vector<const FilterSpec*>>> groups;
  for (const FilterSpec& spec : specs) {
    by_id[spec.id] = &spec;
    auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == spec.category; });
    if (group == groups.end()) {
      groups.push_back({spec.category, {}});
      group = groups.end() - 1;
    }
    group->second.push_back(&spec);
  }
  std::vector<std::string> favourites, recents;
  // Ids missing from the catalogue and duplicates are dropped here; `specs_of` depends on it,
  // since looking up an unknown id in `by_id` would yield a null pointer.
  for (const std::string& id : loadFavourites())
    if (by_id.count(id) && std::find(favourites.begin(), favourites.end(), id) == favourites.end()) favourites.push_back(id);
  for (const std::string& id : loadRecents())
    if (by_id.count(id) && std::find(favourites.begin(), favourites.end(), id) == favourites.end() &&
        std::find(recents.begin(), recents.end(), id) == recents.end())
      recents.push_back(id);

  std::vector<WexoFilterBrowserItem> rows;
  auto match = [&](const FilterSpec& spec, std::size_t* location, std::size_t* length) {
    *location = std::string::npos;
    *length = 0;
    if (query.empty()) return true;
    std::vector<std::string> texts = {lowered(spec.label), lowered(spec.id), lowered(spec.category)};
    std::replace(texts[1].begin(), texts[1].end(), '_', ' ');
    for (const std::string& alt : alternativeNames(spec.id)) texts.push_back(lowered(alt));
    // Each token must occur in at least one of the texts, but different tokens may match different
    // ones, such as one the label and another the category.
    for (const std::string& token : query) {
      bool found = false;
      for (const std::string& text : texts) found = found || text.find(token) != std::string::npos;
      if (!found) return false;
    }
    // The highlight goes to the longest token found in the label, and equal lengths keep the typed
    // order. For "blur gaussian" and the label "Gaussian Blur" it is location 0, length 8. A
    // filter matched only by its id, category or other names gets no highlight.
    std::vector<std::string> longest = query;
    std::stable_sort(longest.begin(), longest.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
    for (const std::string& token : longest) {
      std::size_t at = texts[0].find(token);
      if (at != std::string::npos) {
        *location = utf16_units(spec.label, at);
        *length = utf16_units(spec.label, at + token.size()) - *location;
        break;
      }
    }
    return true;
  };
  auto append_section = [&](const std::string& title, const std::vector<const FilterSpec*>& section, bool favourite) {
    bool first = true;
    for (const FilterSpec* spec : section) {
      WexoFilterBrowserItem row;
      if (!match(*spec, &row.matchLocation, &row.matchLength)) continue;
      row.filterId = spec->id;
      row.title = spec->label;
      row.subtitle = spec->category;
      if (!alternativeNames(spec->id).empty()) row.subtitle += " · " + alternativeNames(spec->id).front();
      // `first` is cleared only after a row has matched, so the title lands on the first visible
      // row and a section without matches leaves no title.
      if (first) row.sectionTitle = title;
      first = false;
      row.favourite = favourite;
      row.hasDialog = spec->has_dialog;
      row.available = photodoc::filters::has_kernel(spec->id);
      rows.push_back(std::move(row));
    }
  };
  auto specs_of = [&](const std::vector<std::string>& ids) {
    std::vector<const FilterSpec*> out;
    for (const std::string& id : ids) out.push_back(by_id[id]);
    return out;
  };
  append_section("Favourites", specs_of(favourites), true);
  // A search shows no recent section; the loop below then leaves recent filters in their category
  // groups, so they can still be found.
  if (query.empty()) append_section("Recent", specs_of(recents), false);
  for (const auto& [group, members] : groups) {
    std::vector<const FilterSpec*> rest;
    for (const FilterSpec* spec : members) {
      if (std::find(favourites.begin(), favourites.end(), spec->id) != favourites.end()) continue;
      if (query.empty() && std::find(recents.begin(), recents.end(), spec->id) != recents.end()) continue;
      rest.push_back(spec);
    }
    append_section(group, rest, false);
  }
  items_.set(std::move(rows));
  // The selection survives a rebuild as long as its row is still listed; otherwise it moves to the
  // first row, or becomes empty when there are no rows.
  for (const WexoFilterBrowserItem& row : items())
    if (row.filterId == selection()) return;
  selection_.set(items().empty() ? std::string() : items().front().filterId);
  if (!selection().empty()) schedulePreview();
}

// Returns whether the filter is a favourite now. Only the defaults are written; the rows show the
// change after the next `buildItems`.
bool WexoFilterBrowserVM::toggleFavourite(const std::string& filter_id) {
  std::vector<std::string> list = loadFavourites();
  auto found = std::find(list.begin(), list.end(), filter_id);
  const bool now = found == list.end();
  if (now) {
    list.push_back(filter_id);
  } else {
    list.erase(found);
  }
  platform::UserDefaults::shared().set(kFavouritesKey, list);
  return now;
}

void WexoFilterBrowserVM::clearFavourites() {
  platform::UserDefaults::shared().set(kFavouritesKey, nlohmann::json::array());
  buildItems();
}

void WexoFilterBrowserVM::clearRecents() {
  platform::UserDefaults::shared().set(kRecentsKey, nlohmann::json::array());
  buildItems();
}

void WexoFilterBrowserVM::noteRecent(const std::string& filter_id) {
  if (filter_id.empty()) return;
  std::vector<std::string> list = loadRecents();
  // Removing the id before inserting it at the front moves a repeated filter up instead of listing
  // it twice; a ninth distinct filter pushes out the oldest.
  list.erase(std::remove(list.begin(), list.end(), filter_id), list.end());
  list.insert(list.begin(), filter_id);
  if (list.size() > kMaxRecents) list.resize(kMaxRecents);
  platform::UserDefaults::shared().set(kRecentsKey, list);
  shared().buildItems();
}

void WexoFilterBrowserVM::setPreviewEnabled(bool on) {
  preview_enabled_.set(on);
  platform::UserDefaults::shared().set(kPreviewKey, on);
  if (on) {
    schedulePreview();
  } else {
    endPreview();
  }
}

void WexoFilterBrowserVM::bind(const void* token, Binding binding) {
  // Must run before the members are replaced, because the preview has to be ended through the
  // callbacks of the window that shows it. Binding the same token again only swaps the callbacks.
  if (token != token_) endPreview();
  token_ = token;
  binding_ = std::move(binding);
}

void WexoFilterBrowserVM::select(const std::string& filter_id) {
  if (filter_id == selection()) return;
  selection_.set(filter_id);
  schedulePreview();
}

void WexoFilterBrowserVM::schedulePreview() {
  // Each call restarts the delay, so stepping quickly through the rows previews only the filter
  // where the selection comes to rest.
  preview_task_.cancel();
  if (!previewEnabled() || selection().empty()) return;
  const std::string id = selection();
  preview_task_ = platform::Timer::once(kPreviewDelay, [this, id] { run_preview(id); });
}

void WexoFilterBrowserVM::run_preview(const std::string& filter_id) {
  // The conditions are checked when the timer fires, as the binding or the preview switch may have
  // changed during the delay. A missing `can_apply` or `palette_visible` callback counts as a yes.
  if (!previewEnabled() || !token_ || !binding_.preview) return;
  if (!photodoc::filters::has_kernel(filter_id)) return;
  if (binding_.can_apply && !binding_.can_apply()) return;
  if (binding_.palette_visible && !binding_.palette_visible()) return;
  binding_.preview(filter_id);
}

void WexoFilterBrowserVM::endPreview() {
  preview_task_.cancel();
  // Called whether or not a preview was started, so the callback must accept having nothing to
  // end.
  if (token_ && binding_.end_preview) binding_.end_preview();
}

void WexoFilterBrowserVM::run(const std::string& filter_id) {
  endPreview();
  if (!photodoc::filters::find_filter(filter_id) || !photodoc::filters::has_kernel(filter_id)) return;
  // Also ensures that `binding_.run` is set; calling an empty `std::function` would throw.
  if (!canApply()) return;
  binding_.run(filter_id);
}

bool WexoFilterBrowserVM::canApply() const {
  return token_ && binding_.run && (!binding_.can_apply || binding_.can_apply());
}

void WexoFilterBrowserVM::loadProxy() {
  std::optional<std::pair<WexoFilterThumbnailSource, std::string>> loaded;
  if (token_ && binding_.load_source) loaded = binding_.load_source();
  if (loaded) {
    proxy_ = loaded->first;
    if (proxy_.width < 1 || proxy_.height < 1) proxy_.rgba.reset();
    // `proxy_` itself is not published, so the raised tick is what tells observers that the
    // thumbnail source changed.
    proxy_tick_.set(proxyTick() + 1);
    status_.set(loaded->second);
    return;
  }
  // The tick rises only if there was a source to clear, so repeated loads without a pixel layer do
  // not signal a new one.
  if (proxy_.rgba || proxy_.width != 0) {
    proxy_ = {};
    proxy_tick_.set(proxyTick() + 1);
  }
  status_.set("No pixel layer");
}

void WexoFilterBrowserVM::documentDidChange(const void* token, Binding binding) {
  // A bound window without an `alive` callback counts as living, so another window cannot take
  // over the palette until the model is bound anew.
  const bool bound = token_ && (!binding_.alive || binding_.alive());
  if (bound && token_ != token) return;
  if (!bound) bind(token, std::move(binding));
  scheduleRefresh();
}

void WexoFilterBrowserVM::scheduleRefresh() {
  refresh_task_ = platform::Timer::once(kRefreshDelay, [this] {
    // Unlike in `run_preview`, a missing `palette_visible` callback means no refresh.
    if (binding_.palette_visible && binding_.palette_visible()) {
      loadProxy();
      buildItems();
    }
  });
}

}  // namespace brenlow
