// The text job's Text Pencil command: what the canvas's tool sends is
// checked and normalised here, and the engine's writer builds the path and
// its text in one step.

#include <cmath>
#include <memory>

#include "SkiaBridge/master/master_nodes.h"
#include "SkiaBridge/vector-facade/command_guard.h"
#include "SkiaBridge/vector-facade/create.h"
#include "SkiaBridge/vector-facade/layers.h"
#include "SkiaBridge/vector-facade/text.h"
#include "SkiaBridge/vector-facade/transform.h"
#include "SkiaBridge/vector-facade/vector_session.h"
#include "vector-engine/geometry/id_allocator.h"
#include "vector-engine/text/text_pencil.h"

namespace skiabridge {

namespace {

// Returns a view into the caller's characters, so it stays valid only as long as they do. For "
// red " the first non-blank is at 2 and the last at 4, so the length is 4 - 2 + 1 = 3. Text that
// is blank throughout gives an empty view.
std::string_view trim_blank(std::string_view text) {
  constexpr std::string_view blank = " \t\n\r";
  const std::size_t first = text.find_first_not_of(blank);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blank) - first + 1);
}

}  // namespace

std::optional<std::string> VectorText::textPencilStroke(const std::string& stroke, const std::string& text,
                                                        const std::vector<std::string>& run_texts,
                                                        const std::vector<double>& run_scales,
                                                        const std::vector<std::optional<std::string>>& run_fills,
                                                        const std::string& font_family, double font_size,
                                                        double letter_spacing, std::optional<std::string_view> fill,
                                                        std::optional<std::string_view> layer) {
  svgscene::Scene* scene = master();
  // A NaN or infinite size or spacing refuses the stroke outright. A finite size of zero or less
  // passes here and is replaced by 24 further down.
  if (scene == nullptr || stroke.empty() || text.empty() || !std::isfinite(letter_spacing) ||
      !std::isfinite(font_size)) {
    return std::nullopt;
  }
  // Zero stands for no target layer. The id is also looked up again, because the child count needs
  // the node itself; that count is the index just after the layer's last child, so the new
  // elements are appended.
  const std::uint64_t parent = wexo_target_layer(*scene, layer.value_or(""), session_.layers().currentLayer());
  const svgscene::Node* layer_node = parent != 0 ? scene->find(parent) : nullptr;
  if (layer_node == nullptr) return std::nullopt;
  const std::size_t index = layer_node->children.size();

  std::vector<svgscene::TextPencilRun> runs;
  std::string joined;
  // Texts and scales are read in pairs, so the shorter list ends the loop. Fills may be shorter
  // still: a run without one keeps an empty fill.
  for (std::size_t i = 0; i < run_texts.size() && i < run_scales.size(); ++i) {
    if (run_texts[i].empty()) continue;
    const double scale = run_scales[i];
    // NaN fails the comparison with zero, while infinity needs the separate finite test; either
    // one, like zero or a negative scale, becomes 1.
    svgscene::TextPencilRun run{run_texts[i], scale > 0 && std::isfinite(scale) ? scale : 1, {}};
    if (i < run_fills.size() && run_fills[i]) run.fill = std::string(trim_blank(*run_fills[i]));
    joined += run.text;
    runs.push_back(std::move(run));
  }
  // The runs count only if they spell the text exactly: "He" and "llo" are kept for "Hello", but
  // for "Hello!" they are dropped and the whole text becomes one run at scale 1 without a fill of
  // its own.
  if (runs.empty() || joined != text) runs = {{text, 1, {}}};

  const VectorSession::Paint paint = session_.creation().currentPaintForFamily("text");
  svgscene::TextPencilStyle style;
  const std::string_view given = fill ? trim_blank(*fill) : std::string_view();
  // The caller's fill wins, then the current paint for text, then black. A "none" from either
  // source also turns black on the next line, since text painted with no fill would not show.
  style.fill = !given.empty() ? std::string(given) : !paint.fill.empty() ? paint.fill : "#000000";
  if (style.fill == "none") style.fill = "#000000";
  style.stroke = paint.stroke;
  style.font_family = font_family.empty() ? "Helvetica" : font_family;
  style.font_size = font_size > 0 ? font_size : 24;
  style.letter_spacing = letter_spacing;

  // The live preview is rolled back before the engine writes, so its temporary changes do not end
  // up under the new path and text. Calls refused above leave the preview as it was.
  session_.transforms().closePreview();
  return wexo_guarded(std::optional<std::string>(), [&]() -> std::optional<std::string> {
    const svgscene::IdSource ids = svgscene::id_source(svgscene::make_id_allocator(*scene));
    const svgscene::TextPencilResult made =
        svgscene::text_pencil_stroke(*scene, parent, index, stroke, runs, style, ids, true);
    // A reported success without a text node still counts as failure, because the answer is the
    // text's nid.
    if (!made.success || made.text_node == 0) return std::nullopt;
    const std::vector<std::string> nids = nids_array(*scene, {made.path_node, made.text_node});
    if (nids.empty()) return std::nullopt;
    // The path is listed first and the text last, so the last nid is the one answered.
    return nids.back();
  });
}

}  // namespace skiabridge
