#pragma once

// The agent tools a vector window's engine answers with its own commands
// (the tool table names each tool's command): the document's source,
// import, page size, undo and redo, the parametric shapes, arrangement,
// styles with their effects, text styles, pathfinder, path edits, drop
// shadows, layers, and gradient and pattern paints. Each call leaves
// whatever it changed as one undo step with the tool's label. Main thread
// only.

#include <cstddef>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Brenlow/models/ai/WexoAIVectorCommands.h"

namespace brenlow {

namespace ai {
class WexoAIConsoleEngine;
struct WexoAITool;
}  // namespace ai

class WexoSkiaEngine;

class WexoAIEngineTools final : public ai::WexoAIVectorCommands {
 public:
  // `window` runs the bodies of the tools whose commands finish what the
  // body starts (svg_set_style).
  WexoAIEngineTools(WexoSkiaEngine& engine, ai::WexoAIConsoleEngine& window) : engine_(engine), window_(window) {}

  // The result object of the tool's command; none when the engine holds no
  // vector document.
  std::optional<nlohmann::json> run(const ai::WexoAITool& tool, const nlohmann::json& arguments,
                                    const std::string& label);

  // An import holding more than this is refused before it is read.
  static constexpr std::size_t kMaxImportBytes = std::size_t(4) << 20;

 private:
  nlohmann::json getDocument(const nlohmann::json& a) override;
  nlohmann::json import(const nlohmann::json& a) override;
  nlohmann::json canvasSize(const nlohmann::json& a) override;
  nlohmann::json undo(const nlohmann::json& a) override;
  nlohmann::json shapeEx(const nlohmann::json& a) override;
  nlohmann::json editSelected(const nlohmann::json& a) override;
  nlohmann::json align(const nlohmann::json& a) override;
  nlohmann::json distribute(const nlohmann::json& a) override;
  nlohmann::json style(const nlohmann::json& a) override;
  nlohmann::json gradient(const nlohmann::json& a) override;
  nlohmann::json pattern(const nlohmann::json& a) override;
  nlohmann::json textStyle(const nlohmann::json& a) override;
  nlohmann::json pathfinder(const nlohmann::json& a) override;
  nlohmann::json modifyPath(const nlohmann::json& a) override;
  nlohmann::json dropShadow(const nlohmann::json& a) override;
  nlohmann::json layers(const nlohmann::json& a) override;

  WexoSkiaEngine& engine_;
  ai::WexoAIConsoleEngine& window_;
  // The tool of the call running.
  const ai::WexoAITool* tool_ = nullptr;
};

}  // namespace brenlow
