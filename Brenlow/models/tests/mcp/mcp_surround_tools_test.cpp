// The smart object, tool and proof tools: a placed SVG's description,
// export, replacement and rasterizing; the raster roster; the Color Proof
// presets; and the refusals.

#include <gtest/gtest.h>

#include <fstream>

#include "Brenlow/models/mcp/mcp_surround_tools.h"
#include "Brenlow/models/mcp/mcp_output_paths.h"
#include "Brenlow/models/tests/mcp/mcp_tool_fixture.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/smart_objects.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using json = nlohmann::json;

// The tests below compare the tool's byte count and its exported file with this string itself, so
// the SVG can be edited here without touching an expected number.
const std::string kSquare =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><rect width=\"10\" height=\"10\" "
    "fill=\"#ff0000\"/></svg>";

// Each test starts with one committed smart object on the fixture's model, and `smart` holds its
// layer id. The calls that pass no `id` rely on that layer being the active one.
class SmartObjectTool : public testing::MCPToolFixture {
 protected:
  void SetUp() override {
    MCPToolFixture::SetUp();
    // The exports and replacements below use paths under this temp folder, which the window
    // reports as the document's own folder. The callback reads `dir` when the tool asks, so it
    // must not outlive the fixture.
    window.documentFolder = [this] { return dir.path(); };
    std::string error;
    const std::vector<std::uint8_t> bytes(kSquare.begin(), kSquare.end());
    // Placing takes two calls: this one answers the new layer's id, with 0 for a failure, and the
    // commit after it completes the placement. The id is kept because both the description and the
    // rasterizing reply must name it.
    smart = model->smartObjects().placeSmartObjectData(bytes, "square.svg", nullptr, &error);
    ASSERT_NE(smart, 0u) << error;
    ASSERT_TRUE(model->smartObjects().commitPlacedSmartObject(smart, &error)) << error;
  }
  json tool(const json& args) { return mcp_smart_object_tool(*model, args, window); }
  korvi::testing::TempDir dir;
  std::uint64_t smart = 0;
};

// The steps build on one another and their order matters. The export must run while the layer
// still holds the original source, and rasterizing comes last because it leaves no smart object to
// work on.
TEST_F(SmartObjectTool, describes_exports_replaces_and_rasterizes) {
  // With no `action` and no `id` the tool describes the active layer.
  const json get = tool(json::object());
  EXPECT_EQ(get["layer_id"], smart);
  EXPECT_EQ(get["kind"], "SVG");
  EXPECT_EQ(get["bytes"], kSquare.size());

  const std::filesystem::path out = dir.path() / "source.svg";
  const json exported = tool({{"action", "export"}, {"path", out.string()}});
  EXPECT_EQ(exported["path"], out.string()) << exported.dump();
  std::ifstream written(out);
  // The stream iterators copy each character, white space included, which reading with `>>` would
  // drop. The export must give back the placed source byte for byte.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), kSquare);
  // Outside the allowed folders nothing is written.
  const json outside = tool({{"action", "export"}, {"path", "/proc/self/source.svg"}});
  EXPECT_EQ(outside["ok"], false);

  const std::string wide = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"10\"><rect width=\"20\" "
                           "height=\"10\" fill=\"#0000ff\"/></svg>";
  const std::filesystem::path next = dir.path() / "wide.svg";
  // The unnamed stream closes at the end of the statement, so the whole file is on disk before the
  // tool opens it.
  std::ofstream(next) << wide;
  // one_step undoes and redoes the edit, so the layer holds the new source again when it returns
  // and the next steps start from there.
  const json replaced = one_step("Replace Contents", [&] { return tool({{"action", "replace"}, {"path", next.string()}}); });
  EXPECT_EQ(replaced["bytes"], wide.size());
  // The count covers the whole test so far: the description and both exports announce nothing. The
  // Undo and Redo inside one_step go straight to the model, so only the tool's own notice is
  // counted.
  EXPECT_EQ(changes, 1);

  const std::filesystem::path empty = dir.path() / "empty.svg";
  // The file exists and opens but holds no bytes. The tool answers it with the sentence for a file
  // that could not be read, and the layer keeps its earlier source.
  std::ofstream(empty).close();
  refused("bq_smart_object replace: " + empty.string() +
              " could not be read. The app is sandboxed: a file outside what the user granted it is refused.",
          [&] { return tool({{"action", "replace"}, {"path", empty.string()}}); });

  // The reply names the layer that was rasterized, so the id of the layer now in its place is
  // taken from the model instead.
  const json raster = one_step("Rasterize Layer", [&] { return tool({{"action", "rasterize"}}); });
  EXPECT_EQ(raster["layer_id"], smart);
  // The pixel layer in its place is active; it is no smart object.
  const std::uint64_t pixel_layer = model->layers().activeLayerId();
  // The refusal below says the layer "is pixel", which holds only for this kind, so the test stops
  // here if the kind differs.
  ASSERT_EQ(model->layers().layerInfo(pixel_layer)->kind, 1);
  // The action is unknown too, yet the sentence is about the layer: the tool checks the layer's
  // kind before it looks at the action.
  refused("bq_smart_object: layer " + std::to_string(pixel_layer) + " (" + model->layers().layerInfo(pixel_layer)->name +
              ") is not a smart object \u2014 it is pixel. File \u25b8 Place (bq_place) makes one out of an .svg / "
              ".pdf / .ai / .tiff.",
          [&] { return tool({{"action", "sparkle"}}); });
}

