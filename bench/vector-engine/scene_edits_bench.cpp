// Scene edits at 1,000 and 10,000 elements, each step whole, to show that
// they grow linearly with the element count (the 10,000 run about ten times
// the 1,000 one; "ns_per_element" stays flat):
// - a copy inserted right after each element of a layer, in one step, as
//   Duplicate in place does;
// - a colour set on every element and then set back in the same step, as a
//   live colour preview that returns to where it started does;
// - the palettes' record of the whole selection;
// - undo and redo of the insertion step.
// Each reports the peak resident memory of its own loop.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "testing/peak_memory.h"
#include "vector-engine/commands/selection_state.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/svg_reader.h"
#include "vector-engine/scene/transaction.h"

namespace {

// One layer of `count` rects, alternately filled red and blue.
std::string layer_text(int count) {
  std::string out = R"(<svg xmlns="http://www.w3.org/2000/svg" width="2000" height="2000"><g id="layer1">)";
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    out += "<rect id=\"r" + n + "\" x=\"" + std::to_string(i % 100 * 20) + "\" y=\"" + std::to_string(i / 100 * 20) +
           "\" width=\"15\" height=\"15\" fill=\"" + (i % 2 ? "#c00000" : "#0000c0") + "\"/>";
  }
  return out + "</g></svg>";
}

struct Layer {
  svgscene::Scene scene;
  std::uint64_t layer = 0;
  std::vector<std::uint64_t> elements;

  explicit Layer(int count) : scene(svgscene::parse_svg(layer_text(count))) {
    const svgscene::Node* svg = scene.svg_root();
    for (const svgscene::Node& child : svg->children) {
      if (child.type == svgscene::NodeType::element) layer = child.id;
    }
    for (const svgscene::Node& child : scene.find(layer)->children) {
      if (child.type == svgscene::NodeType::element) elements.push_back(child.id);
    }
  }
};

void per_element(benchmark::State& state, std::size_t elements) {
  state.counters["elements"] = static_cast<double>(elements);
  state.counters["ns_per_element"] = benchmark::Counter(
      static_cast<double>(elements), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["peak_rss_MiB"] = static_cast<double>(korvi::testing::peak_rss_kb()) / 1024.0;
}

// Inserts a copy of each element right after it, in one step.
void insert_after_each(Layer& l) {
  svgscene::Transaction tx = l.scene.begin("Duplicate");
  std::vector<std::pair<std::size_t, svgscene::Node>> copies;
  copies.reserve(l.elements.size());
  for (std::size_t i = 0; i < l.elements.size(); ++i) {
    svgscene::Node copy = *l.scene.find(l.elements[i]);
    copy.id = 0;
    copies.emplace_back(2 * i + 1, std::move(copy));
  }
  tx.insert_each(l.layer, std::move(copies));
  l.scene.commit(tx);
}

void BM_InsertAfterEach(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    state.PauseTiming();
    Layer l(count);
    state.ResumeTiming();
    insert_after_each(l);
    benchmark::DoNotOptimize(l.scene.root.children.data());
    state.PauseTiming();
    if (l.scene.find(l.layer)->children.size() != 2 * l.elements.size()) state.SkipWithError("copies missing");
    state.ResumeTiming();
  }
  per_element(state, static_cast<std::size_t>(count));
}

void BM_UndoRedoInsertion(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Layer l(count);
  insert_after_each(l);
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    l.scene.undo();
    l.scene.redo();
  }
  per_element(state, static_cast<std::size_t>(count));
}

void BM_SetColourAndBack(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Layer l(count);
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    svgscene::Transaction tx = l.scene.begin("fill", true);
    for (std::size_t i = 0; i < l.elements.size(); ++i) tx.set_attr(l.elements[i], "fill", "#00c000");
    for (std::size_t i = 0; i < l.elements.size(); ++i) {
      tx.set_attr(l.elements[i], "fill", i % 2 ? "#c00000" : "#0000c0");
    }
    if (!tx.changes.changes.empty()) state.SkipWithError("the set-back left changes");
    l.scene.commit(tx);
  }
  per_element(state, static_cast<std::size_t>(count));
}

void BM_SelectionReport(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Layer l(count);
  std::size_t described = 0;
  svgscene::ElementReader reader;
  reader.start = [](std::size_t) {};
  reader.element = [&described](std::size_t, const svgscene::ElementDescription&) { ++described; };
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    const std::string json = svgscene::selected_panel_json(l.scene, l.elements, false, reader);
    benchmark::DoNotOptimize(json.data());
  }
  per_element(state, static_cast<std::size_t>(count));
}

}  // namespace

BENCHMARK(BM_InsertAfterEach)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoRedoInsertion)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetColourAndBack)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectionReport)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
