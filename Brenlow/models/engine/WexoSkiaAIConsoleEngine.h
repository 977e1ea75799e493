#pragma once

// The AI console's view of a document window's editor engine: the document's
// save text, an SVG import into the current layer, a whole-document
// replacement, and the agent's tool scripts (on a raster document's paths
// overlay when the window holds one) with the Scripts palette's library.
// Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Brenlow/models/ai/WexoAIConsoleVM.h"

namespace skiabridge {
class RasterSession;
}

namespace brenlow {

class WexoSkiaEngine;
class WexoScriptsVM;

// The Scripts palette's library, for the agent's native tools.
class WexoAIScriptsLibrary final : public ai::WexoAIScriptLibrary {
 public:
  explicit WexoAIScriptsLibrary(WexoScriptsVM& scripts) : scripts_(scripts) {}
  std::vector<ai::WexoAILibraryScript> entries() override;
  std::optional<ai::WexoAILibraryScript> find(const std::string& name) override;
  bool save(const std::string& name, const std::string& source, bool overwrite, std::filesystem::path* saved,
            std::string* error) override;

 private:
  WexoScriptsVM& scripts_;
};

class WexoSkiaAIConsoleEngine final : public ai::WexoAIConsoleEngine {
 public:
  // A null engine reads as an empty document and takes nothing; with a
  // raster model holding a document, tool scripts run on its paths overlay.
  explicit WexoSkiaAIConsoleEngine(std::shared_ptr<WexoSkiaEngine> engine,
                                   std::shared_ptr<skiabridge::RasterSession> raster = nullptr);
  ~WexoSkiaAIConsoleEngine() override;

  std::optional<std::string> document_svg() override;
  void import_svg(std::string_view markup) override;
  void set_svg_string(std::string_view svg) override;
  bool import_svg_step(std::string_view markup) override;
  // One undo step "AI: Replace" of the engine.
  bool replace_document(std::string_view markup, double width, double height) override;
  // The selection a tool script chose is the window's afterwards (the
  // canvas's for a vector document; kept here for the overlay).
  ai::WexoAIToolScriptRun run_tool_script(const std::string& script, double seconds,
                                          const std::string& label) override;
  // Raster while the raster model holds a document.
  ai::WexoAIWindow window() override;
  // The engine's own commands for a vector document; none in a raster window.
  std::optional<nlohmann::json> run_engine_tool(const ai::WexoAITool& tool, const nlohmann::json& arguments,
                                                const std::string& label) override;
  ai::WexoAIScriptLibrary* script_library() override;

  WexoSkiaEngine& engine() const { return *engine_; }

 private:
  std::shared_ptr<WexoSkiaEngine> engine_;
  std::shared_ptr<skiabridge::RasterSession> raster_;
  std::vector<std::uint64_t> overlay_selection_;
  std::unique_ptr<WexoAIScriptsLibrary> library_;
};

}  // namespace brenlow
