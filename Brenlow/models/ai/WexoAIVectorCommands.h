#pragma once

// The commands a vector window's engine answers agent tools with, one per
// tool the tool table sends there (engine/WexoAIEngineTools). Each takes
// the call's arguments and answers the tool's result object; failures are
// {"ok": false, "error": …}. Main thread only.

#include <nlohmann/json.hpp>

namespace brenlow::ai {

class WexoAIVectorCommands {
 public:
  virtual ~WexoAIVectorCommands() = default;
  virtual nlohmann::json getDocument(const nlohmann::json& a) = 0;
  virtual nlohmann::json import(const nlohmann::json& a) = 0;
  virtual nlohmann::json canvasSize(const nlohmann::json& a) = 0;
  virtual nlohmann::json undo(const nlohmann::json& a) = 0;
  virtual nlohmann::json shapeEx(const nlohmann::json& a) = 0;
  virtual nlohmann::json editSelected(const nlohmann::json& a) = 0;
  virtual nlohmann::json align(const nlohmann::json& a) = 0;
  virtual nlohmann::json distribute(const nlohmann::json& a) = 0;
  // The flat style as the tool's body sets it, then the blur and the blend mode.
  virtual nlohmann::json style(const nlohmann::json& a) = 0;
  virtual nlohmann::json gradient(const nlohmann::json& a) = 0;
  virtual nlohmann::json pattern(const nlohmann::json& a) = 0;
  virtual nlohmann::json textStyle(const nlohmann::json& a) = 0;
  virtual nlohmann::json pathfinder(const nlohmann::json& a) = 0;
  virtual nlohmann::json modifyPath(const nlohmann::json& a) = 0;
  virtual nlohmann::json dropShadow(const nlohmann::json& a) = 0;
  virtual nlohmann::json layers(const nlohmann::json& a) = 0;
};

}  // namespace brenlow::ai
