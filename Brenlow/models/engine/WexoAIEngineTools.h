#pragma once

// The agent tools a vector window's engine answers with its own commands:
// the document's source, import, page size, undo and redo, the parametric
// shapes, arrangement, text styles, pathfinder, path edits, drop shadows,
// layers, and gradient and pattern paints. Each call leaves whatever it
// changed as one undo step with the tool's label. Main thread only.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace brenlow {

class WexoSkiaEngine;

class WexoAIEngineTools {
 public:
  explicit WexoAIEngineTools(WexoSkiaEngine& engine) : engine_(engine) {}

  // The tool's result object; none for a tool without a road here.
  std::optional<nlohmann::json> run(const std::string& name, const nlohmann::json& arguments,
                                    const std::string& label);

  // svg_set_style with a blur or a blend mode: the flat style as the tool's
  // script sets it (`flat` runs the tool without them), then the effects,
  // together one step. None when neither is given.
  std::optional<nlohmann::json> styleWithEffects(const nlohmann::json& arguments, const std::string& label,
                                                 const std::function<std::string(const nlohmann::json&)>& flat);

  // An import holding more than this is refused before it is read.
  static constexpr std::size_t kMaxImportBytes = std::size_t(4) << 20;

 private:
  nlohmann::json getDocument(const nlohmann::json& a);
  nlohmann::json import(const nlohmann::json& a);
  nlohmann::json canvasSize(const nlohmann::json& a);
  nlohmann::json undo(const nlohmann::json& a);
  nlohmann::json shapeEx(const nlohmann::json& a);
  nlohmann::json editSelected(const nlohmann::json& a);
  nlohmann::json align(const nlohmann::json& a);
  nlohmann::json distribute(const nlohmann::json& a);
  nlohmann::json gradient(const nlohmann::json& a);
  nlohmann::json pattern(const nlohmann::json& a);
  nlohmann::json textStyle(const nlohmann::json& a);
  nlohmann::json pathfinder(const nlohmann::json& a);
  nlohmann::json modifyPath(const nlohmann::json& a);
  nlohmann::json dropShadow(const nlohmann::json& a);
  nlohmann::json layers(const nlohmann::json& a);

  WexoSkiaEngine& engine_;
};

}  // namespace brenlow
