/*
 * Fits typed text onto a freehand stroke and writes the result into the scene. Slicing walks the
 * letters from a start index, turns smoothed sample speeds into a position from -1 to 1, and
 * derives a scale and a colour mix per letter until the stroke's length is used up; neighbouring
 * letters that come out alike merge into runs. The writer turns runs into an unpainted path and a
 * text that refers to it by id, inserted in one transaction. The two halves share no state, so
 * runs and the next letter index travel through the caller.
 */
#include "vector-engine/text/text_pencil.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "vector-engine/geometry/number_format.h"
#include "vector-engine/scene/colour_text.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/text/text_codecs.h"

namespace svgscene {

namespace {

constexpr const char* kXlinkNamespace = "http://www.w3.org/1999/xlink";

// The position of a speed between the slowest (-1) and fastest (1) ends.
double speed_position(const TextPencilOptions& o, double speed) {
  // Written as a negation so that NaN, like zero and negative speeds, counts as slowest and never
  // reaches the logarithm.
  if (!(speed > 0)) return -1;
  const double ref = o.reference_speed > 0 ? o.reference_speed : 1;
  // The position is logarithmic, so equal factors move equal distances: with reference 100 and
  // ratio 3, a speed of 300 gives 1, 100 gives 0 and about 173 gives 0.5. A ratio of 1 or less
  // would make the divisor zero, negative or undefined, hence the fallback to 3.
  const double log_ratio = o.ratio > 1 ? std::log(o.ratio) : std::log(3.0);
  return std::clamp(std::log(speed / ref) / log_ratio, -1.0, 1.0);
}

double scale_at(const TextPencilOptions& o, double m) {
  // A minimum that is not positive becomes 1 and a maximum below the minimum is raised to it,
  // because std::clamp requires its limits in order.
  const double lo = o.min_scale > 0 ? o.min_scale : 1;
  const double hi = std::max(o.max_scale, lo);
  // Two straight pieces meet at scale 1 for m = 0. With limits 0.5 and 2, m = -0.5 gives 0.75 and
  // m = 0.5 gives 1.5. The clamp matters when 1 lies outside the limits: with a minimum of 1.2, m
  // = 0 yields 1.2.
  const double scale = m < 0 ? 1 + m * (1 - lo) : 1 + m * (hi - 1);
  return std::clamp(scale, lo, hi);
}

// The sampled values at a distance along the stroke, blended linearly.
double interpolate(const std::vector<double>& at, const std::vector<double>& values, double d) {
  // Both lists must be non-empty and equally long. Beyond the sampled range the end values hold.
  if (d <= at.front()) return values.front();
  if (d >= at.back()) return values.back();
  for (std::size_t j = 0; j + 1 < at.size(); ++j) {
    if (at[j] <= d && d <= at[j + 1]) {
      // Guards the division below against two samples at the same position.
      if (at[j + 1] == at[j]) return values[j];
      const double t = (d - at[j]) / (at[j + 1] - at[j]);
      return values[j] + (values[j + 1] - values[j]) * t;
    }
  }
  return values.back();
}

// Steps of 0.05 give neighbouring letters exactly equal values, which the merging into runs
// depends on: 1.23 and 1.26 both become 1.25.
double nearest_twentieth(double v) { return std::round(v * 20.0) / 20.0; }

// Reads offsets[k + 1], so k must be below the letter count. The first byte decides, and an empty
// letter is no space.
bool is_space_letter(std::string_view text, const std::vector<std::size_t>& offsets, std::size_t k) {
  if (offsets[k] >= offsets[k + 1]) return false;
  const char c = text[offsets[k]];
  return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

// Declares the xlink prefix on the document's svg element when it is missing,
// so that the textPath's "xlink:href" reads back in every XML reader.
void declare_xlink(Scene& scene, Transaction& tx) {
  for (const Node& top : scene.root.children) {
    if (top.type != NodeType::element || top.kind != ElementKind::svg) continue;
    const bool declared = std::any_of(top.attrs.begin(), top.attrs.end(),
                                      [](const Attr& a) { return a.qname == "xmlns:xlink"; });
    if (!declared) tx.set_attr(top.id, "xmlns:xlink", kXlinkNamespace);
    // Ends the search at the first svg element directly under the root, whether or not the
    // attribute had to be added.
    return;
  }
}

}  // namespace

double text_pencil_speed_scale(const TextPencilOptions& options, double speed) {
  return scale_at(options, speed_position(options, speed));
}

double text_pencil_speed_mix(const TextPencilOptions& options, double speed) {
  return (speed_position(options, speed) + 1) / 2;
}

bool parse_hex_rgb(std::string_view text, int& red, int& green, int& blue) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (text.starts_with('#')) text.remove_prefix(1);
  // Besides rejecting other lengths, this keeps the loop below inside the eight-entry array.
  if (text.size() != 3 && text.size() != 6 && text.size() != 8) return false;
  int digits[8] = {};
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') digits[i] = c - '0';
    else if (c >= 'a' && c <= 'f') digits[i] = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digits[i] = c - 'A' + 10;
    else return false;
  }
  // The outputs are written only after every digit has been checked, so a false return leaves them
  // as they were.
  if (text.size() == 3) {
    // Multiplying by 17 doubles the digit: 8 gives 136, which is 0x88, and f gives 255.
    red = digits[0] * 17;
    green = digits[1] * 17;
    blue = digits[2] * 17;
  } else {
    // With eight digits the last two must be valid hex but do not affect the result.
    red = digits[0] * 16 + digits[1];
    green = digits[2] * 16 + digits[3];
    blue = digits[4] * 16 + digits[5];
  }
  return true;
}

