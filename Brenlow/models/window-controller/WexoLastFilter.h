#pragma once

// The last vector effect the user applied, with the values its command
// handed the engine (lengths in points, angles in degrees), so that Apply
// Last Effect can run it again without its dialog. One record for the whole
// process, shared by every window, kept in memory only: empty at launch,
// replaced by each successful effect, never cleared. Main thread only.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace brenlow {

struct WexoLastFilter {
  struct AdjustColors {
    bool saturateOnly = false;
    double h = 0, s = 0, b = 0;
    bool operator==(const AdjustColors&) const = default;
  };
  struct ColorsKind {
    std::string kind;
    bool operator==(const ColorsKind&) const = default;
  };
  struct BlendColors {
    std::string axis;
    bool operator==(const BlendColors&) const = default;
  };
  struct ObjectMosaic {
    std::int64_t wide = 0, high = 0;
    double spacingX = 0, spacingY = 0;
    bool grayscale = false, deleteRaster = false;
    bool operator==(const ObjectMosaic&) const = default;
  };
  struct FreeDistort {
    std::vector<double> offsets;
    bool operator==(const FreeDistort&) const = default;
  };
  struct PunkBloat {
    double amount = 0;
    bool operator==(const PunkBloat&) const = default;
  };
  struct Roughen {
    double segLength = 0, deviation = 0;
    std::uint32_t seed = 0;
    bool operator==(const Roughen&) const = default;
  };
  struct Tweak {
    double h = 0, v = 0;
    bool anchors = false, inCtrl = false, outCtrl = false;
    std::uint32_t seed = 0;
    bool operator==(const Tweak&) const = default;
  };
  struct Twirl {
    double angle = 0;
    bool operator==(const Twirl&) const = default;
  };
  struct ZigZag {
    double size = 0;
    std::int64_t ridges = 0;
    bool smooth = false;
    bool operator==(const ZigZag&) const = default;
  };
  struct Arrowheads {
    std::string start, end;
    bool operator==(const Arrowheads&) const = default;
  };
  struct DropShadow {
    double dx = 0, dy = 0, blur = 0;
    std::string color;
    double opacity = 0;
    bool operator==(const DropShadow&) const = default;
  };
  struct RoundCorners {
    double radius = 0;
    bool operator==(const RoundCorners&) const = default;
  };
  struct ImageEffects {
    nlohmann::json spec = nlohmann::json::object();
    bool operator==(const ImageEffects&) const = default;
  };

  // In declaration order; the index is the case number.
  using Case = std::variant<AdjustColors, ColorsKind, BlendColors, ObjectMosaic, FreeDistort, PunkBloat, Roughen, Tweak,
                            Twirl, ZigZag, Arrowheads, DropShadow, RoundCorners, ImageEffects>;

  template <class T, class = std::enable_if_t<std::is_constructible_v<Case, T>>>
  WexoLastFilter(T value) : value(std::move(value)) {}  // NOLINT: each case converts

  Case value;

  // The English display label ("Roughen", "Blend Front to Back", …).
  std::string_view englishLabel() const;
  // The label in the user's language.
  std::string label() const;
  // "Apply " and the label, in the user's language.
  std::string applyTitle() const;
  // The menu action whose enabling decides Apply Last Effect's, and the
  // variant of its check (empty for the cases that have none).
  std::string_view action() const;
  std::string actionVariant() const;

  bool operator==(const WexoLastFilter&) const = default;
};

// Keeps a copy of `effect` as the process's record and logs
// "record_last_filter: " with its label at debug level.
void record_last_filter(WexoLastFilter effect);
// The record; empty until an effect succeeded.
const std::optional<WexoLastFilter>& last_filter_record();
// Empties the record, as at launch; for tests.
void reset_last_filter_record();

}  // namespace brenlow
