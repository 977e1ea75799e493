#pragma once

// The fields of the ten layer effects, listed once for every reader and
// writer of a layer style: the private document block and the Layer Style
// dialog's dictionary visit these lists. A visitor provides, for one field
// under its key:
//   flag(key, bool&)                  a switch
//   color(key, EffectColor&)          an RGB colour
//   opacity(key, std::uint8_t&)       0 to 255
//   angle(key, float&)                degrees, any turn
//   size(key, float&, max)            pixels, 0 to max
//   real(key, float&, lo, hi)         a number in lo..hi
//   choice(key, std::int32_t&, last)  an index 0 to last
//   binary(key, std::int32_t&)        0 or 1
// Keys are the private block's spelling; fields come in written order, which
// readers and writers keep byte for byte.

#include <cstdint>

#include "raster-engine/document/layer.h"

namespace photodoc {

// The Layer Style dialog's ranges: sizes and distances in pixels, chokes in
// percent, depth in percent, softening in pixels, altitude in degrees.
inline constexpr double kEffectMaxSize = 250;
inline constexpr double kEffectMaxStrokeSize = 50;
inline constexpr double kEffectMaxChoke = 100;
inline constexpr double kEffectMinDepth = 1;
inline constexpr double kEffectMaxDepth = 1000;
inline constexpr double kEffectMaxSoften = 16;
inline constexpr double kEffectMaxAltitude = 90;
inline constexpr double kEffectMaxCornerRadius = 32767;

// The switch, colour and opacity that open every effect drawn in one colour.
template <class V, class E>
void visit_tint_fields(V& v, E& e) {
  v.flag("on", e.on);
  v.color("color", e.color);
  v.opacity("opacity", e.opacity);
}

template <class V>
void visit_effect_fields(V& v, DropShadowEffect& e) {
  visit_tint_fields(v, e);
  v.angle("angle", e.angle);
  v.size("distance", e.distance, kEffectMaxSize);
  v.size("size", e.size, kEffectMaxSize);
}
template <class V>
void visit_effect_fields(V& v, OuterGlowEffect& e) {
  visit_tint_fields(v, e);
  v.size("size", e.size, kEffectMaxSize);
}
template <class V>
void visit_effect_fields(V& v, StrokeEffect& e) {
  visit_tint_fields(v, e);
  v.size("size", e.size, kEffectMaxStrokeSize);
  v.choice("position", e.position, 2);
}
template <class V>
void visit_effect_fields(V& v, InnerShadowEffect& e) {
  visit_tint_fields(v, e);
  v.angle("angle", e.angle);
  v.size("distance", e.distance, kEffectMaxSize);
  v.real("choke", e.choke, 0, kEffectMaxChoke);
  v.size("size", e.size, kEffectMaxSize);
}
template <class V>
void visit_effect_fields(V& v, InnerGlowEffect& e) {
  visit_tint_fields(v, e);
  v.real("choke", e.choke, 0, kEffectMaxChoke);
  v.size("size", e.size, kEffectMaxSize);
  v.binary("source", e.source);
}
template <class V>
void visit_effect_fields(V& v, BevelEffect& e) {
  v.flag("on", e.on);
  v.choice("style", e.style, 2);
  v.choice("technique", e.technique, 2);
  v.real("depth", e.depth, kEffectMinDepth, kEffectMaxDepth);
  v.binary("direction", e.direction);
  v.size("size", e.size, kEffectMaxSize);
  v.size("soften", e.soften, kEffectMaxSoften);
  v.angle("angle", e.angle);
  v.real("altitude", e.altitude, 0, kEffectMaxAltitude);
  v.color("hiColor", e.hiColor);
  v.opacity("hiOpacity", e.hiOpacity);
  v.color("shColor", e.shColor);
  v.opacity("shOpacity", e.shOpacity);
}
template <class V>
void visit_effect_fields(V& v, SatinEffect& e) {
  visit_tint_fields(v, e);
  v.angle("angle", e.angle);
  v.size("distance", e.distance, kEffectMaxSize);
  v.size("size", e.size, kEffectMaxSize);
  v.flag("invert", e.invert);
}
template <class V>
void visit_effect_fields(V& v, ColorOverlayEffect& e) {
  visit_tint_fields(v, e);
}
template <class V>
void visit_effect_fields(V& v, GradientOverlayEffect& e) {
  v.flag("on", e.on);
  v.color("color1", e.color1);
  v.color("color2", e.color2);
  v.opacity("opacity", e.opacity);
  v.angle("angle", e.angle);
}
template <class V>
void visit_effect_fields(V& v, CornerRadiusEffect& e) {
  v.flag("on", e.on);
  v.size("radius", e.radius, kEffectMaxCornerRadius);
}

// The ten effects in written order, each under its private block key and
// its two-letter dictionary prefix: f(key, prefix, effect).
template <class F>
void each_layer_effect(LayerEffects& fx, F&& f) {
  f("dropShadow", "ds", fx.dropShadow);
  f("outerGlow", "og", fx.outerGlow);
  f("stroke", "st", fx.stroke);
  f("innerShadow", "is", fx.innerShadow);
  f("innerGlow", "ig", fx.innerGlow);
  f("bevel", "be", fx.bevel);
  f("satin", "sa", fx.satin);
  f("colorOverlay", "co", fx.colorOverlay);
  f("gradientOverlay", "go", fx.gradientOverlay);
  f("cornerRadius", "cr", fx.cornerRadius);
}

}  // namespace photodoc
