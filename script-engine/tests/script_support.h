#pragma once

// A vector scene and runs of scripts on it with the program's object models.

#include <memory>
#include <string>
#include <vector>

#include "script-engine/run_jsx.h"
#include "vector-engine/scene/scene.h"

namespace svgscene::testing {

// The object models of the source tree, a 30 s limit, a 1024 MB budget,
// no hosts.
void use_source_assets();

struct ScriptScene {
  explicit ScriptScene(const std::string& svg);
  JsxResult run(const std::string& source, const std::string& label = "");
  std::unique_ptr<Scene> scene;
  std::vector<std::string> log;
  JsxRunPlace place;  // what every run is told beyond the scene
};

// A document with one layer holding a rect (id "r") and a group (id "g").
extern const char* const kLayeredDocument;

}  // namespace svgscene::testing
