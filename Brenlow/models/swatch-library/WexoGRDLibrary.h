#pragma once

// GRD gradient libraries: versions 3 and 5 read into gradient records,
// version 5 written, and the merge of a gradient's colour and transparency
// stops into one list. Pure functions of their input: any thread. Reading
// never fails; it returns what it could read with at most one message.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Brenlow/models/swatch-library/WexoPSValue.h"

namespace brenlow {

struct WexoPresetRGB {
  int r = 0;
  int g = 0;
  int b = 0;

  // Components 0…1; 0.5 gives 128.
  static WexoPresetRGB fromUnit(double r, double g, double b);
  // Hue in degrees, saturation and brightness 0…1.
  static WexoPresetRGB fromHSB(double h, double s, double v);
  // Percentages of ink.
  static WexoPresetRGB fromCMYK(double c, double m, double y, double k);
  // CIE Lab, D50 white.
  static WexoPresetRGB fromLab(double l, double a, double b);
  // "#RRGGBB", "RRGGBB" or "#RGB"; black when unreadable.
  static WexoPresetRGB fromHex(std::string_view text);

  bool operator==(const WexoPresetRGB&) const = default;
};

struct WexoGRDStop {
  double location = 0;
  // Where between this stop and the next the blend is half way, 0…1.
  double midpoint = 0.5;
  // Black in a transparency stop.
  WexoPresetRGB color;
  // 1 in a colour stop.
  double opacity = 1;
  bool usesForeground = false;
  bool usesBackground = false;

  bool operator==(const WexoGRDStop&) const = default;
};

struct WexoGRDGradient {
  std::string name;
  // File order, not sorted.
  std::vector<WexoGRDStop> colorStops;
  std::vector<WexoGRDStop> opacityStops;
  bool isNoise = false;

  bool operator==(const WexoGRDGradient&) const = default;
};

struct WexoGRDReadResult {
  std::vector<WexoGRDGradient> gradients;
  // Noise gradients of a version 5 library, not in `gradients`.
  int noiseSkipped = 0;
  // 0 when the signature is missing.
  int version = 0;
  std::optional<std::string> message;
};

struct WexoGRDMergedStop {
  double location = 0;
  WexoPresetRGB color;
  double opacity = 1;

  bool operator==(const WexoGRDMergedStop&) const = default;
};

namespace WexoGRDLibrary {

bool isGRD(std::span<const std::uint8_t> bytes);
WexoGRDReadResult read(std::span<const std::uint8_t> bytes);
// Both read from just after the signature and version.
void readVersion3(std::span<const std::uint8_t> bytes, WexoGRDReadResult& result);
void readVersion5(std::span<const std::uint8_t> bytes, WexoGRDReadResult& result);

bool containsGradient(const WexoPSValue& value);
// Reports each gradient descriptor with the nearest name above or on it.
void forEachGradient(const WexoPSValue& value,
                     const std::function<void(const WexoPSValue&, const std::optional<std::string>&)>& visit);
std::optional<WexoGRDGradient> gradient(const WexoPSValue& descriptor, const std::optional<std::string>& name);
std::optional<WexoPresetRGB> color(const WexoPSValue& value);

// A version 5 library; cannot fail.
std::vector<std::uint8_t> write(const std::vector<WexoGRDGradient>& gradients);
void appendGradient(std::vector<std::uint8_t>& bytes, const WexoGRDGradient& gradient);

// Colour and opacity at every stop location of either list, ascending.
std::vector<WexoGRDMergedStop> mergedStops(const std::vector<WexoGRDStop>& colorStops,
                                           const std::vector<WexoGRDStop>& opacityStops, WexoPresetRGB foreground,
                                           WexoPresetRGB background);
// `sortedStops` ascending by location.
WexoPresetRGB colorAt(const std::vector<WexoGRDStop>& sortedStops, double location, WexoPresetRGB foreground,
                      WexoPresetRGB background);

}  // namespace WexoGRDLibrary

}  // namespace brenlow