std::string mix_hex_colors(std::string_view slow, std::string_view fast, double factor) {
  int a[3];
  int b[3];
  if (!parse_hex_rgb(slow, a[0], a[1], a[2]) || !parse_hex_rgb(fast, b[0], b[1], b[2])) return {};
  // std::clamp would pass NaN through, so NaN is mapped to 0, the slow colour.
  const double t = std::isnan(factor) ? 0 : std::clamp(factor, 0.0, 1.0);
  double c[3];
  for (int i = 0; i < 3; ++i) c[i] = std::round(a[i] + (b[i] - a[i]) * t);
  return rgb_hex(c[0], c[1], c[2]);
}

// Works in three passes: a scale and a mix per speed sample, then placing letters while they fit,
// then trimming the range and building the runs. The local scales and fills are indexed from
// start, not from letter 0.
TextPencilSlice text_pencil_slice(std::string_view text, const std::vector<double>& advances,
                                  const std::vector<std::size_t>& offsets, std::uint64_t requested_start,
                                  const TextPencilOptions& o, double stroke_length) {
  const std::size_t n = advances.size();
  // The offsets need one entry more than there are letters, in ascending order and within the
  // text, because the substr calls and is_space_letter rely on that. The negated comparison also
  // rejects a NaN length.
  if (n == 0 || !(stroke_length > 0) || offsets.size() != n + 1 || text.empty()) return {};
  if (!std::is_sorted(offsets.begin(), offsets.end()) || offsets.back() > text.size()) return {};
  // A request outside the text falls back to resume_start, then to letter 0. Leading spaces are
  // skipped next, so slice.first can be later than the letter asked for.
  std::size_t start = requested_start < n ? requested_start : (o.resume_start < n ? o.resume_start : 0);
  while (start < n && is_space_letter(text, offsets, start)) ++start;
  if (start >= n) return {};

  // interpolate pairs both lists by index and reads their ends, so speed styling needs equally
  // long lists. When these conditions fail, letters keep scale 1 and an empty fill.
  const bool samples = o.sample_positions.size() == o.sample_speeds.size() && o.sample_positions.size() >= 2 &&
                       o.reference_speed > 0 && o.ratio > 1;
  // The limits must already be in order here, since the clamp per letter uses them directly,
  // without the repairs scale_at makes.
  const bool by_size = o.size_by_speed && samples && o.min_scale > 0 && o.min_scale <= o.max_scale;
  const bool by_colour = o.colour_by_speed && samples && !o.slow_colour.empty() && !o.fast_colour.empty();
  std::vector<double> sample_scales;
  std::vector<double> sample_mixes;
  if (by_size || by_colour) {
    const std::size_t count = o.sample_speeds.size();
    const std::size_t w = static_cast<std::size_t>(std::max(o.smoothing, 0));
    for (std::size_t j = 0; j < count; ++j) {
      // The window shrinks at the ends instead of wrapping below zero. With w = 1 and speeds 10,
      // 20, 60 the means are 15, 30 and 40.
      const std::size_t lo = j >= w ? j - w : 0;
      const std::size_t hi = std::min(count - 1, j + w);
      double sum = 0;
      for (std::size_t k = lo; k <= hi; ++k) sum += o.sample_speeds[k];
      const double m = speed_position(o, sum / static_cast<double>(hi - lo + 1));
      sample_scales.push_back(scale_at(o, m));
      sample_mixes.push_back((m + 1) / 2);
    }
  }

  std::vector<double> scales;
  std::vector<std::string> fills;
  double d = 0;
  std::size_t end = start;
  for (; end < n; ++end) {
    double scale = 1;
    if (by_size) {
      // The speed is read where the letter begins. Rounding can step past a limit, so the clamp
      // follows it: with a maximum of 1.23, a scale of 1.23 rounds to 1.25 and is brought back.
      scale = std::clamp(nearest_twentieth(interpolate(o.sample_positions, sample_scales, d)), o.min_scale,
                         o.max_scale);
    }
    const double letter_end = d + scale * advances[end];
    // A letter must fit whole, though it may end exactly at the stroke's end. Three letters of
    // advance 10 on a stroke of 25 place two.
    if (letter_end > stroke_length) break;
    std::string fill;
    if (by_colour) {
      const double mix = std::clamp(nearest_twentieth(interpolate(o.sample_positions, sample_mixes, d)), 0.0, 1.0);
      fill = mix_hex_colors(o.slow_colour, o.fast_colour, mix);
    }
    scales.push_back(scale);
    fills.push_back(std::move(fill));
    d = letter_end;
  }
  if (scales.empty()) return {};
  std::size_t next = end;
  // Cuts back to the last space among the placed letters. For "one two" with six letters fitting,
  // k stops at 3, so end is 3 and next is 4, and "two" goes whole to the next stroke. A first word
  // longer than the stroke has no space to find and stays split.
  if (o.per_word == 1 && end < n) {
    for (std::size_t k = end - 1; k > start; --k) {
      if (is_space_letter(text, offsets, k)) {
        end = k;
        next = k + 1;
        break;
      }
    }
  }
  while (end > start && is_space_letter(text, offsets, end - 1)) --end;
  if (end == start) return {};

  TextPencilSlice slice;
  slice.first = start;
  // Trimming trailing spaces lowers end but not next, so blanks already passed are not offered to
  // the next stroke again.
  slice.next = std::max(end, next);
  slice.count = end - start;
  slice.text = std::string(text.substr(offsets[start], offsets[end] - offsets[start]));
  for (std::size_t k = start; k < end; ++k) {
    const double scale = scales[k - start];
    const std::string& fill = fills[k - start];
    slice.natural_length += advances[k] * scale;
    slice.scales.push_back(scale);
    slice.fills.push_back(fill);
    const std::string_view letter = text.substr(offsets[k], offsets[k + 1] - offsets[k]);
    // Scales went through the same rounding and clamping, so an exact comparison of doubles works
    // here.
    if (!slice.runs.empty() && slice.runs.back().scale == scale && slice.runs.back().fill == fill) {
      slice.runs.back().text += letter;
    } else {
      slice.runs.push_back({std::string(letter), scale, fill});
    }
  }
  // The surplus is shared among the gaps, one fewer than the letters: 5 letters of length 80 on a
  // stroke of 100 get 20 / 4 = 5 each. Requiring two letters keeps the divisor above zero.
  if (o.spread == 1 && slice.count > 1 && stroke_length > slice.natural_length) {
    slice.spacing = (stroke_length - slice.natural_length) / static_cast<double>(slice.count - 1);
  }
  return slice;
}

