/*
 * Turns a document into one string by walking it from its global fields through the layer tree to
 * the channels, selections, profile, paths and guides. of() builds a temporary object whose
 * helpers append to one shared string: line() starts a labelled line, and num, real, rect and hash
 * add values to it and return the object so that calls chain. list() and layer() call each other
 * to go down into groups. Documents are compared by comparing their strings, so the writing order
 * is fixed and sample buffers appear as a size and a hash.
 */
#pragma once

// A readable text of everything a document holds (sizes, tree, every layer
// field, plane and twin samples by hash, channels, selection, profile), so
// tests can show that undo and redo give back the identical document.

#include <charconv>
#include <cstdint>
#include <string>

#include "platform/numbers.h"
#include "raster-engine/document/adjustment_layer.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/smart_object_layer.h"

namespace photodoc::testing {

// A field that is not written here can change without a comparison noticing it, so a new field of
// a document or layer needs its own entry.
class DocumentState {
 public:
  static std::string of(const DivuzDocument& d) {
    DocumentState s;
    s.line("mode", static_cast<int>(d.mode)).num(d.height).num(d.width).num(d.depth).real(d.dpi);
    // The table is hashed as the raw memory of the object itself, which works only while its
    // entries are stored in place and not behind a pointer.
    s.line("color table").hash(&d.color_table, sizeof d.color_table);
    s.line("active").num(d.active_layer);  // last_id is a counter: it never goes back
    s.list(d.layers.roots, 0);
    for (const AlphaChannel& c : d.alpha_channels) {
      s.line("channel " + c.name).num(c.overlayRGBA).num(c.overlayOpacity).num(c.quick_mask);
      s.plane(c.plane);
    }
    s.selection("selection", d.selection);
    s.selection("last selection", d.last_selection);
    s.line("icc " + d.icc_name).hash(d.icc_profile.data(), d.icc_profile.size());
    s.line("paths").hash(d.paths_svg.data(), d.paths_svg.size());
    for (const Guide& g : d.guides) s.line("guide").num(g.vertical).real(g.pos);
    return s.out_;
  }

 private:
  DocumentState& line(const std::string& label, long long first) { return line(label).num(first); }
  DocumentState& line(const std::string& label) {
    out_ += '\n';
    out_ += label;
    return *this;
  }
  // Takes integers, flags and enums alike by casting to long long. A fraction would be cut off,
  // which is what real() is for. The longest long long has 20 characters with its sign, so the
  // 24-byte buffer is enough and to_chars cannot run out of room.
  template <class T>
  DocumentState& num(T v) {
    char buf[24];
    out_ += ' ';
    out_.append(buf, std::to_chars(buf, buf + sizeof buf, static_cast<long long>(v)).ptr);
    return *this;
  }
  DocumentState& real(double v) {
    out_ += ' ' + platform::format_shortest(v);
    return *this;
  }
  DocumentState& rect(const IRect& r) { return num(r.top).num(r.left).num(r.bottom).num(r.right); }
  // Mixes in one byte at a time by xor and a wrapping multiply, so the order of the bytes counts.
  // The size is written beside the hash, so buffers of different lengths differ in the text
  // whatever they hash to. The shift drops the lowest bit to keep the number within a positive
  // long long. With size 0 the pointer is not read.
  DocumentState& hash(const void* data, std::size_t size) {
    std::uint64_t h = 1469598103934665603ull;
    const auto* p = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return num(static_cast<long long>(size)).num(static_cast<long long>(h >> 1));
  }
  // Gathers the rows sample by sample width, so bytes between the end of one row and the start of
  // the next stay out of the hash. A plane without data hashes as empty.
  void plane(const Plane8& p) {
    line("  plane8").num(p.rows).num(p.cols).num(p.has_data());
    std::string samples;
    for (std::int32_t r = 0; p.has_data() && r < p.rows; ++r)
      samples.append(reinterpret_cast<const char*>(p.row(r)), static_cast<std::size_t>(p.cols));
    hash(samples.data(), samples.size());
  }
  // Hashes the sample array in one go, at two bytes a sample; the size falls to 0 when there is no
  // data.
  void plane(const Plane16& p) {
    line("  plane16").num(p.rows).num(p.cols).num(p.has_data());
    hash(p.data, p.has_data() ? p.sample_count() * 2 : 0);
  }

  void selection(const char* label, const Selection& s) {
    line(label).rect(s.bounds).num(s.hidden).num(s.mask.has_value());
    if (s.mask) plane(*s.mask);
  }

  void list(const LayerList& layers, int depth) {
    for (const auto& owned : layers) layer(*owned, depth);
  }

