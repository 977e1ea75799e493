// Scene edits at 1,000 and 10,000 elements, each step whole, to show that
// they grow linearly with the element count (the 10,000 run about ten times
// the 1,000 one; "ns_per_element" stays flat):
// - a copy inserted right after each element of a layer, in one step, as
//   Duplicate in place does;
// - a colour set on every element and then set back in the same step, as a
//   live colour preview that returns to where it started does;
// - the palettes' record of the whole selection;
// - undo and redo of the insertion step;
// - one step of many single inserts, removals and moves in the middle of the
//   layer's children: Delete, Convert to Path, Group, Ungroup, Make Clipping
//   Mask (and its release), Expand Appearance, Release Blend, Remove
//   Hatch, Remove Brush, Bring to Front, Send to Back and Bring Forward of
//   every other element, and the eraser over all of them, Trim Path, Apply
//   Hatch, Make Blend (and Blend Options), Create Symbol (and Delete Symbol
//   of its instances), Make Compound Path, Make Guides (and Clear Guides),
//   Merge Layer, Merge all Layers, Move Elements to Layer, Reverse Layer
//   Order, Identify Layers, Expand of a brush stroke of many stamps and a
//   text rewrite's emptying of its lines, each alone and with its undo and
//   redo; Delete, Duplicate, Paste in Back, Apply Brush, Rasterize and the
//   eraser also through the vector facade, as the window asks them, and
//   Duplicate of elements that each name their own clip path.
// - the canvas's hit index answering a click after a fill change of every
//   element, which refreshes each changed entry.
// Each reports the peak resident memory of its own loop.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/vector-facade/brushes.h"
#include "SkiaBridge/vector-facade/clipboard.h"
#include "SkiaBridge/vector-facade/edit.h"
#include "SkiaBridge/vector-facade/strokes.h"
#include "SkiaBridge/vector-facade/structure.h"
#include "testing/peak_memory.h"
#include "vector-engine/commands/selection_state.h"
#include "vector-engine/commands/brush_strokes.h"
#include "vector-engine/commands/guides.h"
#include "vector-engine/commands/layers.h"
#include "vector-engine/commands/path_effect_commands.h"
#include "vector-engine/commands/stacking_order.h"
#include "vector-engine/commands/vector_eraser.h"
#include "vector-engine/effects/hatch_fills.h"
#include "vector-engine/objects/blends.h"
#include "vector-engine/objects/clipping_masks.h"
#include "vector-engine/objects/compound_paths.h"
#include "vector-engine/objects/convert_to_path.h"
#include "vector-engine/objects/expand_appearance.h"
#include "vector-engine/objects/expand_brush_strokes.h"
#include "vector-engine/objects/grouping.h"
#include "vector-engine/objects/symbols.h"
#include "vector-engine/render/hit_index.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/svg_reader.h"
#include "vector-engine/scene/transaction.h"
#include "vector-engine/text/text_element_edits.h"

namespace {

// How the rects of a test document stand.
enum Layout : int {
  flat = 0,     // one layer of rects
  grouped = 1,  // each pair of them in a group
  uses = 2,     // every other one a use of one symbol
  layers = 3,   // a titled layer of them above a titled base layer
  top = 4,      // each pair in a group at the top level, no layer around
};

// `count` rects, alternately filled red and blue, in the layout.
std::string layer_text(int count, int layout = flat) {
  std::string out = R"(<svg xmlns="http://www.w3.org/2000/svg" width="2000" height="2000">)";
  if (layout == uses) out += R"(<defs><symbol id="sym" viewBox="0 0 1 1"><rect width="1" height="1"/></symbol></defs>)";
  if (layout == layers) out += R"(<g id="base"><title>Base</title></g>)";
  if (layout != top) out += R"(<g id="layer1">)";
  if (layout == layers) out += "<title>Layer 1</title>";
  const bool pairs = layout == grouped || layout == top;
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    if (pairs && i % 2 == 0) out += "<g id=\"g" + n + "\">";
    if (layout == uses && i % 2 == 0) {
      out += "<use id=\"r" + n + "\" href=\"#sym\" x=\"" + std::to_string(i % 100 * 20) + "\"/>";
      continue;
    }
    out += "<rect id=\"r" + n + "\" x=\"" + std::to_string(i % 100 * 20) + "\" y=\"" + std::to_string(i / 100 * 20) +
           "\" width=\"15\" height=\"15\" fill=\"" + (i % 2 ? "#c00000" : "#0000c0") + "\"/>";
    if (pairs && i % 2 == 1) out += "</g>";
  }
  return out + (layout != top ? "</g></svg>" : "</svg>");
}

