// The text editor's area-text frames: moving and sizing them, fitting frame
// and text to each other, and the options of the Area Type Options dialog.

#include <algorithm>
#include <cmath>
#include <limits>

#include "vector-engine/scene/number_text.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/text/text_codecs.h"
#include "vector-engine/text/text_editor.h"
#include "vector-engine/text/text_links.h"

namespace svgscene {

namespace {

constexpr double kTallFrame = 1'000'000;
// Upper bound of the size headline_font_size gives; the lower bound there is 1.
constexpr double kLargestHeadline = 1296;

double hundredths(double v) { return std::round(v * 100.0) / 100.0; }

// Two values rounded to hundredths differ by a hundredth or more (with room
// for the binary error of the subtraction).
bool differ_by_hundredth(double a, double b) { return std::fabs(hundredths(a) - hundredths(b)) >= 0.01 - 1e-9; }

bool is_blank_byte(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Encodes insets for "data-wexo-inset": empty when all sides are zero, which the caller turns into
// removing the attribute, one number when the sides are equal, otherwise four in the order top,
// right, bottom, left. The comparison is exact, so it relies on the caller having rounded the
// sides to hundredths.
std::string inset_text(const AreaInsets& in) {
  if (in.top == 0 && in.right == 0 && in.bottom == 0 && in.left == 0) return {};
  if (in.top == in.right && in.top == in.bottom && in.top == in.left) return format_2dp(in.top);
  return format_2dp(in.top) + "," + format_2dp(in.right) + "," + format_2dp(in.bottom) + "," + format_2dp(in.left);
}

// A bare "fixed" is not accepted, because the stored form carries its minimum after the colon;
// set_area_type_options expands it before asking.
bool is_stored_first_baseline(const std::string& kind) {
  return kind == "ascent" || kind == "cap" || kind == "leading" || kind == "xheight" || kind == "embox" ||
         kind.starts_with("fixed:");
}

}  // namespace

// Moves and sizes the frame, keeps the linked shape rectangle in step, then lays the text out
// again. The shape id is copied before the first edit, so nothing after that depends on the node
// pointer.
void TextEditor::set_area_box(double x, double y, double w, double h) {
  if (!editable || !is_area || !area_measure) return;
  const Node* text = element();
  if (text == nullptr) return;
  const std::string shape = text->attr("data-wexo-area-shape");
  ensure_tx();
  // The box is never narrower or lower than 1, whatever the caller passes.
  w = std::max(w, 1.0);
  h = std::max(h, 1.0);
  tx->set_attr(node_id, "x", format_2dp(x));
  tx->set_attr(node_id, "y", format_2dp(y));
  tx->set_attr(node_id, "data-wexo-area", format_2dp(w) + "," + format_2dp(h));
  // The rectangle sits half a unit inside the frame on each side: a frame at 10,20 of 100 by 50
  // gives a rectangle at 10.5,20.5 of 99 by 49. Its sides also stop at 1, so the smallest frame
  // does not give it a zero size. An id that matches no node is skipped.
  if (const std::uint64_t rect = shape.empty() ? 0 : findByAttrId(shape); rect != 0) {
    tx->set_attr(rect, "x", format_2dp(x + 0.5));
    tx->set_attr(rect, "y", format_2dp(y + 0.5));
    tx->set_attr(rect, "width", format_2dp(std::max(w - 1, 1.0)));
    tx->set_attr(rect, "height", format_2dp(std::max(h - 1, 1.0)));
  }
  // Comes last, once the new box is in the transaction.
  write_area_layout();
}

// Runs set_area_box inside the caller's transaction by lending it to the editor and moving it back
// afterwards. An editor that already holds a transaction refuses, since emplace would destroy the
// open one. When this returns false the caller's transaction has not been touched.
bool TextEditor::preview_area_resize(Transaction& preview, double x, double y, double w, double h) {
  if (!editable || !is_area || !area_measure || element() == nullptr || tx) return false;
  tx.emplace(std::move(preview));
  set_area_box(x, y, w, h);
  preview = std::move(*tx);
  tx.reset();
  return true;
}

// Also false when no layout could be made, so false alone does not prove that the text fits.
bool TextEditor::area_overflow() {
  const std::optional<AreaReflow> layout = lay_out_own_frame();
  return layout && layout->overflow;
}

// Fitting needs a frame that holds its whole story by itself: no thread to or from another frame,
// at most one row and no row span.
bool TextEditor::area_can_fit() const {
  const Node* text = element();
  if (!is_area || text == nullptr) return false;
  // A next link counts only if its id resolves to a node, so a dangling link does not block
  // fitting.
  if (const Attr* next = text->find_attr("data-wexo-thread-next"); next != nullptr && findByAttrId(next->value) != 0) {
    return false;
  }
  if (thread_prev_of(scene, node_id) != 0) return false;
  // The number is truncated before the test: 1.9 still counts as one row, 2 blocks fitting.
  if (const Attr* rows = text->find_attr("data-wexo-rows"); rows != nullptr && std::trunc(leading_number(rows->value)) > 1) {
    return false;
  }
  if (const Attr* span = text->find_attr("data-wexo-rowspan"); span != nullptr && leading_number(span->value) > 0) {
    return false;
  }
  return true;
}

// Gives the frame height the whole text needs, or -1 when it cannot be told. It lays the text out
// in a copy of the frame that is very tall and aligned to the top, so neither the present height
// nor the vertical alignment shifts the lines. Nothing is written to the scene.
double TextEditor::content_height() {
  const Node* text = element();
  if (!is_area || !area_measure || text == nullptr) return -1;
  AreaFrame frame = area_frame(node_id);
  frame.h = kTallFrame;
  AreaAttrs attrs = area_attrs(node_id);
  attrs.valign = "top";
  // The insets are parsed again with the tall height in place of the real one and replace those in
  // attrs, so they belong to the same frame as the layout.
  const AreaInsets in = parse_area_inset(text->attr("data-wexo-inset"), frame.w, kTallFrame);
  attrs.inset_top = in.top;
  attrs.inset_right = in.right;
  attrs.inset_bottom = in.bottom;
  attrs.inset_left = in.left;
  const AreaStyleHooks hooks = areaStyleHooks();
  const AreaReflow layout = reflow_area_text(content, frame, attrs, area_measure, hooks.width ? &hooks : nullptr);
  if (layout.lines.empty()) return -1;
  double bottom = -std::numeric_limits<double>::infinity();
  for (const AreaLine& line : layout.lines) {
    // A line reaches down to the lower of two edges: 0.2 of the size under the baseline, or the
    // end of a line box that starts 0.8 of the size above it. With baseline 100, size 10 and
    // leading 12 these are 102 and 104, so 104 counts; with leading 9 they are 102 and 101, so 102
    // counts. The maximum runs over all lines, as the last one need not be the lowest.
    const double base = line.y + attrs.baseline;
    const double size = line.font_size > 0 ? line.font_size : attrs.font.size;
    const double leading = line.line_height > 0 ? line.line_height : attrs.leading;
    bottom = std::max({bottom, base + 0.2 * size, base - 0.8 * size + leading});
  }
  if (!std::isfinite(bottom)) return -1;
  // The result leaves at least one unit between the top and bottom insets.
  return hundredths(std::max(bottom - frame.y + attrs.inset_bottom, attrs.inset_top + attrs.inset_bottom + 1));
}

bool TextEditor::fit_area_to_content() {
  if (!editable || !is_area || !area_measure || !area_can_fit()) return false;
  const double c = content_height();
  const AreaFrame frame = area_frame(node_id);
  // The negated test catches the -1 of content_height and also NaN. A height that matches to the
  // hundredth returns false, so repeating the command makes no empty edit.
  if (!(c > 0) || !differ_by_hundredth(c, frame.h)) return false;
  set_area_box(frame.x, frame.y, frame.w, hundredths(c));
  return true;
}

// A headline is a single paragraph with some visible text and one font size throughout. Empty
// content is refused too, because all_of holds for an empty range.
bool TextEditor::can_fit_headline() {
  if (!is_area || !area_can_fit() || content.find('\n') != std::string::npos) return false;
  if (std::all_of(content.begin(), content.end(), is_blank_byte)) return false;
  // One character with its own size is enough to refuse: the fit measures the text in a single
  // font and changes only the element's size.
  return std::none_of(char_styles.begin(), char_styles.end(), [](const StyleMap& style) {
    const auto size = style.find("fs");
    return size != style.end() && !size->second.empty();
  });
}

// Finds the size at which the text fills the first line, or -1. Each round measures at the current
// size and scales by available over measured width: at size 20 a width of 200 in a space of 300
// gives 30. Width need not grow in exact proportion to size, so it measures again, up to eight
// times, until the size moves by less than 0.005.
double TextEditor::headline_font_size() {
  if (!area_measure || element() == nullptr || !can_fit_headline()) return -1;
  const AreaFrame frame = area_frame(node_id);
  const AreaAttrs attrs = area_attrs(node_id);
  const AreaParaStyle p = attrs.para_style(0);
  // Insets and side indents are each held to leave at least 1, but the first line indent is not,
  // so the result can drop to zero or below and is tested next. Width 200, insets of 5, left
  // indent 10 and first line indent 20 give 190, 180, then 160. A negative first line indent
  // widens the space.
  const double avail =
      std::max(std::max(frame.w - attrs.inset_left - attrs.inset_right, 1.0) - p.indent_left - p.indent_right, 1.0) -
      p.indent_first;
  if (!(avail > 0)) return -1;
  // Trailing blanks do not count towards the width; leading ones do.
  std::size_t n = content.size();
  while (n > 0 && is_blank_byte(content[n - 1])) --n;
  if (n == 0) return -1;
  AreaFont font = attrs.font;
  double s = font.size > 0 ? font.size : 16;
  double fitted = s;
  for (int iteration = 1; iteration <= 8; ++iteration) {
    font.size = s;
    const double wd = measure_range(0, n, font);
    if (!(wd > 0)) return -1;
    fitted = std::clamp(s * avail / wd, 1.0, kLargestHeadline);
    if (iteration < 8 && std::fabs(fitted - s) < 0.005) break;
    s = fitted;
  }
  return hundredths(fitted);
}

bool TextEditor::fit_headline() {
  if (!editable || !is_area || !area_measure || !can_fit_headline()) return false;
  const double s = headline_font_size();
  if (!(s > 0) || !differ_by_hundredth(s, area_attrs(node_id).font.size)) return false;
  // Opens a transaction under its own name only when none is open; otherwise the change joins the
  // running one.
  if (!tx) tx.emplace(scene.begin("Fit Headline", false));
  tx->set_attr(node_id, "font-size", format_2dp(s));
  write_area_layout();
  return true;
}

// Reads the dialog's values from the node. An attribute that is missing or empty leaves the
// default of AreaTypeValues in place.
AreaTypeValues TextEditor::area_type_options() {
  AreaTypeValues values;
  const Node* text = element();
  if (!is_area || text == nullptr) return values;
  const AreaFrame frame = area_frame(node_id);
  values.width = frame.w;
  values.height = frame.h;
  const AreaInsets in = parse_area_inset(text->attr("data-wexo-inset"), frame.w, frame.h);
  values.inset_top = in.top;
  values.inset_right = in.right;
  values.inset_bottom = in.bottom;
  values.inset_left = in.left;
  if (std::string valign = text->attr("data-wexo-valign"); !valign.empty()) values.valign = std::move(valign);
  const std::string rule = text->attr("data-wexo-firstbaseline");
  // "fixed:12.5" is split into the kind "fixed" and the minimum 12.5; the 6 skips the prefix with
  // its colon.
  if (rule.starts_with("fixed:")) {
    values.first_baseline = "fixed";
    values.first_baseline_min = leading_number(std::string_view(rule).substr(6));
  } else if (!rule.empty()) {
    values.first_baseline = rule;
  }
  return values;
}

// Works out every new attribute first and compares it with the stored text, so the transaction is
// opened only when something differs. Options that are not given keep their present value.
bool TextEditor::set_area_type_options(const AreaTypeOptions& o) {
  if (!editable || !is_area || !area_measure) return false;
  const Node* text = element();
  if (text == nullptr) return false;
  const AreaFrame frame = area_frame(node_id);
  bool changed = false;
  const double width = o.width ? std::max(*o.width, 1.0) : frame.w;
  const double height = o.height ? std::max(*o.height, 1.0) : frame.h;
  // The comparison is between formatted strings, so a change that vanishes at two decimals is no
  // change.
  if (o.width || o.height) changed = format_2dp(width) + "," + format_2dp(height) != text->attr("data-wexo-area");

  std::optional<std::string> insets;  // the new "data-wexo-inset", empty to remove it
  // Any single side takes precedence over the common inset, and sides not given are kept: 4 all
  // round with a new left of 10 becomes 4, 4, 4, 10.
  if (o.inset_top || o.inset_right || o.inset_bottom || o.inset_left) {
    AreaInsets in = parse_area_inset(text->attr("data-wexo-inset"), frame.w, frame.h);
    const auto side = [](const std::optional<double>& given, double current) {
      const double v = hundredths(given.value_or(current));
      // Negative values and NaN both fail the comparison and become 0.
      return v > 0 ? v : 0.0;
    };
    in = {side(o.inset_top, in.top), side(o.inset_right, in.right), side(o.inset_bottom, in.bottom),
          side(o.inset_left, in.left)};
    insets = inset_text(in);
  } else if (o.inset) {
    const double v = std::max(*o.inset, 0.0);
    insets = v == 0 ? std::string() : format_2dp(v);
  }
  if (insets) changed = changed || *insets != text->attr("data-wexo-inset");

  std::optional<std::string> valign;
  if (o.valign) {
    const std::string& v = *o.valign;
    // "top" and unknown values become empty, which removes the attribute.
    valign = v == "center" || v == "bottom" || v == "justify" ? v : std::string();
    changed = changed || *valign != text->attr("data-wexo-valign");
  }

  std::optional<std::string> first_baseline;
  if (o.first_baseline) {
    std::string kind = *o.first_baseline;
    // Expanded before the check below, with 0 for a minimum that is missing or not positive.
    if (kind == "fixed") {
      kind = "fixed:" + format_2dp(o.first_baseline_min && *o.first_baseline_min > 0 ? *o.first_baseline_min : 0);
    }
    first_baseline = is_stored_first_baseline(kind) ? kind : std::string();
    changed = changed || *first_baseline != text->attr("data-wexo-firstbaseline");
  }
  if (!changed) return false;

  ensure_tx();
  // Two kinds of nothing are kept apart: no value means the option was not given and the attribute
  // stays, an empty string removes it.
  const auto write = [this](const char* name, const std::optional<std::string>& value) {
    if (!value) return;
    if (value->empty()) tx->set_attr(node_id, name, std::nullopt);
    else tx->set_attr(node_id, name, *value);
  };
  write("data-wexo-inset", insets);
  write("data-wexo-valign", valign);
  write("data-wexo-firstbaseline", first_baseline);
  // Called even when the size is unchanged, because it also lays the text out with the options
  // just written.
  set_area_box(frame.x, frame.y, width, height);
  return true;
}

}  // namespace svgscene