TEST_F(SmartObjectTool, refusals_name_what_is_missing) {
  struct Case {
    json args;
    std::string error;
  };
  // The placed layer is active, so a call without an id gets past the layer check and reaches the
  // refusal meant. 'Spin' comes back as 'spin' because the action is lower-cased before it is
  // matched and quoted.
  const Case cases[] = {
      {{{"action", "export"}}, "bq_smart_object export: `path` (where to write the source file) is required."},
      {{{"action", "replace"}}, "bq_smart_object replace: `path` of the new source file is required."},
      {{{"id", 987654}}, "bq_smart_object: unknown layer id 987654."},
      {{{"action", "Spin"}}, "bq_smart_object: unknown action 'spin' \u2014 get, export, replace, rasterize or edit."},
  };
  for (const Case& c : cases) refused(c.error, [&] { return tool(c.args); });
  const json edit = tool({{"action", "edit"}});
  // `rfind` with position 0 matches only at the start, so this pins the prefix and leaves the rest
  // of the sentence free.
  EXPECT_EQ(edit["error"].get<std::string>().rfind("bq_smart_object edit: ", 0), 0u);
}

// The tool reaches the app only through the toolbox's callbacks, so a local variable stands for
// the current tool and no model is needed.
TEST(MCPToolboxTools, the_roster_and_tool_choice) {
  wexo_tool current = wexo_tool::tool_move_layer;
  WexoMCPToolbox toolbox;
  toolbox.currentTool = [&] { return current; };
  toolbox.selectTool = [&](wexo_tool tool) { current = tool; };
  const json list = mcp_tool_tool({{"action", "list"}}, toolbox);
  EXPECT_EQ(list, mcp_tool_tool(json::object(), toolbox));
  std::vector<std::string> ids;
  for (const json& row : list["tools"]) ids.push_back(row["id"]);
  // The vectors are compared in order, so moving a tool in the roster fails here just as adding or
  // dropping one does.
  EXPECT_EQ(ids, (std::vector<std::string>{"movelayer", "directselect", "marqueerect", "lasso", "wand", "bqcrop",
                                           "straighten", "eyedropper", "bqspotheal", "bqheal", "bqbrush", "bqpencil",
                                           "bqairbrush", "bqstamp", "bqeraser", "bqgradient", "bqbucket", "bqblur",
                                           "bqsharpen", "bqsmudge", "bqdodge", "bqburn", "bqsponge", "bqline", "bqrect",
                                           "bqroundrect", "bqellipse", "bqpolygon", "path", "text", "xhand", "zoom"}));
  EXPECT_EQ(mcp_tool_tool({{"action", "set"}, {"tool", "PAINTBRUSH"}}, toolbox)["tool"], "bqbrush");
  // Case decides here: 'line' is taken as it stands, an id outside the roster above, while 'Line'
  // matches no id exactly and resolves to 'bqline'. 'fhpath' shows again that `set` takes ids the
  // list leaves out.
  EXPECT_EQ(mcp_tool_tool({{"action", "set"}, {"tool", "line"}}, toolbox)["tool"], "line");
  EXPECT_EQ(mcp_tool_tool({{"action", "set"}, {"tool", "Line"}}, toolbox)["tool"], "bqline");
  EXPECT_EQ(mcp_tool_tool({{"action", "set"}, {"tool", "fhpath"}}, toolbox)["tool"], "fhpath");
  EXPECT_EQ(mcp_tool_tool({{"action", "set"}}, toolbox)["error"],
            "bq_tool set: `tool` is required \u2014 an id from action:'list' (e.g. 'movelayer', 'marqueerect', "
            "'bqbrush').");
  EXPECT_EQ(mcp_tool_tool({{"action", "set"}, {"tool", "Laser"}}, toolbox)["error"],
            "bq_tool set: unknown tool 'Laser' \u2014 action:'list' shows the raster roster.");
  EXPECT_EQ(mcp_tool_tool({{"action", "use"}}, toolbox)["error"], "bq_tool: unknown action 'use' \u2014 get, list or set.");
}