  void layer(const Layer& l, int depth) {
    // The indent carries the nesting: a layer at depth 2 gets four spaces before its label.
    // Without it, a layer just inside a group and one just after an empty group could read the
    // same.
    line(std::string(static_cast<std::size_t>(depth) * 2, ' ') + "layer", l.kind()).num(l.id);
    line("  name " + l.name).num(l.visible).num(l.locked).num(l.clipToBelow).num(l.opacity).num(l.fill);
    // The flag goes before the value so that an unset colour, written 0 0, differs from a set
    // colour of 0, written 1 0.
    num(l.labelColor.has_value()).num(l.labelColor.value_or(0));
    num(static_cast<int>(l.blend)).num(l.blend_if.channel).hash(l.blend_if.ranges.data(), 8);
    // Effects are written even when they are off, so a changed setting of a disabled effect still
    // shows.
    line("  effects");
    effect(l.dropShadow.on, l.dropShadow.color, l.dropShadow.opacity, {l.dropShadow.angle, l.dropShadow.distance, l.dropShadow.size});
    effect(l.outerGlow.on, l.outerGlow.color, l.outerGlow.opacity, {l.outerGlow.size});
    effect(l.stroke.on, l.stroke.color, l.stroke.opacity, {l.stroke.size, static_cast<float>(l.stroke.position)});
    effect(l.innerShadow.on, l.innerShadow.color, l.innerShadow.opacity,
           {l.innerShadow.angle, l.innerShadow.distance, l.innerShadow.choke, l.innerShadow.size});
    effect(l.innerGlow.on, l.innerGlow.color, l.innerGlow.opacity,
           {l.innerGlow.choke, l.innerGlow.size, static_cast<float>(l.innerGlow.source)});
    // effect() takes one colour, so the bevel is written as two entries: highlight with the shared
    // settings, then shadow with its own colour and opacity.
    const BevelEffect& b = l.bevel;
    effect(b.on, b.hiColor, b.hiOpacity,
           {static_cast<float>(b.style), static_cast<float>(b.technique), b.depth, static_cast<float>(b.direction),
            b.size, b.soften, b.angle, b.altitude});
    effect(b.on, b.shColor, b.shOpacity, {});
    effect(l.satin.on, l.satin.color, l.satin.opacity, {l.satin.angle, l.satin.distance, l.satin.size, l.satin.invert ? 1.0f : 0.0f});
    effect(l.colorOverlay.on, l.colorOverlay.color, l.colorOverlay.opacity, {});
    effect(l.gradientOverlay.on, l.gradientOverlay.color1, l.gradientOverlay.opacity, {l.gradientOverlay.angle});
    // A second entry for the second colour; the opacity is already in the entry above, so 0 fills
    // the slot.
    effect(l.gradientOverlay.on, l.gradientOverlay.color2, 0, {});
    effect(l.cornerRadius.on, {}, 0, {l.cornerRadius.radius});
    line("  order");
    for (std::int32_t id : l.order) num(id);
    for (const FilterEffect& f : l.filters) {
      line("  filter " + f.id).num(f.on);
      for (const auto& [k, v] : f.params) line("    " + k).real(v);
      for (const auto& [k, v] : f.blobs) line("    " + k + " " + v);
    }
    line("  vector mask").num(l.vectorMaskPathId.has_value());
    if (l.vectorMaskPathId) out_ += " " + *l.vectorMaskPathId;
    num(l.vectorMaskEnabled).num(l.shapeFill.has_value()).num(l.shapeFill.value_or(0)).real(l.frameDelay);
    if (l.mask) {
      line("  mask").rect(l.mask->bounds).num(l.mask->enabled).num(l.mask->linked).num(l.mask->default_value);
      plane(l.mask->plane);
    }
    // The kind decides which subclass the cast below may use, so each case must name the class
    // that reports that kind. A kind without a case gets only the common fields above.
    switch (l.kind()) {
      case kPixelLayer: {
        const auto& p = static_cast<const PixelLayer&>(l);
        // Alpha planes are written with the same label as colour planes, so these flags tell
        // whether the last plane is an alpha.
        line("  pixels").rect(p.bounds).num(p.background).num(p.alpha.has_value()).num(p.deep_alpha.has_value());
        for (const Plane8& plane8 : p.planes) plane(plane8);
        if (p.alpha) plane(*p.alpha);
        for (const Plane16& plane16 : p.deep_planes) plane(plane16);
        if (p.deep_alpha) plane(*p.deep_alpha);
        break;
      }
      case kGroupLayer:
        line("  group").num(static_cast<const GroupLayer&>(l).groupOpen).num(static_cast<const GroupLayer&>(l).passThrough);
        list(static_cast<const GroupLayer&>(l).children, depth + 1);
        break;
      case kSmartObjectLayer: {
        const auto& s = static_cast<const SmartObjectLayer&>(l);
        line("  smart " + s.source_name + " | " + s.source_path).num(s.source_kind).rect(s.placement_bounds);
        for (double m : s.placement_matrix) real(m);
        hash(s.source_bytes.data(), s.source_bytes.size());
        break;
      }
      case kAdjustmentLayer: {
        const auto& a = static_cast<const AdjustmentLayer&>(l);
        line("  adjustment " + a.adjustment_kind).hash(a.params.data(), a.params.size());
        break;
      }
    }
  }

  // Entries carry no effect name: the fixed order of the calls in layer() tells them apart.
  void effect(bool on, const EffectColor& c, std::uint8_t opacity, std::initializer_list<float> values) {
    line("   ").num(on).num(c.r).num(c.g).num(c.b).num(opacity);
    for (float v : values) real(v);
  }

  std::string out_;
};

}  // namespace photodoc::testing
