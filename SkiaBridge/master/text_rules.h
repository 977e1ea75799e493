#pragma once

// Rules the text commands of the vector facade share: which of a selection's
// elements are texts, which attributes change the size of set text, the
// character-style keys an attribute overrides, keeping a point text in place
// when its anchor changes, re-laying out changed texts (area text reflows in
// its frame), removing run overrides, the one process-wide text engine behind
// area-text measuring, and the readers of option dictionaries. Main thread
// only; every writer records into the caller's open transaction.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "SkiaBridge/master/text_measure.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/transaction.h"
#include "vector-engine/text/area_attrs.h"
#include "vector-engine/text/area_reflow.h"

namespace svgscene {
class TextEngine;
}

namespace skiabridge {

struct WexoTextTargets {
  std::vector<std::uint64_t> all_ids;   // every resolved nid, in order
  std::vector<std::uint64_t> text_ids;  // those that are "text" elements
  bool any_text() const { return !text_ids.empty(); }
};

WexoTextTargets wexo_split_text_targets(const svgscene::Scene& scene, const std::vector<std::string>& nids);

// The attributes whose change alters the size of set text.
bool wexo_is_text_metric_attr(std::string_view name);
// The run override key that would hide the attribute; none for most.
std::vector<std::string> wexo_charstyle_keys_for_attr(std::string_view name);

// 1 for "end", 0.5 for "middle", 0 for everything else (case-sensitive).
double wexo_anchor_fraction(std::string_view anchor);

// The font of a text element's own attributes, as the anchor rule measures it.
svgscene::AreaFont wexo_text_own_font(const svgscene::Node& text);
// The element's characters with their references decoded.
std::string wexo_decoded_text_content(const svgscene::Node& node);

// Once per process, at launch: makes the shared engine and installs the
// scene's area-text reflow hook measuring with it, so a commit that moves a
// wrap object lays its text out again in the same step. Main thread.
void WexoInstallAreaWrapReflow();

// Keeps the span a point text covers when its anchor changes to `anchor`,
// by moving its "x". Area text is left alone (it aligns inside its frame).
void wexo_keep_anchor_position(svgscene::Transaction& tx, svgscene::Scene& scene, std::uint64_t id,
                               std::string_view anchor);
// Writes each text back into `tx`, which lays its lines out again.
void wexo_relayout_texts(svgscene::Scene& scene, svgscene::Transaction& tx, const std::vector<std::uint64_t>& ids);
// Removes the keys from every run of the texts.
void wexo_strip_text_charstyles(svgscene::Scene& scene, svgscene::Transaction& tx,
                                const std::vector<std::uint64_t>& ids, const std::vector<std::string>& keys);
// Drops the per-paragraph alignments of an area text's "data-wexo-para".
void wexo_clear_area_para_align(svgscene::Transaction& tx, svgscene::Scene& scene, std::uint64_t id);
// An area text's anchor goes back to "start".
void wexo_reset_area_anchor(svgscene::Transaction& tx, svgscene::Scene& scene, std::uint64_t id);

// The other half of an area-text pair (a text's frame, a frame's text) only
// when that half names this one back: a stray reference makes no pair.
const svgscene::Node* wexo_area_partner(svgscene::Scene& scene, const svgscene::Node& element);

// The anchor a paragraph code puts on point text.
std::string_view wexo_anchor_for_paragraph_code(std::string_view code);

// ---- option dictionaries (loosely typed values) ----

// A number or a Boolean gives its truth; a text is false when empty, "0",
// "false", or "no" or "off" in any case, else true; anything else is absent.
std::optional<bool> wexo_opt_bool(const nlohmann::json& options, std::string_view key);
// A number (a Boolean counts as 0 or 1); anything else is absent.
std::optional<double> wexo_opt_number(const nlohmann::json& options, std::string_view key);
std::optional<std::string> wexo_opt_text(const nlohmann::json& options, std::string_view key);

// The declaration in "style" first, then the attribute; empty when neither.
std::string wexo_style_then_attr(const svgscene::Node& element, std::string_view property);
// Appends the token when absent, or erases its first occurrence.
void wexo_toggle_token(std::vector<std::string>& tokens, const std::string& token, bool add);

// Names a caller may set on text: letters, digits, '-' and ':', not starting
// with "on" in any case (event handlers would run script in other viewers).
bool wexo_is_settable_text_attr(std::string_view name);

}  // namespace skiabridge
