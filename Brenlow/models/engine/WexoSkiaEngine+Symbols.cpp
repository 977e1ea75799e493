// Document symbols (rename, break link, placing from the shape library),
// the link marks of images, and the extended Pathfinder and Round Corners
// on the selection.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/engine/engine_host_services.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/vector-facade/clipboard.h"
#include "SkiaBridge/vector-facade/image_links.h"
#include "SkiaBridge/vector-facade/path_edits.h"
#include "SkiaBridge/vector-facade/pathfinder.h"
#include "SkiaBridge/vector-facade/symbols.h"
#include "SkiaBridge/vector-facade/visibility.h"
#include "packages/utilities/foundation/extensions.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/svg_reader.h"

namespace brenlow {

namespace {

using skiabridge::WexoSkiaModel;
using Nids = std::vector<std::string>;

// The text of the first title element, trimmed, references decoded; empty
// when there is none.
std::string title_text(std::string_view inner) {
  // Plain text search and no XML parse: each find gives up with an empty name as soon as a part of
  // the element is missing.
  const std::size_t open = inner.find("<title");
  if (open == std::string_view::npos) return {};
  const std::size_t start = inner.find('>', open);
  // A slash just before the bracket marks a self-closing title, which has no text; without this
  // test the search would run on to the end tag of a later title.
  if (start == std::string_view::npos || inner[start - 1] == '/') return {};
  const std::size_t end = inner.find("</title>", start);
  if (end == std::string_view::npos) return {};
  // For "<title>Star</title>" start is 6 and end is 11, so 4 characters are taken from position 7.
  std::string_view text = inner.substr(start + 1, end - start - 1);
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  // Decoding comes after the trimming, so a blank written as a character reference is not trimmed
  // away.
  return svgscene::decode_xml_entities(text);
}

}  // namespace

// ---- Symbols ----

bool WexoSkiaEngine::js_rename_symbol_a(std::string_view symbol_id, std::string_view title) {
  // The page is brought up to date before the symbols callback fires, so a listener that reads the
  // page finds the mirror already requested.
  return runDocumentCommand([&](WexoSkiaModel& master) { return master.symbols().symbolRename(symbol_id, title); },
                            [this] {
                              mirrorMasterAndSelectionToPage("commit");
                              if (onSymbolsChanged) onSymbolsChanged();
                            });
}

// The objects that took the place of the symbol uses become the selection, and their number is
// returned. With 0 the selection callback is not called.
std::int64_t WexoSkiaEngine::js_break_symbol_link_a() {
  const Nids replaced = runSelectionCommandNids(
      [](WexoSkiaModel& master, const Nids& nids) { return master.symbols().breakLinkToSymbol(nids); });
  if (!replaced.empty() && onApplySelectionNids) onApplySelectionNids(replaced);
  return static_cast<std::int64_t>(replaced.size());
}

// Places a symbol by pasting a small SVG that holds one use element, centred on the page. A symbol
// of 100 by 100 on a page of 612 by 792 gets x 256 and y 346. An empty or unknown id, or a missing
// scene, ends the call with nothing pasted.
void WexoSkiaEngine::js_place_symbol_a(std::string_view symbol_id) {
  if (!native_model->hasMaster()) recoverMasterIfMissing();
  const svgscene::Scene* scene = native_model->masterScene();
  if (scene == nullptr || symbol_id.empty()) return;
  // An id of 0 stands for "not found", so it is tested before the node is looked up.
  const std::uint64_t symbol = skiabridge::wexo_find_symbol(*scene, symbol_id);
  const svgscene::Node* node = symbol != 0 ? scene->find(symbol) : nullptr;
  if (node == nullptr) return;
  // Without a usable viewBox the symbol is taken as 100 by 100, the same size symbolDefFromBlock
  // assumes when the attribute is absent.
  const auto [w, h] = viewBoxSize(node->attr("viewBox")).value_or(std::pair{100.0, 100.0});
  const auto [page_w, page_h] = masterDocumentSize();
  // The id ends up inside a quoted attribute, where a raw quote or ampersand would break the
  // markup. The reference is then written both as xlink:href and as href, the older and the newer
  // SVG form.
  const std::string href = skiabridge::wexo_xml_escape("#" + std::string(symbol_id));
  const std::string markup =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">"
      "<use id=\"wexo_place_use\" xlink:href=\"" + href + "\" href=\"" + href + "\" x=\"" +
      svgNumberString(page_w * 0.5 - w * 0.5) + "\" y=\"" + svgNumberString(page_h * 0.5 - h * 0.5) +
      "\" width=\"" + svgNumberString(w) + "\" height=\"" + svgNumberString(h) + "\"/></svg>";
  const Nids placed = native_model->clipboard().pasteSVG(markup, std::nullopt, "top", std::nullopt, std::nullopt,
                                                         utilities::localized("Place Symbol"));
  if (!placed.empty()) mirrorMasterAndSelectionToPage("commit");
}

// The key made from the library id decides between two paths. If the document already holds that
// symbol, another use of it is placed and the path data, name and size given here are ignored;
// otherwise the definition is added and placed together.
void WexoSkiaEngine::js_place_library_symbol_a(std::string_view path_data, std::string_view name,
                                               std::string_view library_id, double size) {
  const std::string key = librarySymbolId(library_id);
  if (!native_model->hasMaster()) recoverMasterIfMissing();
  const svgscene::Scene* scene = native_model->masterScene();
  if (scene == nullptr) return;
  // Read from the scene: a save text is never built to find one symbol.
  if (skiabridge::wexo_find_symbol(*scene, key) != 0) {
    // This path adds no definition, so it returns without calling onSymbolsChanged.
    js_place_symbol_a(key);
    return;
  }
  const auto [page_w, page_h] = masterDocumentSize();
  const Nids placed =
      native_model->symbols().placeLibrarySymbol(path_data, key, name, size, page_w, page_h, std::nullopt);
  // Nothing placed means that neither the page nor the symbols callback has anything to hear
  // about.
  if (placed.empty()) return;
  mirrorMasterAndSelectionToPage("commit");
  if (onSymbolsChanged) onSymbolsChanged();
}

// Builds one list entry from a parsed symbol element. An id is required, as the name fallback, the
// use count and later placing all depend on it; every other missing part has a default.
std::optional<WexoSkiaEngine::WexoSymbolDef> WexoSkiaEngine::symbolDefFromBlock(
    const ElementBlock& block, std::string_view definitions, const std::map<std::string, std::int64_t>& usage) {
  auto id = block.attributes.find("id");
  if (id == block.attributes.end() || id->second.empty()) return std::nullopt;
  auto box = block.attributes.find("viewBox");
  const std::string view_box = box == block.attributes.end() ? "0 0 100 100" : box->second;
  WexoSymbolDef def;
  def.id = id->second;
  def.name = title_text(block.inner);
  // Reached for a missing title and for a blank one alike, so the entry has a name to show in
  // either case.
  if (def.name.empty()) def.name = def.id;
  // The preview must stand alone, so the definitions go in ahead of the symbol's content for its
  // references to resolve. The title is taken out, as it serves as the name and is not part of the
  // drawing.
  def.previewSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" viewBox=\"" +
                   view_box + "\">" + std::string(definitions) + removingFirstElement("title", block.inner) + "</svg>";
  // A symbol that the usage map doesn't list is counted as unused.
  auto uses = usage.find(def.id);
  def.uses = uses == usage.end() ? 0 : uses->second;
  return def;
}

// ---- Linked images ----

void WexoSkiaEngine::js_select_image_a(std::string_view element_id) {
  // Changes the selection and not the drawing, so there is no command and no mirroring. An element
  // id that matches nothing leaves the selection as it was.
  if (!native_model->hasMaster()) recoverMasterIfMissing();
  if (!native_model->hasMaster()) return;
  const Nids nids = native_model->visibility().nidsForElementIds({std::string(element_id)});
  if (!nids.empty() && onApplySelectionNids) onApplySelectionNids(nids);
}

// VectorImageLinks is a short-lived helper around the master, built for this one call within the
// command.
void WexoSkiaEngine::js_embed_image_a(std::string_view element_id) {
  runDocumentCommand(
      [&](WexoSkiaModel& master) { return skiabridge::VectorImageLinks(master).embedImage(element_id); },
      [this] { mirrorMasterToPageAsync(); });
}

// The fields are matched by position and not by name, so this list has to follow the order in
// which Update declares its members. The element's own id stays outside and goes in as a separate
// argument.
void WexoSkiaEngine::js_update_image_a(const ImageUpdate& request) {
  const skiabridge::VectorImageLinks::Update update{request.href,    request.link, request.name, request.proxy,
                                                    request.restore, request.orig, request.preview};
  runDocumentCommand(
      [&](WexoSkiaModel& master) { return skiabridge::VectorImageLinks(master).updateImage(request.id, update); },
      [this] { mirrorMasterToPageAsync(); });
}

// The href is accepted for the signature and not used: the image is found by its element id, and
// only the link and name are passed on.
void WexoSkiaEngine::js_extract_image_a(std::string_view element_id, std::string_view /*href*/,
                                        std::string_view link, std::string_view name) {
  runDocumentCommand(
      [&](WexoSkiaModel& master) {
        return skiabridge::VectorImageLinks(master).extractImage(element_id, link, name);
      },
      [this] { mirrorMasterToPageAsync(); });
}

// ---- Object edits ----

void WexoSkiaEngine::js_pathfinder_ex_a(std::string_view operation) {
  // Goes straight to pathfinderEx, without the choice by name that js_pathfinder_a makes. The
  // operation is captured by reference, so the command has to run before this method returns.
  runSelectionCommandNids(
      [&](WexoSkiaModel& master, const Nids& nids) { return master.pathfinder().pathfinderEx(nids, operation); });
}

// The radius reaches roundCorners as given, with no limit or sign check on the way.
void WexoSkiaEngine::js_round_corners_a(double radius) {
  runSelectionCommandNids(
      [&](WexoSkiaModel& master, const Nids& nids) { return master.pathEdits().roundCorners(nids, radius); });
}

}  // namespace brenlow
