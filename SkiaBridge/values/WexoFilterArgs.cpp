/*
 * Builds a filter's arguments from a loosely typed dictionary and writes such a dictionary out as
 * text. The conversion starts from the spec's defaults and overlays declared numbers, then other
 * texts and numbers, then the kernel and the colours. Entries of an unexpected type are passed
 * over, so the default stays.
 */
#include "SkiaBridge/values/WexoFilterArgs.h"

#include <cmath>

#include "platform/numbers.h"
#include "raster-engine/edits/paint_mask.h"

namespace skiabridge {

namespace {

bool is_colour_key(const std::string& key) { return key == "backgroundRGB" || key == "foregroundRGB"; }

std::size_t colour_bytes(photodoc::Mode mode) {
  switch (mode) {
    case photodoc::Mode::CMYK:
      return 4;
    case photodoc::Mode::RGB:
    case photodoc::Mode::Lab:
      return 3;
    default:
      return 1;
  }
}

std::vector<std::uint8_t> plane_colour(const photodoc::DivuzDocument& document, double packed) {
  std::uint32_t rgb = 0;
  // NaN, infinities, zero and negatives give black. Huge values are capped first, because casting
  // a double beyond the 32-bit range is undefined.
  if (std::isfinite(packed) && packed > 0) rgb = packed >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(packed);
  std::uint8_t bytes[4] = {};
  // The mask drops anything above the low 24 bits, so 0x1FF0000 is read as 0xFF0000.
  photodoc::plane_color_from_rgb(document.mode, document.color_table, rgb & 0xFFFFFFu, bytes);
  // Cut to the mode's colour planes: four bytes for CMYK, three for RGB or Lab, one otherwise.
  return std::vector<std::uint8_t>(bytes, bytes + colour_bytes(document.mode));
}

}  // namespace

photodoc::filters::FilterArgs convertFilterArgs(const photodoc::filters::FilterSpec& spec,
                                                const WexoFilterArgsDictionary& dictionary,
                                                const photodoc::DivuzDocument* document) {
  photodoc::filters::FilterArgs args = photodoc::filters::default_args(spec);
  for (const photodoc::filters::FilterParam& param : spec.params) {
    auto found = dictionary.find(param.key);
    if (found != dictionary.end() && std::holds_alternative<double>(found->second))
      args.values[param.key] = std::get<double>(found->second);
  }
  for (const auto& [key, value] : dictionary) {
    if (key.empty()) continue;
    // A text under a declared parameter's key goes to strings and leaves the numeric default in
    // values.
    if (const std::string* text = std::get_if<std::string>(&value)) args.strings[key] = *text;
    else if (const double* number = std::get_if<double>(&value)) {
      // Skips keys already filled by the defaults or the loop above, and those with their own
      // handling below.
      if (key != "kernel" && !is_colour_key(key) && !args.values.count(key)) args.values[key] = *number;
    }
  }
  auto kernel = dictionary.find("kernel");
  if (kernel != dictionary.end()) {
    const auto* cells = std::get_if<std::vector<double>>(&kernel->second);
    // A kernel of any other length is ignored as a whole, leaving the default cells.
    if (cells && cells->size() == 25) {
      for (std::size_t i = 0; i < 25; ++i) {
        double cell = (*cells)[i];
        // Integer value of the number, saturating like a 32-bit conversion would not.
        if (!std::isfinite(cell)) cell = 0;
        // Limits come before the cast, which would be undefined out of range: 3e9 becomes
        // 2147483647 and -2.7 becomes -2.
        cell = std::trunc(std::fmax(-2147483648.0, std::fmin(2147483647.0, cell)));
        args.kernel[i] = static_cast<std::int32_t>(cell);
      }
    }
  }
  if (document) {
    for (const char* key : {"backgroundRGB", "foregroundRGB"}) {
      auto found = dictionary.find(key);
      if (found == dictionary.end() || !std::holds_alternative<double>(found->second)) continue;
      std::vector<std::uint8_t> bytes = plane_colour(*document, std::get<double>(found->second));
      (key[0] == 'b' ? args.background : args.foreground) = std::move(bytes);
    }
  }
  return args;
}

// The map iterates in key order, so insertion order does not affect the text. A text x under a and
// an empty array under b give {a="x";b=()}.
std::string describeFilterArgs(const WexoFilterArgsDictionary& dictionary) {
  std::string text = "{";
  for (const auto& [key, value] : dictionary) {
    if (text.size() > 1) text += ";";
    text += key;
    text += "=";
    if (const double* number = std::get_if<double>(&value)) text += platform::format_shortest(*number);
    else if (const std::string* string = std::get_if<std::string>(&value)) {
      text += "\"";
      for (char c : *string) {
        // Escaping keeps a quote inside a text from looking like its end.
        if (c == '"' || c == '\\') text += '\\';
        text += c;
      }
      text += "\"";
    } else {
      text += "(";
      const auto& cells = std::get<std::vector<double>>(value);
      for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i) text += ",";
        text += platform::format_shortest(cells[i]);
      }
      text += ")";
    }
  }
  return text + "}";
}

}  // namespace skiabridge
