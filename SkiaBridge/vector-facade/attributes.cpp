// Appearance attributes and recolouring: the selection and the answer around
// one engine command each.

#include "SkiaBridge/vector-facade/attributes.h"

#include <cstdint>

#include "SkiaBridge/master/master_nodes.h"
#include "SkiaBridge/vector-facade/command_guard.h"
#include "SkiaBridge/vector-facade/transform.h"
#include "SkiaBridge/vector-facade/vector_session.h"
#include "vector-engine/commands/attribute_commands.h"
#include "vector-engine/commands/blend_colors.h"
#include "vector-engine/commands/recolouring.h"
#include "vector-engine/geometry/number_format.h"
#include "vector-engine/scene/scene.h"

namespace skiabridge {

namespace {

// Plain ASCII ranges instead of the locale-dependent <cctype> functions, so the answer is the same
// everywhere and bytes of UTF-8 sequences are refused.
bool name_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

// A colon is not among these characters, which is what keeps prefixed names such as "xlink:href"
// out.
bool name_char(char c) { return name_start(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// "stroke-width" and "_x" pass; "2x", "-a", "xlink:href" and the empty name fail. changeAttribute
// and setStrokeAttr ask this before they resolve a target, so a refused name never reaches the
// engine.
bool wexo_plain_attribute_name(std::string_view name) {
  if (name.empty() || !name_start(name.front())) return false;
  for (char c : name) {
    if (!name_char(c)) return false;
  }
  // The test looks at the first two letters alone, so "onclick" and "ONLOAD" are refused, and so
  // is a harmless name such as "one". The size check keeps name[1] in range for a one-letter name
  // like "x".
  return !(name.size() >= 2 && ascii_lower(name[0]) == 'o' && ascii_lower(name[1]) == 'n');
}

svgscene::Scene* VectorAttributes::master() const { return session_.masterScene(); }

std::vector<std::uint64_t> VectorAttributes::resolve(const std::vector<std::string>& nids) const {
  // Each command stops on an empty id list, so this answer for a missing master also protects
  // their later use of *master().
  if (master() == nullptr) return {};
  return wexo_node_ids_for_nids(*master(), nids);
}

bool VectorAttributes::changeAttribute(const std::vector<std::string>& nids, std::optional<std::string_view> name,
                                       double number) {
  if (!name || !wexo_plain_attribute_name(*name)) return false;
  return wexo_guarded(false, [&] {
    const std::vector<std::uint64_t> ids = resolve(nids);
    if (ids.empty()) return false;
    // The engine command takes text, so the number is formatted once here and each target gets the
    // same string.
    const std::string value = svgscene::format_number(number);
    return svgscene::change_attribute_number(*master(), ids, *name, value).changed;
  });
}

bool VectorAttributes::setOpacity(const std::vector<std::string>& nids, double percent) {
  try {
    const std::vector<std::uint64_t> ids = resolve(nids);
    if (ids.empty()) return false;
    return svgscene::set_opacity(*master(), ids, percent).changed;
  } catch (...) {
    return false;
  }
}

bool VectorAttributes::openPreview(
    const std::vector<std::string>& nids, std::string_view label,
    const std::function<bool(svgscene::Transaction&, const std::vector<std::uint64_t>&)>& write) {
  if (master() == nullptr) return false;
  return wexo_guarded(false, [&] {
    // The open preview goes first, so the new one starts from the committed document and not from
    // the last slider position. With previews of 80 and then 60 percent, the second is computed
    // from the original opacity. This also happens when the ids turn out to be empty, so the old
    // preview is gone either way.
    session_.transforms().closePreview();
    const std::vector<std::uint64_t> ids = resolve(nids);
    if (ids.empty()) return false;
    // The transaction is neither committed nor put on the undo list here; it is handed to the
    // transform facade, which holds it until the preview is closed.
    svgscene::Transaction tx = master()->begin(std::string(label), true);
    const bool shown = write(tx, ids);
    // Kept even when `write` changed nothing: the answer is false then, but a preview with this
    // label is open and still has to be closed.
    session_.transforms().keepPreview(std::move(tx));
    return shown;
  });
}

bool VectorAttributes::previewOpacity(const std::vector<std::string>& nids, double percent) {
  return openPreview(nids, kOpacityPreview, [&](svgscene::Transaction& tx, const std::vector<std::uint64_t>& ids) {
    // The engine answers how many changes it wrote into the open transaction; zero means there is
    // nothing to see.
    return svgscene::set_opacity_into(*master(), tx, ids, percent) > 0;
  });
}

bool VectorAttributes::endOpacityPreview() {
  VectorTransform& transforms = session_.transforms();
  // The label tells whose preview is open, as the facade has a single slot: a recolour preview,
  // for example, stays open and the answer is false.
  if (!transforms.hasPreview() || transforms.previewLabel() != kOpacityPreview) return false;
  transforms.closePreview();
  return true;
}

bool VectorAttributes::setStrokeAttr(const std::vector<std::string>& nids, std::optional<std::string_view> attr,
                                     std::optional<std::string_view> value) {
  if (!attr || !value || !wexo_plain_attribute_name(*attr)) return false;
  return wexo_guarded(false, [&] {
    const std::vector<std::uint64_t> ids = resolve(nids);
    if (ids.empty()) return false;
    return svgscene::set_stroke_attr(*master(), ids, *attr, *value).changed;
  });
}

bool VectorAttributes::setStrokeAlign(const std::vector<std::string>& nids, std::optional<std::string_view> mode) {
  if (!mode) return false;
  return wexo_guarded(false, [&] {
    const std::vector<std::uint64_t> ids = resolve(nids);
    if (ids.empty()) return false;
    // Answers `ok` and not `changed`, which is why setting the mode an object already has still
    // counts as success here, unlike in setStrokeAttr.
    return svgscene::set_stroke_align(*master(), ids, *mode).ok;
  });
}

bool VectorAttributes::setBlendMode(const std::vector<std::string>& nids, std::optional<std::string_view> mode) {
  if (!mode) return false;
  return wexo_guarded(false, [&] {
    const std::vector<std::uint64_t> ids = resolve(nids);
    if (ids.empty()) return false;
    return svgscene::set_blend_mode(*master(), ids, *mode).changed;
  });
}

bool VectorAttributes::setKnockout(const std::vector<std::string>& nids, bool on) {
  try {
    const std::vector<std::uint64_t> ids = resolve(nids);
    if (ids.empty()) return false;
    return svgscene::set_knockout(*master(), ids, on).ok;
  } catch (...) {
    return false;
  }
}

bool VectorAttributes::adjustColors(const std::vector<std::string>& nids, double hue, double saturation,
                                    double lightness) {
  return wexo_guarded(false, [&] {
    const std::vector<std::uint64_t> ids = resolve(nids);
    if (ids.empty()) return false;
    // The three values go in by position, hue first; previewAdjustColors passes them in the same
    // order and has to match, or the preview would differ from the final step.
    return svgscene::adjust_colors(*master(), ids, {hue, saturation, lightness}).ok;
  });
}

bool VectorAttributes::previewAdjustColors(const std::vector<std::string>& nids, double hue, double saturation,
                                           double lightness) {
  // The kRecolorPreview label keeps endOpacityPreview from closing this preview by mistake.
  return openPreview(nids, kRecolorPreview, [&](svgscene::Transaction& tx, const std::vector<std::uint64_t>& ids) {
    return svgscene::adjust_colors_into(*master(), tx, ids, {hue, saturation, lightness}) > 0;
  });
}

bool VectorAttributes::filterColors(const std::vector<std::string>& nids, bool invert) {
  return wexo_guarded(false, [&] {
    const std::vector<std::uint64_t> ids = resolve(nids);
    if (ids.empty()) return false;
    const auto filter = invert ? svgscene::ColorFilter::invert : svgscene::ColorFilter::grayscale;
    return svgscene::filter_colors(*master(), ids, filter).ok;
  });
}

bool VectorAttributes::blendColors(const std::vector<std::string>& nids, std::optional<std::string_view> axis) {
  if (!axis) return false;
  // Left unset at first: each known axis assigns it and any other word returns, so it has a value
  // whenever the guarded part runs.
  svgscene::BlendAxis mode;
  if (*axis == "horizontal") {
    mode = svgscene::BlendAxis::horizontal;
  } else if (*axis == "vertical") {
    mode = svgscene::BlendAxis::vertical;
  } else if (*axis == "frontback") {
    mode = svgscene::BlendAxis::front_to_back;
  } else {
    return false;
  }
  return wexo_guarded(false, [&] {
    const std::vector<std::uint64_t> ids = resolve(nids);
    // Fewer than three objects leave nothing between the two ends to be coloured. The size is that
    // of the resolved ids, not of the nids passed in.
    if (ids.size() < 3) return false;
    return svgscene::blend_colors(*master(), ids, mode).ok;
  });
}

std::map<std::string, bool> VectorAttributes::blendColorsCaps(const std::vector<std::string>& nids) const {
  return wexo_guarded(std::map<std::string, bool>{}, [&] {
    const std::vector<std::uint64_t> ids = resolve(nids);
    // An empty map differs from three false entries: empty means too few objects or no master,
    // while false means that this axis cannot blend the given objects.
    if (ids.size() < 3) return std::map<std::string, bool>{};
    return std::map<std::string, bool>{
        {"frontback", svgscene::blend_colors_caps(*master(), ids, svgscene::BlendAxis::front_to_back)},
        {"horizontal", svgscene::blend_colors_caps(*master(), ids, svgscene::BlendAxis::horizontal)},
        {"vertical", svgscene::blend_colors_caps(*master(), ids, svgscene::BlendAxis::vertical)},
    };
  });
}

}  // namespace skiabridge
