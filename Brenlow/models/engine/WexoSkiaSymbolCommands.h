#pragma once

// The symbol commands of a window's native engine as the Symbols store asks
// for them: listing the document's symbols with their use counts, making a
// symbol of the selection, placing, duplicating, renaming and deleting one,
// placing a library shape and breaking the link of instances. Each change is
// one undo step of the master. Without a master (after recovery) each
// answers its empty result.

#include <memory>

#include "Brenlow/models/symbols/WexoSymbolsStore.h"

namespace svgscene {
class Scene;
}

namespace brenlow {

class WexoSkiaEngine;

class WexoSkiaSymbolCommands : public WexoSymbolEngine {
 public:
  explicit WexoSkiaSymbolCommands(std::weak_ptr<WexoSkiaEngine> engine) : engine_(std::move(engine)) {}

  std::optional<std::vector<WexoSymbolDef>> js_list_symbols_a() override;
  bool js_create_symbol_from_selection_a() override;
  bool js_place_symbol_a(const std::string& symbol_id, std::string* error) override;
  bool js_delete_symbol_a(const std::string& symbol_id) override;
  bool js_place_shape_path_a(const std::string& d, const std::string& title, const std::string& library_id,
                             double size) override;
  std::string js_duplicate_symbol_a(const std::string& symbol_id, const std::string& title) override;
  bool js_rename_symbol_a(const std::string& symbol_id, const std::string& title) override;
  bool js_break_link_to_symbol_a() override;

  // The symbols of a scene in document order: uses counted over every "use"
  // whose href names "#id", the previews carrying every defs element.
  static std::vector<WexoSymbolDef> listSymbols(const svgscene::Scene& scene);

 private:
  std::shared_ptr<WexoSkiaEngine> ready() const;
  void changed(WexoSkiaEngine& engine) const;

  std::weak_ptr<WexoSkiaEngine> engine_;
};

}  // namespace brenlow
