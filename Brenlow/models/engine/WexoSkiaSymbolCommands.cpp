/*
 * Lists, creates, places, duplicates, renames and deletes the symbols of a window's native
 * drawing. Commands first obtain an engine that has a master, then either edit through the model
 * and refresh the page here, or pass the request to the engine's own method. Listing is a separate
 * static-style walk over the scene tree that gathers symbols, shared definitions and use counts
 * before it builds any entry.
 */
#include "Brenlow/models/engine/WexoSkiaSymbolCommands.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/vector-facade/structure.h"
#include "SkiaBridge/vector-facade/symbols.h"
#include "vector-engine/scene/node.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/svg_writer.h"

namespace brenlow {

namespace {

using Nids = std::vector<std::string>;

// Strips a namespace prefix: "svg:use" has its colon at index 3 and gives "use", while "use" comes
// back whole. The result is a view into the argument's storage and must not outlive it.
std::string_view localName(std::string_view tag) {
  const std::size_t colon = tag.rfind(':');
  return colon == std::string_view::npos ? tag : tag.substr(colon + 1);
}

// Writes the children only, so a caller that needs the enclosing element has to add it, as the
// defs case below does.
std::string innerMarkup(const svgscene::Node& node) {
  std::string out;
  for (const svgscene::Node& child : node.children) svgscene::write_xml(child, out);
  return out;
}

std::string hrefOf(const svgscene::Node& node) {
  // The plain attribute wins over the xlink one.
  for (const svgscene::Attr& attr : node.attrs)
    if (attr.qname == "href") return attr.value;
  // Reached only when no attribute is spelled exactly "href", wherever it stands in the list. A
  // plain href with an empty value has already won by then.
  for (const svgscene::Attr& attr : node.attrs)
    if (localName(attr.qname) == "href") return attr.value;
  return {};
}

}  // namespace

// Works in two passes because a use or a defs may come after the symbol it concerns; counts and
// definitions are complete only once the whole tree has been walked. The stored node pointers stay
// valid because the scene is not changed meanwhile.
std::vector<WexoSymbolDef> WexoSkiaSymbolCommands::listSymbols(const svgscene::Scene& scene) {
  std::vector<const svgscene::Node*> symbols;
  std::map<std::string, std::int64_t> usage;
  std::string definitions;
  // Document order without recursion: the tree's depth is the document's.
  std::vector<const svgscene::Node*> stack{&scene.root};
  while (!stack.empty()) {
    const svgscene::Node* node = stack.back();
    stack.pop_back();
    if (node->type == svgscene::NodeType::element) {
      const std::string_view name = localName(node->tag);
      if (name == "use") {
        const std::string href = hrefOf(*node);
        // Counts local references only: "#star" adds one to "star", while a bare "#" has no id and
        // "other.svg#star" doesn't start with "#".
        if (href.size() > 1 && href[0] == '#') ++usage[href.substr(1)];
      } else if (name == "defs") {
        definitions += "<defs>" + innerMarkup(*node) + "</defs>";
      } else if (name == "symbol" && !node->attr("id").empty()) {
        symbols.push_back(node);
      }
    }
    // Pushed in reverse because the stack pops the last entry first: children a, b, c go on as c,
    // b, a and are visited as a, b, c. Children of defs and symbols are walked too, so a symbol
    // inside defs is found.
    for (auto child = node->children.rbegin(); child != node->children.rend(); ++child) stack.push_back(&*child);
  }
  std::vector<WexoSymbolDef> listed;
  for (const svgscene::Node* node : symbols) {
    WexoSkiaEngine::ElementBlock block;
    for (const svgscene::Attr& attr : node->attrs) block.attributes.emplace(attr.qname, attr.value);
    block.inner = innerMarkup(*node);
    // A block that yields no definition is left out, so the list can be shorter than the symbols
    // found.
    if (auto def = WexoSkiaEngine::symbolDefFromBlock(block, definitions, usage))
      listed.push_back({def->id, def->name, def->previewSvg, def->uses});
  }
  return listed;
}

// Returns an owning pointer so that the engine stays alive for the caller's whole command. Null
// covers both a vanished engine and a master that recovery could not bring back.
std::shared_ptr<WexoSkiaEngine> WexoSkiaSymbolCommands::ready() const {
  std::shared_ptr<WexoSkiaEngine> engine = engine_.lock();
  if (!engine) return nullptr;
  if (!engine->native_model->hasMaster()) engine->recoverMasterIfMissing();
  return engine->native_model->hasMaster() ? engine : nullptr;
}

// Follow-up for edits that name no new selection, as in delete and duplicate. Creating a symbol
// does its own steps because it must select the nids it made.
void WexoSkiaSymbolCommands::changed(WexoSkiaEngine& engine) const {
  engine.mirrorMasterAndSelectionToPage("commit");
  if (engine.onSymbolsChanged) engine.onSymbolsChanged();
}

// The optional is filled on both paths; with no drawing it holds an empty list, not nullopt.
std::optional<std::vector<WexoSymbolDef>> WexoSkiaSymbolCommands::js_list_symbols_a() {
  const std::shared_ptr<WexoSkiaEngine> engine = ready();
  if (!engine || engine->native_model->masterScene() == nullptr) return std::vector<WexoSymbolDef>{};
  return listSymbols(*engine->native_model->masterScene());
}

bool WexoSkiaSymbolCommands::js_create_symbol_from_selection_a() {
  const std::shared_ptr<WexoSkiaEngine> engine = ready();
  if (!engine) return false;
  const Nids selection = engine->native_model->masterSelectionNids();
  if (selection.empty()) return false;
  const Nids made = engine->native_model->structure().symbolCreate(selection);
  if (made.empty()) return false;
  engine->mirrorMasterToPage(made);
  if (engine->onApplySelectionNids) engine->onApplySelectionNids(made);
  if (engine->onSymbolsChanged) engine->onSymbolsChanged();
  return true;
}

bool WexoSkiaSymbolCommands::js_place_symbol_a(const std::string& symbol_id, std::string* error) {
  const std::shared_ptr<WexoSkiaEngine> engine = ready();
  const svgscene::Scene* scene = engine ? engine->native_model->masterScene() : nullptr;
  // The id is checked here because the result of the engine call below is not consulted. True
  // therefore means the symbol exists and the request was passed on. A missing engine and a
  // missing scene give the same error text.
  if (scene == nullptr || skiabridge::wexo_find_symbol(*scene, symbol_id) == 0) {
    if (error) *error = scene == nullptr ? "the document has no drawing" : "no symbol has that id";
    return false;
  }
  engine->js_place_symbol_a(symbol_id);
  return true;
}

bool WexoSkiaSymbolCommands::js_delete_symbol_a(const std::string& symbol_id) {
  const std::shared_ptr<WexoSkiaEngine> engine = ready();
  if (!engine || !engine->native_model->symbols().symbolDelete(symbol_id)) return false;
  changed(*engine);
  return true;
}

bool WexoSkiaSymbolCommands::js_place_shape_path_a(const std::string& d, const std::string& title,
                                                   const std::string& library_id, double size) {
  const std::shared_ptr<WexoSkiaEngine> engine = ready();
  if (!engine) return false;
  engine->js_place_library_symbol_a(d, title, library_id, size);
  return true;
}

std::string WexoSkiaSymbolCommands::js_duplicate_symbol_a(const std::string& symbol_id, const std::string& title) {
  const std::shared_ptr<WexoSkiaEngine> engine = ready();
  if (!engine) return {};
  const std::optional<std::string> copy = engine->native_model->symbols().symbolDuplicate(symbol_id, title);
  // An empty string is this method's failure value, so an empty id from the model counts as no
  // copy and skips the page update.
  if (!copy || copy->empty()) return {};
  changed(*engine);
  return *copy;
}

bool WexoSkiaSymbolCommands::js_rename_symbol_a(const std::string& symbol_id, const std::string& title) {
  const std::shared_ptr<WexoSkiaEngine> engine = ready();
  return engine && engine->js_rename_symbol_a(symbol_id, title);
}

bool WexoSkiaSymbolCommands::js_break_link_to_symbol_a() {
  const std::shared_ptr<WexoSkiaEngine> engine = ready();
  // The engine's result is compared with zero, so a call that breaks no link reports false.
  return engine && engine->js_break_symbol_link_a() > 0;
}

}  // namespace brenlow