struct Layer {
  svgscene::Scene scene;
  std::uint64_t layer = 0;  // the last layer, or the svg element at the top level
  std::vector<std::uint64_t> elements;

  explicit Layer(int count, int layout = flat) : scene(svgscene::parse_svg(layer_text(count, layout))) {
    const svgscene::Node* svg = scene.svg_root();
    layer = svg->id;
    if (layout != top) {
      for (const svgscene::Node& child : svg->children) {
        if (child.type == svgscene::NodeType::element) layer = child.id;
      }
    }
    for (const svgscene::Node& child : scene.find(layer)->children) {
      if (child.type == svgscene::NodeType::element && child.tag != "title") elements.push_back(child.id);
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
    auto l = std::make_unique<Layer>(count);
    state.ResumeTiming();
    insert_after_each(*l);
    benchmark::DoNotOptimize(l->scene.root.children.data());
    state.PauseTiming();
    if (l->scene.find(l->layer)->children.size() != 2 * l->elements.size()) state.SkipWithError("copies missing");
    l.reset();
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

// A fill change of every element, then a click: the hit index the canvas
// keeps refreshes the entries the step touched.
void BM_HitAfterFillAll(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Layer l(count);
  svgscene::HitIndex index(l.scene);
  l.scene.observers.push_back(&index);
  svgscene::HitOptions options;
  if (index.hit_test({5, 5}, options).id == 0) state.SkipWithError("the first rect was not hit");
  bool green = false;
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    green = !green;
    svgscene::Transaction tx = l.scene.begin("fill");
    for (std::uint64_t id : l.elements) tx.set_attr(id, "fill", green ? "#00c000" : "#c000c0");
    l.scene.commit(tx);
    benchmark::DoNotOptimize(index.hit_test({5, 5}, options).id);
  }
  if (!index.built || !index.pending.empty()) state.SkipWithError("the index was not refreshed");
  l.scene.observers.clear();
  per_element(state, static_cast<std::size_t>(count));
}

// Every other element of the layer, as a selection spread over it.
std::vector<std::uint64_t> every_other(const Layer& l) {
  std::vector<std::uint64_t> ids;
  for (std::size_t i = 0; i < l.elements.size(); i += 2) ids.push_back(l.elements[i]);
  return ids;
}

using Step = bool (*)(Layer&);

bool delete_elements(Layer& l) {
  svgscene::Transaction tx = l.scene.begin("Delete Elements");
  tx.remove_each(every_other(l));
  l.scene.commit(tx);
  return l.scene.find(l.layer)->children.size() == l.elements.size() - every_other(l).size();
}

bool convert_to_path(Layer& l) {
  return svgscene::convert_to_path(l.scene, every_other(l), nullptr).converted ==
         static_cast<int>(every_other(l).size());
}

bool group_elements(Layer& l) { return svgscene::group(l.scene, every_other(l), l.layer, "g1").ok; }

bool ungroup_elements(Layer& l) { return svgscene::ungroup(l.scene, l.elements).ok; }

bool make_clipping_mask(Layer& l) { return svgscene::clip_make(l.scene, every_other(l), "g1", "c1").ok; }

// The mask is made in the same step; its release moves every other element
// back out of the group.
bool release_clipping_mask(Layer& l) {
  const svgscene::MaskResult made = svgscene::clip_make(l.scene, every_other(l), "g1", "c1");
  return made.ok && svgscene::clip_release(l.scene, made.group_node_id).ok;
}

// Every other element given one drop shadow first, in a step of its own.
bool expand_appearance(Layer& l) {
  const std::vector<std::uint64_t> shadowed = every_other(l);
  svgscene::Node filter = svgscene::make_element("filter", {{"id", "shadow"}});
  filter.children.push_back(svgscene::make_element("feDropShadow", {{"dx", "2"}, {"dy", "2"}, {"stdDeviation", "1"}}));
  svgscene::Transaction tx = l.scene.begin("Shadows");
  tx.insert(l.scene.svg_root()->id, 0, std::move(filter));
  for (std::uint64_t id : shadowed) tx.set_attr(id, "filter", "url(#shadow)");
  l.scene.commit(tx);
  return svgscene::expand_appearance(l.scene, shadowed, nullptr).expanded == static_cast<int>(shadowed.size());
}

// Every other pair of the grouped layer made a blend of one key and one
// step first, in a step of its own.
bool release_blend(Layer& l) {
  const std::vector<std::uint64_t> blends = every_other(l);
  svgscene::Transaction tx = l.scene.begin("Blends");
  for (std::uint64_t id : blends) {
    tx.set_attr(id, "data-wexo-blendobj", "1");
    tx.set_attr(l.scene.find(id)->children.back().id, "data-wexo-blendobj-step", "1");
  }
  l.scene.commit(tx);
  return svgscene::blend_release(l.scene, blends).count == static_cast<int>(blends.size());
}

// Every other element marked as a hatch group first, in a step of its own.
bool remove_hatch(Layer& l) {
  const std::vector<std::uint64_t> groups = every_other(l);
  svgscene::Transaction tx = l.scene.begin("Hatch");
  for (std::uint64_t id : groups) tx.set_attr(id, "data-wexo-hatch-src", "1");
  l.scene.commit(tx);
  return svgscene::remove_hatch(l.scene, groups).removed == static_cast<int>(groups.size());
}

// Every other element given back as a path along one spine.
bool remove_brush(Layer& l) {
  std::vector<svgscene::RemoveBrushItem> items;
  for (std::uint64_t id : every_other(l)) items.push_back({id, {"M0 0L10 5", "b", "", ""}, {}});
  return svgscene::remove_brushes(l.scene, items, {}, nullptr, true, {}).nodes.size() == items.size();
}

bool bring_to_front(Layer& l) { return svgscene::bring_to_front(l.scene, every_other(l)); }

bool bring_forward(Layer& l) { return svgscene::bring_forward(l.scene, every_other(l)); }

bool send_to_back(Layer& l) { return svgscene::send_to_back(l.scene, every_other(l)); }

// A wide stroke over the whole grid erases every element.
bool erase_all(Layer& l) {
  std::vector<svgscene::Point> stroke;
  for (int x = -500; x <= 2500; x += 100) stroke.push_back({static_cast<double>(x), 1000});
  return svgscene::erase_stroke(l.scene, stroke, 5000).erased == static_cast<int>(l.elements.size());
}

bool trim_path(Layer& l) {
  return svgscene::trim_selection(l.scene, every_other(l), {}, 0, 0.5, false).changed ==
         static_cast<int>(every_other(l).size());
}

// A hatch of four cells over every other element.
bool apply_hatch(Layer& l) {
  std::vector<svgscene::HatchTarget> targets;
  for (std::uint64_t id : every_other(l)) {
    svgscene::HatchTarget t;
    t.node = id;
    t.outline = "M0 0L15 0L15 15L0 15Z";
    t.box = {0, 0, 15, 15};
    t.attrs = {t.outline, "", "def", false, "", ""};
    targets.push_back(std::move(t));
  }
  svgscene::HatchSpec spec;
  spec.markup = R"(<rect width="1" height="1"/>)";
  spec.spacing = 10;
  int n = 0;
  const auto ids = [&n] { return "h" + std::to_string(++n); };
  return svgscene::apply_hatch(l.scene, targets, {0, 0, 1, 1}, spec, ids).ids.size() == targets.size();
}

svgscene::IdSource counted_ids() {
  return [n = 0]() mutable { return "n" + std::to_string(++n); };
}

bool make_blend(Layer& l) { return svgscene::blend_make(l.scene, every_other(l), counted_ids(), 1).ok; }

// The blend is made in the same step; its options then give it two steps
// between each pair of keys.
bool blend_options(Layer& l) {
  const svgscene::BlendResult made = svgscene::blend_make(l.scene, every_other(l), counted_ids(), 1);
  return made.ok && svgscene::blend_set_steps(l.scene, {made.blend}, counted_ids(), 2).ok;
}

bool create_symbol(Layer& l) { return svgscene::symbol_create(l.scene, every_other(l), "s1", "i1", "").ok; }

// Every other element of the layer is an instance of the symbol.
bool delete_symbol(Layer& l) {
  const svgscene::Node* defs = &l.scene.svg_root()->children.front();
  return svgscene::symbol_delete(l.scene, defs->children.front().id);
}

bool compound_path(Layer& l) { return svgscene::compound_make(l.scene, every_other(l), "cp").ok; }

bool make_guides(Layer& l) {
  return svgscene::make_guides_from_selection(l.scene, every_other(l), counted_ids(), 2000, 2000) ==
         every_other(l).size();
}

// The guides are made from every other element in the same step.
bool clear_guides(Layer& l) {
  return svgscene::make_guides_from_selection(l.scene, every_other(l), counted_ids(), 2000, 2000) != 0 &&
         svgscene::guide_clear(l.scene);
}

bool merge_layer(Layer& l) { return svgscene::layer_merge_down(l.scene, l.layer); }

bool merge_all_layers(Layer& l) { return svgscene::layer_merge_all(l.scene); }

bool move_to_layer(Layer& l) {
  return svgscene::layer_move_elements(l.scene, every_other(l), l.scene.svg_root()->children.front().id);
}

bool reverse_layers(Layer& l) { return svgscene::layers_reverse(l.scene); }

// The step is kept out of the history, as on opening a file; its undo and
// redo undo and redo nothing.
bool identify_layers(Layer& l) { return svgscene::identify_layers(l.scene, nullptr); }

// The layer made a brush stroke of its instances first, in the same step.
bool expand_brush_stroke(Layer& l) {
  svgscene::Transaction tx = l.scene.begin("Brush");
  tx.set_attr(l.layer, "class", "wexo-brush-stroke");
  tx.set_attr(l.layer, "data-wexo-brush-spine", "M0 0H10");
  l.scene.commit(tx);
  return svgscene::expand_brush_strokes(l.scene, {l.layer}, "").ok;
}

// A rewrite of a text empties its lines first; here the lines are the
// layer's children.
bool text_rewrite(Layer& l) {
  svgscene::Transaction tx = l.scene.begin("Text");
  svgscene::remove_children(l.scene, tx, l.layer);
  return l.scene.commit_selecting(tx, true, {}) && l.scene.find(l.layer)->children.empty();
}

// The step alone (range 1: with its undo and redo) on a fresh layer each
// time; range 2 is the layout of the document.
void BM_Step(benchmark::State& state, Step step) {
  const int count = static_cast<int>(state.range(0));
  const bool undo_redo = state.range(1) != 0;
  const int layout = static_cast<int>(state.range(2));
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    state.PauseTiming();
    // Made and dropped outside the timing: the step is timed, not the
    // document's teardown.
    auto l = std::make_unique<Layer>(count, layout);
    state.ResumeTiming();
    const bool done = step(*l);
    if (undo_redo) {
      l->scene.undo();
      l->scene.redo();
    }
    state.PauseTiming();
    if (!done) state.SkipWithError("the step did not do its work");
    l.reset();
    state.ResumeTiming();
  }
  per_element(state, static_cast<std::size_t>(count));
}

// The same layer with nids, in the facade; every other nid selected, and
// a clipboard text of as many rects.
struct FacadeLayer {
  skiabridge::WexoSkiaModel model;
  std::vector<std::string> selected;
  std::string clipboard = R"(<svg xmlns="http://www.w3.org/2000/svg">)";

