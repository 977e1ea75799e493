/*
 * Boots a fresh engine on a 200 by 100 SVG for each test and runs the AI tools on it by name,
 * handing back their JSON answers. Calls go through the console engine, which wraps the same
 * engine whose markup and undo labels the helpers read, so a test can compare an answer with its
 * effect. Artwork added by a derived fixture must be set before SetUp runs, since the markup is
 * built there.
 */
#pragma once

// A small vector document in a window's engine, with the agent's tools on
// it: calls, the document's text and its undo steps.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "Brenlow/models/ai/WexoAIPrefs.h"
#include "Brenlow/models/ai/WexoAITool.h"
#include "Brenlow/models/engine/WexoSkiaAIConsoleEngine.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoSkiaScripting.h"
#include "packages/utilities/app-support/secret_store.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "korvi_build_paths.h"
#include "testing/temp_dir.h"

namespace {

using namespace brenlow::ai;
using json = nlohmann::json;

class AIToolDocument : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    skiabridge::WexoSkiaScripting::setAssetRootWithIllustratorDir(
        KORVI_SOURCE_DIR "/script-engine/resources/illustrator/", KORVI_SOURCE_DIR "/script-engine/resources/scripting_dom.js");
    platform::UserDefaults& d = platform::UserDefaults::shared();
    // These defaults are shared by the whole process, so the switch is removed both here and in
    // TearDown; otherwise a test that turns it on would change the next one.
    d.remove(WexoAITool::kRawScriptsKey);
    WexoAIPrefs::useStores({&d, std::make_shared<utilities::MemorySecretStore>(), nullptr, 0.001});
    engine = brenlow::WexoSkiaEngine::create({&prefs, &defaults});
    ASSERT_TRUE(engine->bootMaster(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\"><g id=\"L1\"><title>Layer 1</title>"
        "<rect id=\"a\" x=\"10\" y=\"10\" width=\"20\" height=\"20\" fill=\"#ff0000\"/>"
        "<g id=\"grp\" transform=\"translate(100 50)\"><rect id=\"b\" x=\"0\" y=\"0\" width=\"10\" height=\"5\" "
        "transform=\"scale(2)\"/></g>" + extra_artwork + "</g></svg>"));
    tools = std::make_shared<brenlow::WexoSkiaAIConsoleEngine>(engine);
  }
  void TearDown() override {
    platform::UserDefaults::shared().remove(WexoAITool::kRawScriptsKey);
    WexoAIPrefs::useStores({});
  }
  json call(const std::string& name, const json& args) {
    const std::string text = WexoAITool::run(name, args, *tools);
    // Parsing without exceptions turns malformed text into a discarded value, so the check below
    // fails and prints the raw answer.
    json out = json::parse(text, nullptr, false);
    EXPECT_TRUE(out.is_object()) << text;
    return out;
  }
  std::string document() { return engine->native_model->serializeMaster().value_or(""); }
  std::size_t steps() { return engine->undoStackLabels().size(); }
  json element(const json& list, const std::string& id) {
    for (const json& e : list["elements"])
      if (e["id"] == id) return e;
    return json();
  }

  // More elements of the first layer, for the tools that need several.
  std::string extra_artwork;
  // The order of these members matters: defaults needs the directory, prefs needs defaults, and
  // the engine is given pointers to both. Destruction runs in reverse, so the engine's owners let
  // go first.
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  utilities::CRPrefUIObj prefs{defaults};
  std::shared_ptr<brenlow::WexoSkiaEngine> engine;
  std::shared_ptr<brenlow::WexoSkiaAIConsoleEngine> tools;
};

}  // namespace
