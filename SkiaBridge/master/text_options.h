#pragma once

// The character options and the attribute report of text elements over any
// scene, named by node ids: the vector facade's text commands run them on
// the master, the raster facade on the scene of one type layer. The edits go
// into the caller's transaction, so each caller decides its own step. Main
// thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace svgscene {
struct Node;
class Scene;
class Transaction;
}  // namespace svgscene

namespace skiabridge {

// A number attribute of a text element: `fallback` when it is absent, 0 when
// it does not begin with a number.
double wexo_text_number_attr(const svgscene::Node& node, std::string_view name, double fallback);
// Whether an element child of `node` has the local name `local`.
bool wexo_text_has_child(const svgscene::Node& node, std::string_view local);

// masterSetTextChar:opts: without its step: "family", "leading", "tracking"
// (thousandths of an em), "kerning", "baseline", "hscale", "vscale",
// "underline", "strike", "super", "sub", "caps", "direction", "digits",
// "liga", "dlig"; the texts are laid out again when a metric changed.
void wexo_apply_text_char(svgscene::Scene& scene, svgscene::Transaction& tx, const std::vector<std::uint64_t>& text_ids,
                          const nlohmann::json& options);

// Attributes set (no value removes one) on `ids`, the character styles they
// override dropped from `text_ids`, which are laid out again after a metric
// changed; the step is labelled after the attributes that changed.
void wexo_apply_text_attrs(svgscene::Scene& scene, svgscene::Transaction& tx, const std::vector<std::uint64_t>& ids,
                           const std::vector<std::uint64_t>& text_ids,
                           const std::vector<std::pair<std::string, std::optional<std::string>>>& values);

// masterSetTextParaAlign:code: without its step: the code stored, point
// text anchored after it where it stood, area text laid out again.
void wexo_apply_text_align(svgscene::Scene& scene, svgscene::Transaction& tx, const std::vector<std::uint64_t>& text_ids,
                           std::string_view code);

// masterTextAttrs: — the first text's attributes and which of family, size,
// bold, italic, variations and fill differ across the texts; the defaults
// (not text) without a scene or a text.
nlohmann::json wexo_text_attrs(const svgscene::Scene* scene, const std::vector<std::uint64_t>& text_ids);

}  // namespace skiabridge
