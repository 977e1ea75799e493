/*
 * Decides which mode changes are possible and on what condition, and answers related questions
 * about channel names and colour counts. A table indexed by source and target mode gives a rule;
 * transition_allowed checks it against a channel count alone, while transition_blocker also looks
 * at the document's layers and the open History step and returns the reason for a refusal. The
 * functions only read the document; the const_casts are there to call background_layer.
 */
#include "raster-engine/modes/mode_rules.h"

#include "raster-engine/kernels/kernel_views.h"
#include "raster-engine/modes/color_tables.h"

namespace photodoc {

namespace mode_ops {

namespace {

// Yes accepts any layer structure, Flat needs the document to pass is_flat_background, and
// Channels depends on the number of planes.
enum class Rule : std::uint8_t { No, Yes, Flat, Channels };

// Mode values index both tables below directly, so their numeric order must match the rows and
// columns.
constexpr std::int32_t kModeCount = 7;

// Source row, target column; Channels: a Multichannel source of exactly the
// target's channel need.
constexpr Rule kRules[kModeCount][kModeCount] = {
    //  Bitmap     Gray           Indexed     RGB            CMYK           Lab        Multichannel
    {Rule::No, Rule::Yes, Rule::No, Rule::No, Rule::No, Rule::No, Rule::No},                  // Bitmap
    {Rule::Flat, Rule::No, Rule::Flat, Rule::Yes, Rule::Yes, Rule::Yes, Rule::Flat},          // Grayscale
    {Rule::No, Rule::Yes, Rule::No, Rule::Yes, Rule::No, Rule::No, Rule::No},                 // Indexed
    {Rule::No, Rule::Yes, Rule::Flat, Rule::No, Rule::Yes, Rule::Yes, Rule::Flat},            // RGB
    {Rule::No, Rule::Yes, Rule::No, Rule::Yes, Rule::No, Rule::Yes, Rule::Flat},              // CMYK
    {Rule::No, Rule::Yes, Rule::No, Rule::Yes, Rule::Yes, Rule::No, Rule::Flat},              // Lab
    {Rule::No, Rule::Channels, Rule::No, Rule::Channels, Rule::Channels, Rule::No, Rule::No}, // Multichannel
};

// Channels a Multichannel source needs for each target.
constexpr std::int32_t kChannelNeed[kModeCount] = {1, 1, 1, 3, 4, 3, 0};

// A mode outside the table, or a change to the same mode, yields No instead of an index.
Rule rule_of(Mode from, Mode to) {
  const auto f = static_cast<std::int32_t>(from);
  const auto t = static_cast<std::int32_t>(to);
  if (f >= kModeCount || t >= kModeCount || f == t) return Rule::No;
  return kRules[f][t];
}

}  // namespace

// Flat counts as allowed here although the document may still need flattening. A Multichannel
// source with 3 channels may go to RGB but not to CMYK, which needs 4.
bool transition_allowed(Mode from, Mode to, std::int32_t channels) {
  const Rule rule = rule_of(from, to);
  if (rule == Rule::Channels) return channels == kChannelNeed[static_cast<std::int32_t>(to)];
  return rule == Rule::Yes || rule == Rule::Flat;
}

// These are the columns of kRules that contain Flat; a change to the table must be repeated here.
bool needs_flatten(Mode to) { return to == Mode::Bitmap || to == Mode::Indexed || to == Mode::Multichannel; }

// True only for a single root that is the background layer, has neither alpha nor mask, and covers
// the canvas exactly. A background of another size or offset fails.
bool is_flat_background(const DivuzDocument& document) {
  if (document.layers.roots.size() != 1) return false;
  const PixelLayer* layer = const_cast<DivuzDocument&>(document).background_layer();
  if (layer == nullptr || layer->alpha.has_value() || layer->mask.has_value()) return false;
  return layer->bounds == IRect{0, 0, document.height, document.width};
}

// An empty string means the change may go ahead. The open step is tested first, so it blocks even
// a change to the current mode.
std::string transition_blocker(const DivuzDocument& document, const History& history, Mode to) {
  if (history.open) return "a History step is already open";
  if (to == document.mode) return {};
  const Rule rule = rule_of(document.mode, to);
  const std::int32_t channels = document.mode == Mode::Multichannel ? multichannel_count(document) : 0;
  if (rule == Rule::Yes) return {};
  if (rule == Rule::Flat) return is_flat_background(document) ? std::string() : "flatten required";
  if (rule == Rule::Channels && channels == kChannelNeed[static_cast<std::int32_t>(to)]) return {};
  std::string reason = std::string(mode_name(document.mode)) + " → " + mode_name(to) + " is not a supported conversion";
  // Adds the counts for a Multichannel source: 4 channels to RGB ends in "(needs 3 channels, the
  // document has 4)".
  if (document.mode == Mode::Multichannel && static_cast<std::int32_t>(to) < static_cast<std::int32_t>(Mode::Multichannel)) {
    reason += " (needs " + std::to_string(kChannelNeed[static_cast<std::int32_t>(to)]) +
              " channels, the document has " + std::to_string(channels) + ")";
  }
  return reason;
}

// Takes the plane count of the background, else of the first pixel layer visited, else 0.
std::int32_t multichannel_count(const DivuzDocument& document) {
  auto& doc = const_cast<DivuzDocument&>(document);
  if (const PixelLayer* background = doc.background_layer())
    return static_cast<std::int32_t>(background->planes.size());
  // Starts at -1 so that a first pixel layer with 0 planes still ends the search.
  std::int32_t count = -1;
  document.layers.for_each([&](const Layer& layer) {
    if (count < 0 && layer.is_pixel()) count = static_cast<std::int32_t>(static_cast<const PixelLayer&>(layer).planes.size());
  });
  return count < 0 ? 0 : count;
}

}  // namespace mode_ops

// Names follow the mode the planes came from. RGB planes get the complementary inks, so RGB with 5
// channels gives Cyan, Magenta, Yellow, Alpha 4, Alpha 5; a mode without names of its own starts
// at Alpha 1.
std::vector<std::string> multichannel_channel_names(Mode like, std::int32_t count) {
  static const char* const kInks[] = {"Cyan", "Magenta", "Yellow", "Black"};
  const std::int32_t named = like == Mode::RGB ? 3 : like == Mode::CMYK ? 4 : 0;
  std::vector<std::string> names;
  for (std::int32_t i = 0; i < count; ++i) {
    if (i < named)
      names.emplace_back(kInks[i]);
    else if (i == 0 && like == Mode::Grayscale)
      names.emplace_back("Black");
    else
      names.push_back("Alpha " + std::to_string(i + 1));
  }
  return names;
}

// Returns -2 when the question does not apply: not RGB, not flat, or not three planes. The flat
// check also guarantees that background_layer is not null below.
std::int32_t indexed_exact_colors(const DivuzDocument& document) {
  if (document.mode != Mode::RGB || !mode_ops::is_flat_background(document)) return -2;
  const PixelLayer* layer = const_cast<DivuzDocument&>(document).background_layer();
  if (layer->planes.size() != 3) return -2;
  // The views point into the layer's own planes; no pixels are copied.
  fast::PlaneRef8 rgb[3];
  for (int k = 0; k < 3; ++k) {
    const Plane8& p = layer->planes[static_cast<std::size_t>(k)];
    rgb[k] = {p.data, p.rows, p.cols, p.stride};
  }
  return fast::count_colors_upto(rgb, 256);
}

// Gives the smallest depth from 3 to 8 bits that holds the colours, or -1 for any negative count.
// 8 colours give 3, 9 give 4, and 100 give 7 because 64 < 100 <= 128.
std::int32_t indexed_default_exact_depth(const DivuzDocument& document) {
  const std::int32_t n = indexed_exact_colors(document);
  if (n < 0) return -1;
  std::int32_t bits = 3;
  while (bits < 8 && n > (1 << bits)) ++bits;
  return bits;
}

}  // namespace photodoc