TextPencilResult text_pencil_stroke(Scene& scene, std::uint64_t parent, std::size_t index,
                                    const std::string& path_data, const std::vector<TextPencilRun>& runs,
                                    const TextPencilStyle& style, const std::function<std::string()>& next_id,
                                    bool select) {
  TextPencilResult result;
  std::string all;
  bool styled = false;
  for (const TextPencilRun& run : runs) {
    all += run.text;
    // Empty runs do not count. When no run is styled, the whole text goes in as one node without
    // tspans.
    if (!run.text.empty() && (run.scale != 1 || !run.fill.empty())) styled = true;
  }
  // These checks come before next_id is called, so a call rejected here uses up no ids.
  if (path_data.empty() || parent == 0 || all.empty() || !next_id || scene.find(parent) == nullptr) return result;
  std::string path_id = next_id();
  std::string text_id = next_id();
  if (path_id.empty() || text_id.empty()) return result;

  Node path = make_element("path", {{"id", path_id},
                                    {"d", path_data},
                                    {"fill", "none"},
                                    {"stroke", "none"},
                                    {"style", "pointer-events:inherit"}});
  const double size = style.font_size > 0 ? style.font_size : 24;
  std::vector<std::pair<std::string, std::string>> attrs{{"id", text_id},
                                                         {"fill", style.fill.empty() ? "#000000" : style.fill}};
  if (!style.stroke.empty() && style.stroke != "none") {
    // A width of 0 keeps the stroke colour on the element without painting an outline.
    attrs.emplace_back("stroke", style.stroke);
    attrs.emplace_back("stroke-width", "0");
  }
  attrs.emplace_back("font-size", format_number(size));
  attrs.emplace_back("font-family", style.font_family.empty() ? "Helvetica" : style.font_family);
  if (style.letter_spacing != 0) attrs.emplace_back("letter-spacing", format_number(style.letter_spacing));
  // Without this, readers collapse repeated spaces in the text and strip those at its ends.
  attrs.emplace_back("xml:space", "preserve");
  Node text = make_container_element("text", attrs);
  Node on_path = make_container_element("textPath", {{"xlink:href", "#" + path_id}});
  if (styled) {
    for (const TextPencilRun& run : runs) {
      if (run.text.empty()) continue;
      std::vector<std::pair<std::string, std::string>> span;
      // The scale becomes an absolute size rounded to hundredths: 10.25 at scale 1.05 is 10.7625
      // and is written as 10.76.
      if (run.scale != 1) span.emplace_back("font-size", format_number(std::round(size * run.scale * 100) / 100));
      if (!run.fill.empty()) span.emplace_back("fill", run.fill);
      Node piece = make_text_node(xml_escape(run.text));
      if (span.empty()) {
        on_path.children.push_back(std::move(piece));
      } else {
        Node tspan = make_container_element("tspan", span);
        tspan.children.push_back(std::move(piece));
        on_path.children.push_back(std::move(tspan));
      }
    }
  } else {
    on_path.children.push_back(make_text_node(xml_escape(all)));
  }
  text.children.push_back(std::move(on_path));

  Transaction tx = scene.begin("Text Pencil", false);
  declare_xlink(scene, tx);
  result.path_node = tx.insert(parent, index, std::move(path));
  // The path now occupies `index`, so the text goes one place further, and only if the path got a
  // node id.
  result.text_node = result.path_node != 0 ? tx.insert(parent, index + 1, std::move(text)) : 0;
  if (select && result.text_node != 0) tx.set_selection({result.text_node});
  scene.commit(tx);
  result.success = result.path_node != 0 && result.text_node != 0;
  result.path_id = std::move(path_id);
  result.text_id = std::move(text_id);
  result.label = "Text Pencil";
  return result;
}

TextPencilResult text_pencil_stroke_plain(Scene& scene, std::uint64_t parent, std::size_t index,
                                          const std::string& path_data, const std::string& text,
                                          const TextPencilStyle& style, const std::function<std::string()>& next_id,
                                          bool select) {
  if (text.empty()) return {};
  // Scale 1 and an empty fill leave the run unstyled, so the text becomes a single node.
  return text_pencil_stroke(scene, parent, index, path_data, {{text, 1, {}}}, style, next_id, select);
}

}  // namespace svgscene
