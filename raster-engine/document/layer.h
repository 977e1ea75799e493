#pragma once

// The abstract layer: everything every layer kind carries. Layers are owned
// through unique pointers and destroyed through the virtual destructor.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "raster-engine/document/layer_mask.h"
#include "raster-engine/document/blend_mode.h"
#include "raster-engine/document/filter_effect.h"

namespace photodoc {

struct EffectColor {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  bool operator==(const EffectColor&) const = default;
};

// Effect records: angles in degrees, distances and sizes in pixels,
// opacities 0 to 255. The ids in comments are the effects' stacking ids.
struct DropShadowEffect {  // id 0
  bool on = false;
  EffectColor color{0, 0, 0};
  std::uint8_t opacity = 128;
  float angle = 120;
  float distance = 5;
  float size = 5;
  bool operator==(const DropShadowEffect&) const = default;
};

struct OuterGlowEffect {  // id 1
  bool on = false;
  EffectColor color{255, 255, 190};
  std::uint8_t opacity = 90;
  float size = 5;
  bool operator==(const OuterGlowEffect&) const = default;
};

struct StrokeEffect {  // id 2
  bool on = false;
  EffectColor color{0, 0, 0};
  std::uint8_t opacity = 255;
  float size = 3;
  std::int32_t position = 1;  // 0 to 2
  bool operator==(const StrokeEffect&) const = default;
};

struct InnerShadowEffect {  // id 3
  bool on = false;
  EffectColor color{0, 0, 0};
  std::uint8_t opacity = 128;
  float angle = 120;
  float distance = 5;
  float choke = 0;
  float size = 5;
  bool operator==(const InnerShadowEffect&) const = default;
};

struct InnerGlowEffect {  // id 4
  bool on = false;
  EffectColor color{255, 255, 190};
  std::uint8_t opacity = 90;
  float choke = 0;
  float size = 5;
  std::int32_t source = 0;  // 0 or 1
  bool operator==(const InnerGlowEffect&) const = default;
};

struct BevelEffect {  // id 5
  bool on = false;
  std::int32_t style = 1;      // 0 to 2
  std::int32_t technique = 0;  // 0 to 2
  float depth = 100;
  std::int32_t direction = 0;  // 0 or 1
  float size = 5;
  float soften = 0;
  float angle = 120;
  float altitude = 30;
  EffectColor hiColor{255, 255, 255};
  std::uint8_t hiOpacity = 128;
  EffectColor shColor{0, 0, 0};
  std::uint8_t shOpacity = 128;
  bool operator==(const BevelEffect&) const = default;
};

struct SatinEffect {  // id 6
  bool on = false;
  EffectColor color{0, 0, 0};
  std::uint8_t opacity = 128;
  float angle = 19;
  float distance = 11;
  float size = 14;
  bool invert = true;
  bool operator==(const SatinEffect&) const = default;
};

struct ColorOverlayEffect {  // id 7
  bool on = false;
  EffectColor color{255, 0, 0};
  std::uint8_t opacity = 255;
  bool operator==(const ColorOverlayEffect&) const = default;
};

struct GradientOverlayEffect {  // id 8
  bool on = false;
  EffectColor color1{0, 0, 0};
  EffectColor color2{255, 255, 255};
  std::uint8_t opacity = 255;
  float angle = 90;
  bool operator==(const GradientOverlayEffect&) const = default;
};

struct CornerRadiusEffect {  // no stacking id
  bool on = false;
  float radius = 10;  // never negative
  bool operator==(const CornerRadiusEffect&) const = default;
};

// Blend If: two ranges {low A, low B, high A, high B}, the first for this
// layer, the second for the layers underneath.
struct BlendIf {
  std::int32_t channel = 0;
  std::array<std::uint8_t, 8> ranges{0, 0, 255, 255, 0, 0, 255, 255};

  // True when any range byte differs from its default.
  bool active() const { return ranges != BlendIf{}.ranges; }
  bool operator==(const BlendIf&) const = default;
};

class Layer;
// A list of layers, bottom first: the document's roots or a group's children.
using LayerList = std::vector<std::unique_ptr<Layer>>;

// Layer kinds as Layer::kind() reports them (a plain 32-bit value).
enum LayerKind : std::int32_t {
  kPixelLayer = 0,
  kGroupLayer = 1,
  kSmartObjectLayer = 2,
  kAdjustmentLayer = 3,
};

class Layer {
 public:
  virtual LayerKind kind() const = 0;
  virtual ~Layer();

  Layer(const Layer&) = delete;
  Layer& operator=(const Layer&) = delete;

  std::uint64_t id = 0;  // handed out by the layer tree on first insertion
  std::string name;
  bool visible = true;
  bool locked = false;
  bool clipToBelow = false;
  std::uint8_t opacity = 255;
  std::uint8_t fill = 255;  // fill opacity: the layer's pixels without its effects
  LayerBlend blend = kBlendNormal;
  BlendIf blend_if;

  DropShadowEffect dropShadow;
  OuterGlowEffect outerGlow;
  StrokeEffect stroke;
  InnerShadowEffect innerShadow;
  InnerGlowEffect innerGlow;
  BevelEffect bevel;
  SatinEffect satin;
  ColorOverlayEffect colorOverlay;
  GradientOverlayEffect gradientOverlay;
  CornerRadiusEffect cornerRadius;

  std::vector<std::int32_t> order;   // effect ids, topmost first; empty: canonical
  std::vector<FilterEffect> filters;  // filter effect i has effect id 100 + i
  std::optional<LayerMask> mask;
  std::optional<std::string> vectorMaskPathId;
  bool vectorMaskEnabled = true;
  std::optional<std::uint32_t> shapeFill;  // 24-bit colour
  std::optional<std::uint32_t> labelColor;  // 0xRRGGBB of the layers panel row; absent: none
  double frameDelay = 0;                   // as an animation frame, never negative

  bool is_pixel() const { return kind() == kPixelLayer; }
  bool is_group() const { return kind() == kGroupLayer; }

 protected:
  Layer() = default;
};

// Effect ids of the stacking order: 0 to 8 the effects above, 100 + i the
// filter effects, and 9 closing every normalised order.
inline constexpr std::int32_t kEffectOrderEnd = 9;
inline constexpr std::int32_t kFirstFilterEffectId = 100;

// 5, 2, 3, 4, 6, 7, 8, 1, 0, then 100 ... 100 + filter_count - 1, then 9.
std::vector<std::int32_t> canonical_effect_order(std::int32_t filter_count);

// `stored` cleaned up: unknown ids and repeats dropped, missing ids appended
// in canonical order, 9 last.
std::vector<std::int32_t> normalize_effect_order(const std::vector<std::int32_t>& stored, std::int32_t filter_count);

}  // namespace photodoc
