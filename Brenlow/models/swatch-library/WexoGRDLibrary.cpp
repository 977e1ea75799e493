/*
 * Reads GRD gradient libraries of versions 3 and 5 into one common form. read() checks the size
 * and header and passes the bytes on by version. Version 3 is a run of binary records taken in
 * strict order by one reader; version 5 is a descriptor tree that is found, walked by
 * forEachGradient and converted by gradient() and color(). Problems go into result.message, while
 * gradients finished before the problem stay in the result. Stop locations, midpoints and
 * opacities come out as fractions from 0 to 1 in both versions.
 */
#include "Brenlow/models/swatch-library/WexoGRDLibrary.h"

#include <algorithm>
#include <cmath>

#include "Brenlow/models/swatch-library/WexoPSReader.h"

namespace brenlow::WexoGRDLibrary {

namespace {

using Kind = WexoPSValue::Kind;

// Upper limit for the gradient and stop counts that version 3 declares, so a damaged count is not
// followed.
constexpr std::uint32_t kMaxCount = 4096;
// The location that stands for the right end of a gradient in version 3 records.
constexpr std::uint32_t kFullLocation = 4096;

const char* const kNotALibrary = "This is not a GRD gradient library (the file does not start with 8BGR).";
const char* const kNoVersion5Gradients = "No gradients were found in this version 5 library.";

double readUnit(double x) { return std::isfinite(x) ? std::clamp(x, 0.0, 1.0) : 0.0; }

// A finite number, else nothing: non-finite values in a file read as absent.
std::optional<double> finite(const WexoPSValue& v, std::string_view key) {
  const auto n = v.number(key);
  if (!n || !std::isfinite(*n)) return std::nullopt;
  return n;
}

// The fallback covers a missing item and a non-finite one alike.
double finiteOr(const WexoPSValue& v, std::string_view key, double fallback) {
  return finite(v, key).value_or(fallback);
}

// Converts four 16-bit words whose scale depends on the model. Unlisted models are read as RGB,
// with the fourth word ignored.
WexoPresetRGB version3Color(std::uint16_t model, const std::uint16_t c[4]) {
  switch (model) {
    case 1: {
      const double h = c[0] == 0 ? 0 : std::min(c[0] / 65535.0, 1.0) * 360;
      return WexoPresetRGB::fromHSB(h, readUnit(c[1] / 65535.0), readUnit(c[2] / 65535.0));
    }
    case 2: {
      double p[4];
      for (int i = 0; i < 4; ++i) {
        const double x = c[i] / 65535.0;
        // Inks are stored inverted: 0 is 100 percent and 65535 is none.
        p[i] = x == 0 ? 100 : (1 - std::min(x, 1.0)) * 100;
      }
      return WexoPresetRGB::fromCMYK(p[0], p[1], p[2], p[3]);
    }
    case 7:
      // Lab words are hundredths, and a and b are signed: 64536 is -1000 after the cast and so
      // -10.0. Without the cast it would be clamped to 127.
      return WexoPresetRGB::fromLab(std::clamp(c[0] / 100.0, 0.0, 100.0),
                                    std::clamp(static_cast<std::int16_t>(c[1]) / 100.0, -128.0, 127.0),
                                    std::clamp(static_cast<std::int16_t>(c[2]) / 100.0, -128.0, 127.0));
    case 8: {
      // The word is black in hundredths of a percent: 2500 is 25 percent and gives level 0.75.
      const double g = c[0] / 100.0;
      const double level = g == 0 ? 1 : 1 - std::min(g, 100.0) / 100;
      return WexoPresetRGB::fromUnit(level, level, level);
    }
    default: return WexoPresetRGB::fromUnit(readUnit(c[0] / 65535.0), readUnit(c[1] / 65535.0), readUnit(c[2] / 65535.0));
  }
}

// Location and midpoint of a version 3 stop record; nothing when cut short
// or out of range.
std::optional<WexoGRDStop> version3Place(WexoPSReader& r) {
  const auto location = r.readU32();
  const auto midpoint = r.readU32();
  // The tests for missing values must precede the dereferences. Location 4096 and midpoint 100 are
  // still accepted as the ends of their ranges.
  if (!location || !midpoint || *location > kFullLocation || *midpoint > 100) return std::nullopt;
  WexoGRDStop stop;
  stop.location = *location / 4096.0;
  stop.midpoint = readUnit(*midpoint / 100.0);
  return stop;
}

// The record is read in file order: place, model, four components, kind. All four components are
// consumed whatever the model, or the following fields would be misread.
std::optional<WexoGRDStop> version3ColorStop(WexoPSReader& r) {
  auto stop = version3Place(r);
  if (!stop) return std::nullopt;
  const auto model = r.readU16();
  std::uint16_t c[4];
  for (auto& component : c) {
    const auto v = r.readU16();
    if (!v) return std::nullopt;
    component = *v;
  }
  const auto kind = r.readU16();
  if (!model || !kind) return std::nullopt;
  stop->color = version3Color(*model, c);
  // Kind 0 takes the foreground colour and 1 the background. With other kinds the stored colour
  // counts.
  stop->usesForeground = *kind == 0;
  stop->usesBackground = *kind == 1;
  return stop;
}

std::optional<WexoGRDStop> version3OpacityStop(WexoPSReader& r) {
  auto stop = version3Place(r);
  if (!stop) return std::nullopt;
  const auto opacity = r.readU16();
  if (!opacity) return std::nullopt;
  // Stored in percent: 40 gives 0.4, and values above 100 are held at 1.
  stop->opacity = readUnit(*opacity / 100.0);
  return stop;
}

// Accepts three kinds of item as a name and treats the rest as no name. An empty text still counts
// as found, so it hides an inherited name; gradient() then falls back to its default.
std::optional<std::string> nameOf(const WexoPSValue& v, std::string_view key) {
  const WexoPSValue* item = v.value(key);
  if (!item) return std::nullopt;
  if (item->kind == Kind::text) return item->text;
  if (item->kind == Kind::klass) return item->cls;
  if (item->kind == Kind::enumerated) return item->text;
  return std::nullopt;
}

bool hasGradientKey(const WexoPSValue& v) { return v.value("Clrs") || v.value("GrdF"); }

// Depth-first search that hands visit each gradient descriptor with the nearest name, its own
// first and otherwise that of an enclosing descriptor.
void walk(const WexoPSValue& v, const std::optional<std::string>& inherited,
          const std::function<void(const WexoPSValue&, const std::optional<std::string>&)>& visit, int depth) {
  // Bounds the recursion, so deeper parts of a tree are left out.
  if (depth > kWexoPSMaxDepth) return;
  if (v.isList()) {
    // Lists have no name of their own, so the inherited one passes through to their elements.
    for (const auto& element : v.elements) walk(element, inherited, visit, depth + 1);
    return;
  }
  if (!v.isDescriptor()) return;
  auto name = nameOf(v, "Nm  ");
  if (!name) name = nameOf(v, "Nm");
  if (!name) name = inherited;
  if (hasGradientKey(v)) {
    visit(v, name);
    // Does not look inside a gradient, so its stops are not searched for further ones.
    return;
  }
  for (const auto& [key, item] : v.items) walk(item, name, visit, depth + 1);
}

WexoGRDStop version5Stop(const WexoPSValue& element, bool opacityStop) {
  WexoGRDStop stop;
  // An element of the wrong kind becomes a default stop, which keeps the number of stops as
  // listed.
  if (!element.isDescriptor()) return stop;
  // Location 1024 gives 0.25. Missing values read as location 0, midpoint 50 percent and, for
  // opacity stops, fully opaque.
  stop.location = readUnit(finiteOr(element, "Lctn", 0) / 4096);
  stop.midpoint = readUnit(finiteOr(element, "Mdpn", 50) / 100);
  if (opacityStop) {
    stop.opacity = readUnit(finiteOr(element, "Opct", 100) / 100);
    return stop;
  }
  if (const WexoPSValue* type = element.value("Type"); type && type->kind == Kind::enumerated) {
    stop.usesForeground = type->text == "FrgC";
    stop.usesBackground = type->text == "BckC";
  }
  // A colour that cannot be read falls back to the default value, so the stop keeps its place.
  if (const WexoPSValue* c = element.value("Clr ")) stop.color = color(*c).value_or(WexoPresetRGB{});
  return stop;
}

}  // namespace

bool isGRD(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 4 && bytes[0] == '8' && bytes[1] == 'B' && bytes[2] == 'G' && bytes[3] == 'R';
}

WexoGRDReadResult read(std::span<const std::uint8_t> bytes) {
  WexoGRDReadResult result;
  // Tested before any parsing, so an oversized file costs no work.
  if (bytes.size() > kWexoPSMaxFileBytes) {
    result.message = "The file is larger than 256 MB, too large for a gradient library.";
    return result;
  }
  WexoPSReader r(bytes);
  // Both fields are read before either is tested. Together they take six bytes, the offset at
  // which the two version readers begin.
  const auto signature = r.readFourCC();
  const auto version = r.readU16();
  if (!signature || *signature != "8BGR" || !version) {
    result.message = kNotALibrary;
    return result;
  }
  // Set before the version is judged, so the caller also learns the number of an unsupported one.
  result.version = *version;
  if (*version == 3) {
    readVersion3(bytes, result);
  } else if (*version == 5) {
    readVersion5(bytes, result);
  } else {
    result.message =
        "Gradient libraries of version " + std::to_string(*version) + " are not supported (versions 3 and 5 are).";
  }
  return result;
}

void readVersion3(std::span<const std::uint8_t> bytes, WexoGRDReadResult& result) {
  WexoPSReader r(bytes, 6);
  const auto count = r.readU16();
  if (!count || *count == 0 || *count > kMaxCount) {
    result.message = "This version 3 library declares no gradients.";
    return;
  }
  const int n = *count;
  for (int i = 1; i <= n; ++i) {
    const std::string index = std::to_string(i);
    // Gradients follow one another with no lengths to skip by, so after a failed read the next one
    // cannot be located and reading ends.
    auto name = r.readPascalString(2);
    if (!name) {
      result.message = "The file ends inside gradient " + index + " of " + std::to_string(n) + ".";
      return;
    }
    const auto stops = r.readU16();
    if (!stops || *stops == 0 || *stops > kMaxCount) {
      result.message = "Gradient " + index + " declares an impossible number of color stops.";
      return;
    }
    WexoGRDGradient g;
    // Unnamed gradients are numbered by position, starting at 1.
    g.name = name->empty() ? "Gradient " + index : std::move(*name);
    for (int s = 0; s < *stops; ++s) {
      auto stop = version3ColorStop(r);
      if (!stop) {
        result.message = "The file ends inside the color stops of gradient " + index + ".";
        // Drops the gradient in progress, since its colours are incomplete. Earlier ones are
        // already in the result.
        return;
      }
      g.colorStops.push_back(*stop);
    }
    bool cut = false;
    const auto opacities = r.readU16();
    // A missing, zero or too large count is no error here: the gradient is kept without opacity
    // stops.
    if (opacities && *opacities > 0 && *opacities <= kMaxCount) {
      for (int s = 0; s < *opacities; ++s) {
        auto stop = version3OpacityStop(r);
        if (!stop) {
          cut = true;
          break;
        }
        g.opacityStops.push_back(*stop);
      }
    }
    // Stored before cut is tested, so a gradient whose transparency ends early keeps its colours
    // and the opacity stops read so far.
    result.gradients.push_back(std::move(g));
    if (cut) {
      result.message = "The file ends inside the transparency stops of gradient " + index + ".";
      return;
    }
  }
}

void readVersion5(std::span<const std::uint8_t> bytes, WexoGRDReadResult& result) {
  WexoPSBudget tree;
  const auto library = WexoPSValue::findDescriptor(bytes, 6, 512, containsGradient, &tree);
  // Must be tested before library, or running out of memory budget could be reported as a library
  // without gradients.
  if (tree.exhausted) {
    result.message = "This gradient library is too large to read: its gradient descriptions need more than " +
                     std::to_string(tree.limit >> 20) + " MB of memory.";
    return;
  }
  if (!library) {
    result.message = kNoVersion5Gradients;
    return;
  }
  forEachGradient(*library, [&](const WexoPSValue& d, const std::optional<std::string>& name) {
    auto g = gradient(d, name);
    // Descriptors without a usable colour list are passed over without a message.
    if (!g) return;
    if (g->isNoise) {
      // Noise gradients have no stops to return, so they are only counted. A library that holds
      // nothing else gets no message, and the count tells the caller why the list is empty.
      ++result.noiseSkipped;
    } else {
      result.gradients.push_back(std::move(*g));
    }
  });
  if (result.gradients.empty() && result.noiseSkipped == 0) result.message = kNoVersion5Gradients;
}

bool containsGradient(const WexoPSValue& value) {
  // GrdF alone is enough for a match, so a noise gradient without Clrs is found too.
  return value.anyInTree([](const WexoPSValue& v) { return v.isDescriptor() && hasGradientKey(v); });
}

void forEachGradient(const WexoPSValue& value,
                     const std::function<void(const WexoPSValue&, const std::optional<std::string>&)>& visit) {
  walk(value, std::nullopt, visit, 0);
}

std::optional<WexoGRDGradient> gradient(const WexoPSValue& d, const std::optional<std::string>& name) {
  WexoGRDGradient g;
  g.name = name && !name->empty() ? *name : "Gradient";
  // Noise is recognised before the colours are looked at, because the test below would refuse a
  // gradient without them.
  if (const WexoPSValue* form = d.value("GrdF"); form && form->kind == Kind::enumerated && form->text == "ClNs") {
    g.isNoise = true;
    return g;
  }
  const WexoPSValue* colors = d.value("Clrs");
  // As a result, a returned gradient that is not noise has at least one colour stop.
  if (!colors || !colors->isList() || colors->elements.empty()) return std::nullopt;
  for (const auto& element : colors->elements) g.colorStops.push_back(version5Stop(element, false));
  // Without Trns the opacity list stays empty, which opacityAt treats as opaque.
  if (const WexoPSValue* trns = d.value("Trns"); trns && trns->isList()) {
    for (const auto& element : trns->elements) g.opacityStops.push_back(version5Stop(element, true));
  }
  return g;
}

// Picks the conversion by descriptor class. Apart from Lab's a and b, a missing or non-finite
// component gives no colour, as does an unknown class.
std::optional<WexoPresetRGB> color(const WexoPSValue& v) {
  if (!v.isDescriptor()) return std::nullopt;
  if (v.cls == "RGBC") {
    const auto r = finite(v, "Rd  "), g = finite(v, "Grn "), b = finite(v, "Bl  ");
    if (!r || !g || !b) return std::nullopt;
    return WexoPresetRGB::fromUnit(*r / 255, *g / 255, *b / 255);
  }
  if (v.cls == "HSBC") {
    const auto h = finite(v, "H   "), s = finite(v, "Strt"), b = finite(v, "Brgh");
    if (!h || !s || !b) return std::nullopt;
    // Hue is passed on unscaled, while saturation and brightness are percentages turned into
    // fractions.
    return WexoPresetRGB::fromHSB(*h, *s / 100, *b / 100);
  }
  if (v.cls == "CMYC") {
    const auto c = finite(v, "Cyn "), m = finite(v, "Mgnt"), y = finite(v, "Ylw "), k = finite(v, "Blck");
    if (!c || !m || !y || !k) return std::nullopt;
    return WexoPresetRGB::fromCMYK(*c, *m, *y, *k);
  }
  if (v.cls == "LbCl") {
    const auto l = finite(v, "Lmnc");
    if (!l) return std::nullopt;
    // The second axis may be under either key, the first taking precedence. Only lightness is
    // required; without a and b the colour is a neutral grey.
    auto b = finite(v, "B   ");
    if (!b) b = finite(v, "Bcky");
    return WexoPresetRGB::fromLab(*l, finiteOr(v, "A   ", 0), b.value_or(0));
  }
  if (v.cls == "Grsc") {
    const auto g = finite(v, "Gry ");
    if (!g) return std::nullopt;
    // The value is percent of black: 25 gives level 0.75, negative values give white and those
    // above 100 give black.
    const double level = *g <= 0 ? 1 : 1 - std::min(*g, 100.0) / 100;
    return WexoPresetRGB::fromUnit(level, level, level);
  }
  return std::nullopt;
}

}  // namespace brenlow::WexoGRDLibrary