  // With `clipped`, each selected rect names a clip path of its own, all
  // of them in a defs before the layer.
  explicit FacadeLayer(int count, bool clipped = false) {
    std::string text = R"(<svg xmlns="http://www.w3.org/2000/svg" width="2000" height="2000">)";
    std::string layer = R"(<g id="layer1">)";
    if (clipped) text += "<defs>";
    for (int i = 1; i <= count; ++i) {
      const std::string n = std::to_string(i);
      const bool clip = clipped && i % 2 == 1;
      if (clip) text += "<clipPath id=\"c" + n + "\"><rect width=\"8\" height=\"8\"/></clipPath>";
      layer += "<rect id=\"r" + n + "\" data-wexo-nid=\"" + n + "\" x=\"" + std::to_string(i % 100 * 20) + "\" y=\"" +
               std::to_string(i / 100 * 20) + "\" width=\"15\" height=\"15\" fill=\"#c00000\"" +
               (clip ? " clip-path=\"url(#c" + n + ")\"/>" : "/>");
      if (i % 2 == 1) {
        selected.push_back(n);
        clipboard += "<rect x=\"" + std::to_string(i % 100 * 20) + "\" width=\"15\" height=\"15\"/>";
      }
    }
    if (clipped) text += "</defs>";
    model.loadMasterSVG(text + layer + "</g></svg>");
    clipboard += "</svg>";
  }
};

using FacadeStep = bool (*)(FacadeLayer&);

bool facade_delete(FacadeLayer& f) { return f.model.edits().deleteSelection(f.selected); }

bool facade_duplicate(FacadeLayer& f) { return !f.model.edits().duplicateSelection(f.selected, 0, 0).empty(); }

bool facade_apply_brush(FacadeLayer& f) {
  const auto made = f.model.brushes().applyBrushToSelection(
      f.selected, R"~({"id":"dot","markup":"<circle cx='5' cy='5' r='5'/>","spacing":20})~");
  return made && made->size() == f.selected.size();
}

bool facade_rasterize(FacadeLayer& f) {
  return f.model.structure().replaceWithImage(f.selected, "data:image/png;base64,AAAA", 0, 0, 2000, 2000).size() == 1;
}

// A stroke wide enough to erase every rect.
bool facade_erase(FacadeLayer& f) { return f.model.strokes().eraseStroke({{-500, 1000}, {2500, 1000}}, 5000); }

bool facade_paste_in_back(FacadeLayer& f) {
  return f.model.clipboard().pasteSVG(f.clipboard, std::nullopt, "back", "1", std::nullopt, std::nullopt).size() ==
         f.selected.size();
}

void run_facade_step(benchmark::State& state, FacadeStep step, bool clipped) {
  const int count = static_cast<int>(state.range(0));
  const bool undo_redo = state.range(1) != 0;
  korvi::testing::reset_peak_rss();
  for (auto _ : state) {
    state.PauseTiming();
    auto f = std::make_unique<FacadeLayer>(count, clipped);
    state.ResumeTiming();
    bool done = step(*f);
    if (undo_redo) done = f->model.undo() && f->model.redo() && done;
    state.PauseTiming();
    if (!done) state.SkipWithError("the step did not do its work");
    f.reset();
    state.ResumeTiming();
  }
  per_element(state, static_cast<std::size_t>(count));
}

void BM_FacadeStep(benchmark::State& state, FacadeStep step) { run_facade_step(state, step, false); }

void BM_ClippedFacadeStep(benchmark::State& state, FacadeStep step) { run_facade_step(state, step, true); }

}  // namespace

