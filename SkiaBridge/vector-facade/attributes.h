#pragma once

// Appearance attributes of the selected objects and their recolouring:
// numeric attributes by name, opacity, stroke attributes and alignment,
// blend mode, the knockout flag of groups, Adjust Colors, Invert or
// Grayscale and Blend Colors. Each command is one engine command and so one labelled undo
// step, or nothing. Elements are named by their nids. None of them looks at
// an open preview but the recolour and opacity previews, their own. Main
// thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace svgscene {
class Scene;
class Transaction;
}

namespace skiabridge {

class VectorSession;

// An attribute name a caller may set: a plain XML name (letters, digits,
// '-', '_' and '.', starting with a letter or '_', no prefix) that is no
// event handler ("on…" in any case). Scripts and assistants name
// attributes, and a handler or a namespaced link would put code or outside
// references into the document.
bool wexo_plain_attribute_name(std::string_view name);

class VectorAttributes {
 public:
  explicit VectorAttributes(VectorSession& session) : session_(session) {}
  VectorAttributes(const VectorAttributes&) = delete;
  VectorAttributes& operator=(const VectorAttributes&) = delete;

  // The attribute := the number's shortest round-trip text. For "opacity",
  // a value every target already shows is refused without a step.
  bool changeAttribute(const std::vector<std::string>& nids, std::optional<std::string_view> name, double number);
  // "opacity" := percent × 0.01; a declaration in "style" goes in the same
  // step. Refused when every target already has it.
  bool setOpacity(const std::vector<std::string>& nids, double percent);
  // The same shown as the facade's one preview (replacing any open one), no
  // step, while a slider is held; endOpacityPreview rolls it back.
  bool previewOpacity(const std::vector<std::string>& nids, double percent);
  // True when the open preview was this one (and is now gone).
  bool endOpacityPreview();
  inline static constexpr std::string_view kOpacityPreview = "opacity-preview";
  // On the shapes inside selected groups, not on the groups.
  bool setStrokeAttr(const std::vector<std::string>& nids, std::optional<std::string_view> attr,
                     std::optional<std::string_view> value);
  // "center", "inside" or "outside" in any case, blanks around allowed;
  // true for a valid mode with targets even when nothing changed.
  bool setStrokeAlign(const std::vector<std::string>& nids, std::optional<std::string_view> mode);
  bool setBlendMode(const std::vector<std::string>& nids, std::optional<std::string_view> mode);
  // The selected groups only; true when one was targeted.
  bool setKnockout(const std::vector<std::string>& nids, bool on);

  // ---- recolouring ----
  // Hue in degrees, saturation and lightness in percentage points.
  bool adjustColors(const std::vector<std::string>& nids, double hue, double saturation, double lightness);
  // The same shown as the facade's one preview (replacing any open one), no
  // step; true when it changed a paint. The transform preview's clear ends it.
  bool previewAdjustColors(const std::vector<std::string>& nids, double hue, double saturation, double lightness);
  inline static constexpr std::string_view kRecolorPreview = "recolor-preview";
  // Invert, else Convert to Grayscale.
  bool filterColors(const std::vector<std::string>& nids, bool invert);
  // axis "frontback", "horizontal" or "vertical", exactly; three objects
  // or more.
  bool blendColors(const std::vector<std::string>& nids, std::optional<std::string_view> axis);
  // Which axes can blend: the keys "frontback", "horizontal" and "vertical";
  // empty without a master or for fewer than three objects.
  std::map<std::string, bool> blendColorsCaps(const std::vector<std::string>& nids) const;

 private:
  svgscene::Scene* master() const;
  std::vector<std::uint64_t> resolve(const std::vector<std::string>& nids) const;
  // Replaces any open preview by one labelled `label` that `write` fills on
  // the targets; its answer is the preview's.
  bool openPreview(const std::vector<std::string>& nids, std::string_view label,
                   const std::function<bool(svgscene::Transaction&, const std::vector<std::uint64_t>&)>& write);

  VectorSession& session_;
};

}  // namespace skiabridge