TEST(MCPToolboxTools, proof_presets_set_and_off) {
  WexoProofState state;
  WexoMCPToolbox toolbox;
  toolbox.proofState = [&] { return state; };
  toolbox.setProofState = [&](const WexoProofState& s) { state = s; };
  const json report = mcp_proof_tool(json::object(), toolbox);
  // The 34 presets are the 7 looks, 20 film stocks and 7 profiles counted below, and index 33, the
  // last, must be 'custom'.
  ASSERT_EQ(report["presets"].size(), 34u);
  std::map<std::string, int> kinds;
  for (const json& preset : report["presets"]) ++kinds[preset["kind"]];
  EXPECT_EQ(kinds, (std::map<std::string, int>{{"look", 7}, {"film-stock", 20}, {"profile", 7}}));
  EXPECT_EQ(report["presets"][33]["id"], "custom");

  const json set = mcp_proof_tool({{"action", "set"}, {"preset", "film-tungsten"}, {"enabled", false}}, toolbox);
  EXPECT_EQ(set["preset"], "film-tungsten");
  EXPECT_EQ(set["enabled"], false);
  EXPECT_TRUE(set.contains("note"));
  // Only the state this leaves matters: the 'OFF' call next must keep the preset and clear just
  // `enabled`.
  mcp_proof_tool({{"action", "set"}, {"preset", "sys:Display P3"}}, toolbox);
  const json off = mcp_proof_tool({{"action", "OFF"}}, toolbox);
  EXPECT_EQ(off["preset"], "sys:Display P3");
  EXPECT_EQ(off["enabled"], false);
  // Preset ids are matched by exact case, unlike actions: 'Custom' is unknown, while 'custom' is
  // known and then refused for its missing `path`.
  EXPECT_EQ(mcp_proof_tool({{"action", "set"}, {"preset", "Custom"}}, toolbox)["error"],
            "bq_proof set: unknown preset 'Custom' \u2014 action:'get' lists them.");
  EXPECT_EQ(mcp_proof_tool({{"action", "set"}, {"preset", "custom"}}, toolbox)["error"],
            "bq_proof set: the 'custom' preset needs `path`, the .cube LUT file.");
  EXPECT_EQ(mcp_proof_tool({{"action", "set"}}, toolbox)["error"],
            "bq_proof set: `preset` is required \u2014 an id from action:'get' (e.g. 'film-tungsten', 'sys:Display P3', "
            "'lut:\u2026', 'custom').");
  EXPECT_EQ(mcp_proof_tool({{"action", "flip"}}, toolbox)["error"], "bq_proof: unknown action 'flip' \u2014 get, set or off.");
  // The preset set before 'OFF' is still there, so neither turning the proof off nor the refused
  // calls replaced it.
  EXPECT_EQ(state.preset, WexoLUTPreset::sysDisplayP3);
}

}  // namespace
}  // namespace brenlow
