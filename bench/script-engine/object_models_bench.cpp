// The object models against the requests they stand for, in the same run:
// - 1,000 path items made and coloured through the vector model, against
//   the same elements made through the scene object's own members;
// - a loop over 500 raster layers renaming and fading each through the
//   raster model, against the same "bq_layers" requests sent raw through the
//   photo host. The host is an in-process stand-in answering as the window's
//   dispatcher does, so the figures are the model's own cost.
// - a trivial script ("1+1") run on a vector scene and with the photo host,
//   as an MCP run_script call runs it: the cost of a run's own context with
//   its object models (the MCP benchmark holds its peer, the echo server),
//   and a short script that reaches its model.
// Each reports its peak resident memory beside its time.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "script-engine/run_jsx.h"
#include "testing/peak_memory.h"
#include "vector-engine/scene/svg_reader.h"

namespace {

using json = nlohmann::json;

void use_assets() {
  svgscene::set_script_asset_root(KORVI_SCRIPT_RESOURCES "/illustrator/", KORVI_SCRIPT_RESOURCES "/scripting_dom.js");
  svgscene::set_photoshop_dom_path(KORVI_SCRIPT_RESOURCES "/photoshop_dom.js");
  svgscene::set_script_time_limit(0);
}

void run_vector(benchmark::State& state, const char* script) {
  use_assets();
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    state.PauseTiming();
    auto scene = std::make_unique<svgscene::Scene>(svgscene::parse_svg(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000\" height=\"1000\"><g><title>Layer 1</title></g></svg>"));
    state.ResumeTiming();
    svgscene::JsxResult r = svgscene::run_jsx(script, *scene, {}, {}, "", "");
    if (!r.ok) state.SkipWithError(r.error.c_str());
  }
  state.counters["peak_rss_kb"] = double(korvi::testing::peak_rss_kb());
}

void BM_VectorModel_1000PathItems(benchmark::State& state) {
  run_vector(state,
             "var d = app.activeDocument, c = new RGBColor(); c.red = 200;"
             "for (var i = 0; i < 1000; i++) { var p = d.pathItems.rectangle(-i, i, 10, 10); p.fillColor = c; p.strokeWidth = 2; }");
}
BENCHMARK(BM_VectorModel_1000PathItems)->Unit(benchmark::kMillisecond);

void BM_SceneMembers_1000Paths(benchmark::State& state) {
  run_vector(state,
             "var S = __scene, layer = S.currentLayer();"
             "for (var i = 0; i < 1000; i++) { var h = S.create('rect'); S.setAttr(h, 'id', S.nextId());"
             " S.setAttr(h, 'x', i); S.setAttr(h, 'y', i); S.setAttr(h, 'width', 10); S.setAttr(h, 'height', 10);"
             " S.setAttr(h, 'fill', '#c80000'); S.append(layer, h); S.setAttr(h, 'stroke-width', 2); }");
}
BENCHMARK(BM_SceneMembers_1000Paths)->Unit(benchmark::kMillisecond);

// 500 layers answered as the dispatcher answers: the description lists
// them all, each edit answers one step.
struct Layers {
  json doc;
  Layers() {
    doc = {{"ok", true}, {"mode", "rgb"}, {"width", 600}, {"height", 400}, {"dpi", 72}, {"active_layer_id", 1},
           {"undo_cursor", 0}, {"layers", json::array()}};
    for (int i = 1; i <= 500; ++i) {
      doc["layers"].push_back({{"id", i}, {"parent_id", 0}, {"index", i - 1}, {"name", "Layer " + std::to_string(i)},
                               {"kind", "pixel"}, {"visible", true}, {"opacity", 255}, {"blend", "normal"},
                               {"bounds", {{"x", 0}, {"y", 0}, {"width", 600}, {"height", 400}}}});
    }
  }
  std::string answer(const std::string& request) {
    const json r = json::parse(request, nullptr, false);
    const std::string tool = r.value("tool", "");
    if (tool == "bq_get_document_info") return doc.dump();
    if (tool == "bq_layers") {
      const json& a = r["args"];
      json& layer = doc["layers"][a.value("id", 1) - 1];
      if (a.contains("name")) layer["name"] = a["name"];
      if (a.contains("opacity")) layer["opacity"] = int(a["opacity"].get<double>() * 2.55 + 0.5);
      return R"({"ok":true,"step":"Layer"})";
    }
    return R"({"ok":false,"error":"unknown raster tool"})";
  }
};

void run_raster(benchmark::State& state, const char* script) {
  use_assets();
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    state.PauseTiming();
    auto layers = std::make_shared<Layers>();
    svgscene::set_divuz_host([layers](const std::string& request) { return layers->answer(request); });
    svgscene::Scene scene(svgscene::parse_svg("<svg xmlns=\"http://www.w3.org/2000/svg\"/>"));
    state.ResumeTiming();
    svgscene::JsxResult r = svgscene::run_jsx(script, scene, {}, {}, "", "");
    if (!r.ok) state.SkipWithError(r.error.c_str());
  }
  svgscene::set_divuz_host({});
  state.counters["peak_rss_kb"] = double(korvi::testing::peak_rss_kb());
}

void BM_RasterModel_500Layers(benchmark::State& state) {
  run_raster(state,
             "var L = app.activeDocument.layers;"
             "for (var i = 0; i < L.length; i++) { L[i].name = 'Renamed ' + i; L[i].opacity = 50; }");
}
BENCHMARK(BM_RasterModel_500Layers)->Unit(benchmark::kMillisecond);

void BM_RawRequests_500Layers(benchmark::State& state) {
  run_raster(state,
             "var info = photoshop.host('bq_get_document_info', {include_history: false});"
             "for (var i = 0; i < info.layers.length; i++) { var id = info.layers[i].id;"
             " photoshop.host('bq_layers', {action: 'rename', id: id, name: 'Renamed ' + i});"
             " photoshop.host('bq_layers', {action: 'set', id: id, opacity: 50}); }");
}
BENCHMARK(BM_RawRequests_500Layers)->Unit(benchmark::kMillisecond);

void BM_TrivialScript_Vector(benchmark::State& state) { run_vector(state, "1+1"); }
BENCHMARK(BM_TrivialScript_Vector)->Unit(benchmark::kMicrosecond);

void BM_TrivialScript_Raster(benchmark::State& state) { run_raster(state, "1+1"); }
BENCHMARK(BM_TrivialScript_Raster)->Unit(benchmark::kMicrosecond);

// A short script that reaches its model, as most do: the cost of loading
// the model into a run's context.
void BM_ModelScript_Vector(benchmark::State& state) { run_vector(state, "app.activeDocument.layers.length"); }
BENCHMARK(BM_ModelScript_Vector)->Unit(benchmark::kMicrosecond);
void BM_ModelScript_Raster(benchmark::State& state) { run_raster(state, "app.activeDocument.layers.length"); }
BENCHMARK(BM_ModelScript_Raster)->Unit(benchmark::kMicrosecond);

}  // namespace