#define SCENE_STEP(name, fn, layout)                                                             \
  BENCHMARK_CAPTURE(BM_Step, name, fn)                                                           \
      ->ArgNames({"elements", "undo_redo", "layout"})                                            \
      ->Args({1000, 0, layout})->Args({10000, 0, layout})                                        \
      ->Args({1000, 1, layout})->Args({10000, 1, layout})                                        \
      ->Unit(benchmark::kMillisecond)
SCENE_STEP(Delete, delete_elements, 0);
SCENE_STEP(ConvertToPath, convert_to_path, 0);
SCENE_STEP(Group, group_elements, 0);
SCENE_STEP(Ungroup, ungroup_elements, 1);
SCENE_STEP(MakeClippingMask, make_clipping_mask, 0);
SCENE_STEP(ReleaseClippingMask, release_clipping_mask, 0);
SCENE_STEP(ExpandAppearance, expand_appearance, 0);
SCENE_STEP(ReleaseBlend, release_blend, 1);
SCENE_STEP(RemoveHatch, remove_hatch, 0);
SCENE_STEP(RemoveBrush, remove_brush, 0);
SCENE_STEP(BringToFront, bring_to_front, 0);
SCENE_STEP(BringForward, bring_forward, 0);
SCENE_STEP(SendToBack, send_to_back, 0);
SCENE_STEP(Erase, erase_all, 0);
SCENE_STEP(TrimPath, trim_path, 0);
SCENE_STEP(ApplyHatch, apply_hatch, 0);
SCENE_STEP(MakeBlend, make_blend, 0);
SCENE_STEP(BlendOptions, blend_options, 0);
SCENE_STEP(CreateSymbol, create_symbol, 0);
SCENE_STEP(DeleteSymbol, delete_symbol, 2);
SCENE_STEP(MakeCompoundPath, compound_path, 0);
SCENE_STEP(MakeGuides, make_guides, 0);
SCENE_STEP(ClearGuides, clear_guides, 0);
SCENE_STEP(MergeLayer, merge_layer, 3);
SCENE_STEP(MergeAllLayers, merge_all_layers, 3);
SCENE_STEP(MoveToLayer, move_to_layer, 3);
SCENE_STEP(ReverseLayerOrder, reverse_layers, 4);
SCENE_STEP(IdentifyLayers, identify_layers, 4);
SCENE_STEP(ExpandBrushStroke, expand_brush_stroke, 2);
SCENE_STEP(TextRewrite, text_rewrite, 0);

#define FACADE_STEP(bench, name, fn)                                                                       \
  BENCHMARK_CAPTURE(bench, name, fn)                                                                       \
      ->ArgNames({"elements", "undo_redo"})                                                                \
      ->Args({1000, 0})->Args({10000, 0})->Args({1000, 1})->Args({10000, 1})                                 \
      ->Unit(benchmark::kMillisecond)
FACADE_STEP(BM_FacadeStep, Delete, facade_delete);
FACADE_STEP(BM_FacadeStep, Duplicate, facade_duplicate);
FACADE_STEP(BM_ClippedFacadeStep, Duplicate, facade_duplicate);
FACADE_STEP(BM_FacadeStep, PasteInBack, facade_paste_in_back);
FACADE_STEP(BM_FacadeStep, ApplyBrush, facade_apply_brush);
FACADE_STEP(BM_FacadeStep, Rasterize, facade_rasterize);
FACADE_STEP(BM_FacadeStep, Erase, facade_erase);

BENCHMARK(BM_InsertAfterEach)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoRedoInsertion)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetColourAndBack)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SelectionReport)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HitAfterFillAll)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
