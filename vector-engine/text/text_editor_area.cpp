// The text editor's area text: reading the frame records, measuring the story
// with its character styles, and writing the laid-out frames back.

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <utility>

#include "platform/numbers.h"
#include "vector-engine/geometry/node_transforms.h"
#include "vector-engine/geometry/box_mapping.h"
#include "vector-engine/scene/ascii_text.h"
#include "vector-engine/scene/number_text.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/text/styled_runs.h"
#include "vector-engine/text/text_attributes.h"
#include "vector-engine/text/text_codecs.h"
#include "vector-engine/text/text_element_edits.h"
#include "vector-engine/text/text_editor.h"
#include "vector-engine/text/text_links.h"
#include "vector-engine/text/text_preparation.h"
#include "vector-engine/text/utf8_text.h"

namespace svgscene {

namespace {

// A missing attribute leaves the field at the default it already holds, while one that is present
// but empty overwrites it with an empty string.
void copy_if_present(const Node& node, const char* name, std::string& field) {
  if (const Attr* a = node.find_attr(name)) field = a->value;
}

// Fonts measured alike share a key; word spacing never comes from a style.
std::string run_key(const AreaFont& f) {
  // The size is printed to six decimals, so sizes that differ by less than that share a key. The
  // bars keep neighbouring fields from running together.
  return f.family + '|' + platform::format_fixed(f.size, 6) + '|' + f.weight + '|' + f.style + '|' + f.letter_spacing +
         '|' + f.variation_settings + '|' + f.stretch;
}

}  // namespace

// ---- records ----

AreaFrame TextEditor::area_frame(std::uint64_t id) const {
  // Takes x and y from the node's own attributes and the size from a "w,h" pair. For "200,80" the
  // leading number gives w = 200 and the text after the comma gives h = 80; for "200" alone h
  // stays 0 and is raised to 1 below.
  const Node* n = scene.find(id);
  if (n == nullptr) return {0, 0, 1, 1};
  AreaFrame frame{n->num_attr("x", 0), n->num_attr("y", 0), 1, 1};
  const Attr* area = n->find_attr("data-wexo-area");
  if (area == nullptr) return frame;
  double w = 0;
  if (!parse_leading_number(area->value, &w)) w = 0;
  double h = 0;
  if (const std::size_t comma = area->value.find(','); comma != std::string::npos) {
    if (!parse_leading_number(std::string_view(area->value).substr(comma + 1), &h)) h = 0;
  }
  // A missing, zero or negative size becomes 1, so the layout and the inset parser get a frame
  // with some extent.
  frame.w = std::max(w, 1.0);
  frame.h = std::max(h, 1.0);
  return frame;
}

// Starts from the defaults in AreaAttrs and overrides what the node states. The order matters in
// places: the font size comes before the automatic leading, the direction before its copy into the
// font, and the frame before the insets. An unknown id returns the plain defaults.
AreaAttrs TextEditor::area_attrs(std::uint64_t id) const {
  AreaAttrs a;
  const Node* n = scene.find(id);
  if (n == nullptr) return a;
  AreaFont& font = a.font;
  // Zero or text without a leading number keeps the default size.
  if (double size = 0; parse_leading_number(n->attr("font-size"), &size) && size != 0) font.size = size;
  copy_if_present(*n, "font-family", font.family);
  copy_if_present(*n, "font-weight", font.weight);
  copy_if_present(*n, "font-style", font.style);
  copy_if_present(*n, "letter-spacing", font.letter_spacing);
  copy_if_present(*n, "word-spacing", font.word_spacing);
  copy_if_present(*n, "font-variation-settings", font.variation_settings);
  copy_if_present(*n, "font-stretch", font.stretch);
  // The attribute is a percentage and the field a factor, so "120" becomes 1.2. Zero, negative and
  // non-finite values keep the default scale.
  if (double scale = 0; parse_leading_number(n->attr("data-wexo-hscale"), &scale) && std::isfinite(scale) && scale > 0) {
    font.hscale = scale / 100;
  }
  if (const Attr* kerning = n->find_attr("font-kerning")) font.kerning = kerning->value != "none";
  // Read after font-kerning, so it wins when both are present: font-kerning "none" with "on" here
  // ends with kerning enabled.
  if (const std::string k = n->attr("data-wexo-kerning"); !k.empty()) {
    font.kerning = !(k == "off" || k == "none" || k == "0");
  }
  if (const std::string dir = n->attr("direction"); !dir.empty()) {
    const std::string d = trim_lower(dir);
    if (d == "rtl") a.rtl = true;
    else if (d == "ltr") a.rtl = false;
  }
  // The font carries its own copy of the direction, so this has to follow the parsing above. A
  // direction other than rtl or ltr leaves the default in both places.
  font.rtl = a.rtl;
  if (const std::string digits = n->attr("data-wexo-digits"); !digits.empty()) {
    font.digits = parse_digit_style(digits);
  }
  if (const std::string lig = n->attr("font-variant-ligatures"); !lig.empty()) {
    parse_ligatures(lig, font.common_ligatures, font.discretionary_ligatures);
  }

  // Automatic leading is derived from the font size read above and stays in force when the
  // attribute is absent, empty, "auto", zero or not a number. leading_auto records which case
  // applied.
  a.leading = auto_leading(font.size);
  a.leading_auto = true;
  if (const std::string lead = n->attr("data-wexo-leading"); !lead.empty() && lead != "auto") {
    if (double v = 0; parse_leading_number(lead, &v) && v != 0) {
      a.leading = v;
      a.leading_auto = false;
    }
  }
  if (const std::string align = n->attr("data-wexo-align"); !align.empty()) a.align = align;
  // Other values are ignored and the default alignment remains, unlike data-wexo-align just above,
  // where any non-empty string is taken as it stands.
  if (const std::string v = n->attr("data-wexo-valign"); v == "center" || v == "bottom" || v == "justify") {
    a.valign = v;
  }
  a.indent_left = n->num_attr("data-wexo-indent-left", 0);
  a.indent_right = n->num_attr("data-wexo-indent-right", 0);
  a.indent_first = n->num_attr("data-wexo-indent-first", 0);
  a.space_before = n->num_attr("data-wexo-space-before", 0);
  a.space_after = n->num_attr("data-wexo-space-after", 0);
  a.baseline = n->num_attr("data-wexo-baseline", 0);
  a.hyphenate = n->num_attr("data-wexo-hyphenate", 0) != 0;
  if (const std::string para = n->attr("data-wexo-para"); !para.empty()) a.paragraphs = parse_para_records(para);
  a.skia_engine = n->attr("data-wexo-para-engine") == "skia";
  const AreaFrame frame = area_frame(id);
  const AreaInsets in = parse_area_inset(n->attr("data-wexo-inset"), frame.w, frame.h);
  a.inset_top = in.top;
  a.inset_right = in.right;
  a.inset_bottom = in.bottom;
  a.inset_left = in.left;
  a.wrap_boxes = wrap_exclusions(id);
  return a;
}

// Returns the boxes the text has to flow around, in the text node's own coordinates. World bounds
// of the targets are mapped back through the inverse of the text's world transform, so moving or
// scaling either node changes the result.
std::vector<AreaFrame> TextEditor::wrap_exclusions(std::uint64_t id) const {
  std::vector<AreaFrame> boxes;
  const Node* text = scene.find(id);
  if (text == nullptr) return boxes;
  const std::string targets = text->attr("data-wexo-wrap-targets");
  if (targets.empty()) return boxes;
  double offset = 0;
  // The margin counts only when it is a positive finite number; otherwise the boxes keep the bare
  // bounds of their targets.
  if (double v = 0; parse_leading_number(text->attr("data-wexo-wrap-offset"), &v) && std::isfinite(v) && v > 0) {
    offset = v;
  }
  // A target with this reference is left out even if it is listed among the wrap targets.
  const std::string skip = normalize_id_ref(text->attr("data-wexo-area-shape"));
  const Mat3 m = world_transform(scene.root, id);
  // A determinant near zero means the text is flattened to a line or a point. World boxes then
  // have no usable local counterpart, so no exclusions are returned.
  const double det = m.a * m.d - m.c * m.b;
  if (!std::isfinite(det) || std::fabs(det) < 1e-12) return boxes;
  const std::optional<Mat3> inverse = renderer::inverse_of(m);
  if (!inverse) return boxes;

  for (const std::string& ref : split_id_refs(targets)) {
    if (ref == skip) continue;
    const std::uint64_t target_id = findByAttrId(ref);
    // Zero stands for a reference that matched no node. The text itself is skipped too, or it
    // would have to flow around its own bounds.
    if (target_id == 0 || target_id == id) continue;
    const Node* target = scene.find(target_id);
    if (target == nullptr || target->type != NodeType::element) continue;
    Rect world;
    accumulate_world_bounds(*target, world_transform(scene.root, target_id), world);
    if (world.empty()) continue;
    // The result is again an axis-aligned rectangle, so a target rotated relative to the text is
    // excluded by a box and not by its outline.
    const Rect local = renderer::mapRect(world, *inverse);
    if (!std::isfinite(local.x0) || !std::isfinite(local.y0) || !std::isfinite(local.x1) || !std::isfinite(local.y1)) {
      continue;
    }
    // The margin is added on both sides: with local x from 10 to 30 and an offset of 5, the box
    // starts at 5 and is 20 + 10 = 30 wide.
    const AreaFrame box{local.x0 - offset, local.y0 - offset, (local.x1 - local.x0) + 2 * offset,
                        (local.y1 - local.y0) + 2 * offset};
    if (box.w > 0 && box.h > 0) boxes.push_back(box);
  }
  return boxes;
}

std::uint64_t TextEditor::findByAttrId(const std::string& ref) const { return resolve_id_ref(scene, ref); }

// ---- measuring with styles ----

AreaStyleHooks TextEditor::areaStyleHooks() const {
  // Empty hooks mean that the story has no styled runs or cannot be measured. Callers test
  // hooks.width and pass a null pointer in that case, so the layout measures with the base font
  // alone. The lambdas hold this editor's pointer and must not outlive it, and their offsets are
  // bytes of content.
  AreaStyleHooks hooks;
  if (!area_measure || !has_runs()) return hooks;
  hooks.width = [this](std::uint64_t begin, std::uint64_t end, const AreaFont& font) {
    return measure_range(begin, end, font);
  };
  hooks.max_size = [this](std::uint64_t begin, std::uint64_t end, const AreaFont& font) {
    return max_font_size(begin, end, font);
  };
  return hooks;
}

// Measures bytes begin to end of content. Neighbouring characters whose fonts have the same key
// are gathered and passed to area_measure as one string, and the widths of these runs are added
// up. If b and c in "abcd" share a larger size, the calls are "a", "bc" and "d".
double TextEditor::measure_range(std::size_t begin, std::size_t end, const AreaFont& font) const {
  if (!area_measure) return 0;
  end = std::min(end, content.size());
  if (begin >= end) return 0;
  if (char_styles.empty()) return area_measure(content.substr(begin, end - begin), font);
  double sum = 0;
  std::string pending;
  AreaFont pending_font;
  std::string pending_key;
  std::size_t style_of = static_cast<std::size_t>(-1);  // character whose style gave `key`
  std::string key;
  AreaFont effective;
  for (std::size_t p = begin; p < end;) {
    // The length is cut at end, so a range that stops inside a multi-byte character does not pull
    // in bytes beyond it.
    const std::size_t length = std::min(utf8_char_length(content, p), end - p);
    const std::size_t i = char_at_byte(p);
    // The effective font is worked out again only when the style differs from that of the previous
    // character, which spares long uniform stretches the lookup and the key.
    if (style_of == static_cast<std::size_t>(-1) || (i != style_of && style_ref(i) != style_ref(style_of))) {
      effective = area_font_for_style(font, style_ref(i));
      key = run_key(effective);
    }
    style_of = i;
    // Runs are split on the font key and not on the style, so two styles that lead to the same key
    // are still measured together.
    if (key != pending_key || pending.empty()) {
      if (!pending.empty()) sum += area_measure(pending, pending_font);
      pending.clear();
      pending_font = effective;
      pending_key = key;
    }
    pending.append(content, p, length);
    p += length;
  }
  // The loop measures a run when the next one begins, so the last run is still waiting here.
  if (!pending.empty()) sum += area_measure(pending, pending_font);
  return sum;
}

// The search starts from the base size, so the result is never smaller than it: with base 16 and
// styles of 10 and 12 it is 16, with one of 24 it is 24. An empty range gives the base size.
double TextEditor::max_font_size(std::size_t begin, std::size_t end, const AreaFont& font) const {
  double largest = font.size;
  if (char_styles.empty()) return largest;
  end = std::min(end, content.size());
  std::size_t style_of = static_cast<std::size_t>(-1);
  for (std::size_t p = begin; p < end; p += utf8_char_length(content, p)) {
    const std::size_t i = char_at_byte(p);
    if (style_of != static_cast<std::size_t>(-1) && (i == style_of || style_ref(i) == style_ref(style_of))) continue;
    style_of = i;
    largest = std::max(largest, area_font_for_style(font, style_ref(i)).size);
  }
  return largest;
}

// ---- writing ----

Node line_tspan(const AreaLine& line, const std::string& escaped_text) {
  // The text goes into the node as given, so the caller has to escape it first. xml:space keeps
  // runs of spaces that an SVG reader would otherwise collapse.
  std::vector<std::pair<std::string, std::string>> attrs{
      {"x", format_2dp(line.x)}, {"y", format_2dp(line.y)}, {"xml:space", "preserve"}};
  if (!line.anchor.empty()) attrs.emplace_back("text-anchor", line.anchor);
  // With lengthAdjust "spacing" the renderer reaches the justified width by changing the gaps
  // between glyphs and leaves their shapes alone.
  if (line.justify_width > 0) {
    attrs.emplace_back("textLength", format_2dp(line.justify_width));
    attrs.emplace_back("lengthAdjust", "spacing");
  }
  Node span = make_container_element("tspan", attrs);
  // Empty text adds no child, which lets the styled writers take this span as an empty shell and
  // fill it with runs.
  if (!escaped_text.empty()) span.children.push_back(make_text_node(escaped_text));
  return span;
}

// Builds the same span as line_tspan, but with its text divided into runs of equal style.
// story_offset is where the frame's text begins in content; with 120 there, a line starting at 30
// and p = 4, the style is that of byte 154.
Node TextEditor::styled_line_tspan(const AreaLine& line, std::size_t story_offset) const {
  Node span = line_tspan(line, {});
  const double size = base_font_size();
  bool pending = false;
  std::string key;
  std::string text;
  StyleMap style;
  for (std::size_t p = 0; p < line.text.size();) {
    const std::size_t length = utf8_char_length(line.text, p);
    const StyleMap& own = style_ref(char_at_byte(story_offset + line.begin + p));
    std::string own_key = style_signature(own);
    // A change of signature closes the run before the new character is appended, so the flushed
    // text still goes with the style it was collected under.
    if (pending && own_key != key) wexo_flush_text_run(pending, key, text, span, style, size);
    text.append(line.text, p, length);
    key = std::move(own_key);
    style = own;
    pending = true;
    p += length;
  }
  // The last run has no following character to close it; for an empty line pending is still false.
  wexo_flush_text_run(pending, key, text, span, style, size);
  return span;
}

// Collects the frames from start onwards as three parallel vectors, so index i means the same
// frame in ids, frames and attrs. The walk ends at a reference that resolves to 0, a missing node,
// a node without data-wexo-area, or an id already seen: A to B to A yields A and B.
TextEditor::FrameChain TextEditor::frame_chain(std::uint64_t start) const {
  FrameChain chain;
  std::unordered_set<std::uint64_t> seen;
  for (std::uint64_t id = start; id != 0;) {
    if (!seen.insert(id).second) break;
    const Node* frame = scene.find(id);
    if (frame == nullptr || frame->find_attr("data-wexo-area") == nullptr) break;
    chain.ids.push_back(id);
    chain.frames.push_back(area_frame(id));
    chain.attrs.push_back(area_attrs(id));
    const Attr* next = frame->find_attr("data-wexo-thread-next");
    if (next == nullptr || next->value.empty()) break;
    id = findByAttrId(next->value);
  }
  return chain;
}

// Lays the edited story out through the frames that follow and replaces their stored text and line
// spans. It works within the open transaction and does nothing without one.
void TextEditor::write_area_layout() {
  if (!area_measure || !tx || !tx->open) return;
  // An edit in a later frame goes into the head's story, which then flows
  // through the whole thread again; the head's runs keep their places.
  if (thread_head_id != 0 && !has_runs() && scene.find(thread_head_id) != nullptr) {
    // The prefix is the story that precedes this frame's content, so the two together restore the
    // full text. It has to be stored before the reflow, which reads its story back from the head.
    tx->set_attr(thread_head_id, "data-wexo-text", xml_escape(thread_prefix + content));
    reflow_thread(thread_head_id, *tx);
    return;
  }
  const FrameChain chain = frame_chain(node_id);
  if (chain.ids.empty()) return;

  const AreaStyleHooks hooks = areaStyleHooks();
  const AreaThreadReflow flow =
      reflow_area_thread(content, chain.frames, chain.attrs, area_measure, hooks.width ? &hooks : nullptr);
  const std::string char_style_value = encode_char_styles();
  const bool styled = !char_style_value.empty() && has_runs();

  // Frame i was laid out from the story's tail after what the frames before
  // it showed; its lines' offsets count from there.
  std::size_t story_offset = 0;
  // The loop runs over the whole chain, not just the frames the flow reached, so frames left over
  // after the story got shorter are emptied.
  for (std::size_t i = 0; i < chain.ids.size(); ++i) {
    const std::uint64_t id = chain.ids[i];
    // The old lines go first, since the new ones are inserted at positions counted from 0.
    remove_children(scene, *tx, id);
    const AreaFrameFlow* frame = i < flow.frames.size() ? &flow.frames[i] : nullptr;
    tx->set_attr(id, "data-wexo-text", frame != nullptr ? xml_escape(frame->text) : std::string());
    const Node* node = scene.find(id);
    // The encoded styles cover the whole story and are kept on the first frame alone; later frames
    // lose any copy they still carry.
    if (styled && i == 0) {
      tx->set_attr(id, "data-wexo-charstyles", char_style_value);
    } else if (node != nullptr && node->find_attr("data-wexo-charstyles") != nullptr) {
      tx->set_attr(id, "data-wexo-charstyles", std::nullopt);
    }
    if (frame == nullptr) continue;
    for (std::size_t j = 0; j < frame->lines.size(); ++j) {
      const AreaLine& line = frame->lines[j];
      tx->insert(id, j, styled ? styled_line_tspan(line, story_offset) : line_tspan(line, xml_escape(line.text)));
    }
    // If frame 0 shows 120 bytes of a 300-byte story, the text of frame 1 starts at byte 120. The
    // offset is clamped to the frame's text, so it cannot run past what was handed on.
    story_offset += std::min<std::size_t>(frame->fit_end, frame->text.size());
  }
  if (styled) bind_prefix_for_swatches();
}

// Unlike write_area_layout, this works from what the scene stores and not from the editor's
// content, so it also serves threads the editor is not holding. The caller supplies the
// transaction.
void TextEditor::reflow_thread(std::uint64_t start, Transaction& into) {
  if (!area_measure || !into.open) return;
  const FrameChain chain = frame_chain(start);
  if (chain.ids.empty()) return;
  const Node* head = scene.find(start);
  // Story and styles are both read from the head before the loop, because the loop overwrites the
  // head's text with the part that belongs to its frame.
  const std::string story = head != nullptr ? decode_char_refs(head->attr("data-wexo-text")) : std::string();
  const AreaThreadReflow flow = reflow_area_thread(story, chain.frames, chain.attrs, area_measure, nullptr);
  std::vector<CharStyleRange> styles;
  if (head != nullptr) styles = parse_char_styles(head->attr("data-wexo-charstyles"));
  const double base_size = head != nullptr && leading_number(head->attr("font-size")) > 0
                               ? leading_number(head->attr("font-size"))
                               : 16;
  bool swatches = false;

  for (std::size_t i = 0; i < chain.ids.size(); ++i) {
    const std::uint64_t id = chain.ids[i];
    const bool styled = i == 0 && !styles.empty();
    remove_children(scene, into, id);
    const AreaFrameFlow* frame = i < flow.frames.size() ? &flow.frames[i] : nullptr;
    into.set_attr(id, "data-wexo-text", frame != nullptr ? xml_escape(frame->text) : std::string());
    if (const Node* node = scene.find(id); !styled && node != nullptr && node->find_attr("data-wexo-charstyles")) {
      into.set_attr(id, "data-wexo-charstyles", std::nullopt);
    }
    if (frame == nullptr) continue;
    for (std::size_t k = 0; k < frame->lines.size(); ++k) {
      const AreaLine& line = frame->lines[k];
      if (!styled) {
        into.insert(id, k, line_tspan(line, xml_escape(line.text)));
        continue;
      }
      Node span = line_tspan(line, {});
      // Style ranges count UTF-16 units while lines count bytes, so the start of the line is
      // converted here. The first frame's text begins the story, so no further offset is needed.
      // For "é😀a", the "a" is at byte 6 but at unit 3.
      std::size_t units = utf16_units(frame->text, 0, std::min<std::size_t>(line.begin, frame->text.size()));
      bool pending = false;
      std::string key;
      std::string text;
      StyleMap style;
      static const StyleMap kPlain;
      for (std::size_t p = 0; p < line.text.size();) {
        const std::size_t length = utf8_char_length(line.text, p);
        // Ranges are half-open and the first match wins, so a range from 2 to 5 styles units 2, 3
        // and 4. A character outside the ranges takes the shared empty style.
        const auto range = std::find_if(styles.begin(), styles.end(),
                                        [units](const CharStyleRange& r) { return r.start <= units && units < r.end; });
        const StyleMap& own = range != styles.end() ? range->style : kPlain;
        std::string own_key = style_signature(own);
        if (pending && own_key != key) wexo_flush_text_run(pending, key, text, span, style, base_size);
        text.append(line.text, p, length);
        key = std::move(own_key);
        style = own;
        pending = true;
        swatches = swatches || (own.contains("fsw") && !own.at("fsw").empty());
        // Advances in step with p, by two units for a character outside the Basic Multilingual
        // Plane.
        units += utf16_units(line.text, p, p + length);
        p += length;
      }
      wexo_flush_text_run(pending, key, text, span, style, base_size);
      into.insert(id, k, std::move(span));
    }
  }
  // Done once after the frames are written, when at least one styled character had a non-empty fsw
  // entry.
  if (swatches) into.bind_editor_prefix();
}

// Outside an open edit this does nothing, so the reflow becomes part of the edit that called for
// it.
void TextEditor::relayout_thread_in_edit(std::uint64_t frame_id) {
  if (tx && tx->open) reflow_thread(frame_id, *tx);
}

}  // namespace svgscene
