// Moving a selection of 10,000 elements in a 100,000-element document.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "vector-engine/geometry/element_rewrite.h"
#include "vector-engine/geometry/paint_adjustments.h"
#include "vector-engine/geometry/number_format.h"
#include "vector-engine/scene/scene.h"

namespace {

// These benchmarks time edits to a selection: a move, the undo and redo of a committed move, and a
// scale. Each one parses a generated document, collects the ids of a tenth of its shapes and then
// edits through a transaction on the scene. The benchmark argument is the number of layers, so
// this constant times the argument gives the number of shapes.
constexpr int kPerLayer = 1000;

// Layers of mixed shapes, a few filled with a shared user-space gradient.
std::string document_text(int layers) {
  // The gradient is in user space, so it does not follow a shape whose coordinates change; this is
  // what gives translate_paint_servers work to do.
  std::string out =
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="1000" height="1000"><defs>)"
      R"(<linearGradient id="g" gradientUnits="userSpaceOnUse" x2="100"><stop offset="0"/></linearGradient></defs>)";
  for (int layer = 0; layer < layers; ++layer) {
    out += "<g id=\"layer" + svgscene::format_number(layer) + "\">";
    for (int i = 0; i < kPerLayer; ++i) {
      // Columns repeat after 97 shapes: i = 100 lands in column 3 at x = 31.5. A layer keeps one
      // y, 27.75 for layer 3.
      const std::string x = svgscene::format_number(i % 97 * 10.5);
      const std::string y = svgscene::format_number(layer * 9.25);
      switch (i % 5) {
        case 0: out += "<rect x=\"" + x + "\" y=\"" + y + "\" width=\"8\" height=\"6\" fill=\"url(#g)\"/>"; break;
        case 1: out += "<path d=\"M" + x + "," + y + " c 5,-5 15,-5 20,0 s 15,5 20,0 l 0,20 h -40 z\"/>"; break;
        case 2: out += "<circle cx=\"" + x + "\" cy=\"" + y + "\" r=\"4\" stroke=\"#000\"/>"; break;
        case 3: out += "<polygon points=\"" + x + "," + y + " 10,0 5,8\"/>"; break;
        default: out += "<text x=\"" + x + "\" y=\"" + y + "\">label</text>"; break;
      }
    }
    out += "</g>";
  }
  return out + "</svg>";
}

// Every tenth shape of every layer.
std::vector<std::uint64_t> selection(const svgscene::Node& root) {
  std::vector<std::uint64_t> ids;
  // The svg element is the first child of the parsed root; at() throws if there is none.
  const svgscene::Node& svg = root.children.at(0);
  for (const svgscene::Node& layer : svg.children) {
    // Passes over defs, whose gradient is not a shape.
    if (layer.kind != svgscene::ElementKind::g) continue;
    // Shapes repeat every five, so steps of ten land on case 0 each time: the selection consists
    // of rects filled with the shared gradient.
    for (std::size_t i = 0; i < layer.children.size(); i += 10) ids.push_back(layer.children[i].id);
  }
  return ids;
}

void BM_move_selection(benchmark::State& state) {
  svgscene::Scene scene(svgscene::parse_svg(document_text(static_cast<int>(state.range(0)))));
  const std::vector<std::uint64_t> ids = selection(scene.root);
  for (auto _ : state) {
    svgscene::Transaction tx = scene.begin("Move");
    const svgscene::RewriteResult moved = svgscene::translate_nodes(scene.root, tx, ids, 3, 4);
    // Takes the result of translate_nodes, so it has to come second.
    svgscene::translate_paint_servers(scene.root, tx, moved, 3, 4);
    benchmark::DoNotOptimize(moved.rewritten.data());
    state.PauseTiming();
    // Puts the shapes back so that each iteration moves them from the same place; the clock is
    // stopped meanwhile.
    tx.rollback();
    state.ResumeTiming();
  }
  state.counters["selected"] = static_cast<double>(ids.size());
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(ids.size()));
}
// Layers of 1,000 shapes: 10 (10,000 shapes, 1,000 selected) and 100.
BENCHMARK(BM_move_selection)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

// Undoing and redoing the committed move of that selection.
void BM_undo_redo_move(benchmark::State& state) {
  svgscene::Scene scene(svgscene::parse_svg(document_text(static_cast<int>(state.range(0)))));
  const std::vector<std::uint64_t> ids = selection(scene.root);
  svgscene::Transaction tx = scene.begin("Move");
  const svgscene::RewriteResult moved = svgscene::translate_nodes(scene.root, tx, ids, 3, 4);
  svgscene::translate_paint_servers(scene.root, tx, moved, 3, 4);
  // Committed once, ahead of the loop, so that undo has a step to take back. Each pass ends with
  // the redo, in the state it began in.
  scene.commit(tx);
  for (auto _ : state) {
    scene.undo();
    scene.redo();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(ids.size()));
}
BENCHMARK(BM_undo_redo_move)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

// Scaling the same selection (elements without transforms are rewritten).
void BM_scale_selection(benchmark::State& state) {
  svgscene::Scene scene(svgscene::parse_svg(document_text(static_cast<int>(state.range(0)))));
  const std::vector<std::uint64_t> ids = selection(scene.root);
  for (auto _ : state) {
    svgscene::Transaction tx = scene.begin("Scale");
    const svgscene::RewriteResult scaled = svgscene::scale_nodes(scene.root, tx, ids, 1.5, 0.75, 500, 500);
    // The stroke factor is the square root of 1.5 × 0.75 = 1.125, the geometric mean of the two
    // scales; change it along with them.
    svgscene::scale_stroke_widths(scene.root, tx, scaled.rewritten, 1.0606601717798212);
    benchmark::DoNotOptimize(scaled.rewritten.data());
    state.PauseTiming();
    tx.rollback();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(ids.size()));
}
BENCHMARK(BM_scale_selection)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
