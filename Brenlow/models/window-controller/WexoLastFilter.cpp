/*
 * Holds the process's single last-effect record and derives from its variant the texts and the
 * menu action needed to offer the effect again. Recording replaces the stored value and logs its
 * English label; readers get a reference to that same storage. Access takes no lock, so all calls
 * belong on one thread.
 */
#include "Brenlow/models/window-controller/WexoLastFilter.h"

#include "packages/utilities/foundation/extensions.h"
#include "packages/utilities/logging/QiroLogger.h"

namespace brenlow {

namespace {

using L = WexoLastFilter;

// Built on first use, which keeps it independent of the order in which other statics are
// initialised.
std::optional<WexoLastFilter>& record() {
  static std::optional<WexoLastFilter> stored;
  return stored;
}

// Joins several lambdas into one visitor by inheriting each call operator, so std::visit picks the
// lambda by the case's type. A case without a matching lambda does not compile.
template <class... F>
struct Cases : F... {
  using F::operator()...;
};
template <class... F>
Cases(F...) -> Cases<F...>;

}  // namespace

std::string_view WexoLastFilter::englishLabel() const {
  return std::visit(
      Cases{
          [](const L::AdjustColors& c) -> std::string_view { return c.saturateOnly ? "Saturate" : "Adjust Colors"; },
          [](const L::ColorsKind& c) -> std::string_view {
            // Every kind other than "invert" is labelled as grayscale; likewise, an axis below
            // that is neither horizontal nor vertical reads as front to back.
            return c.kind == "invert" ? "Invert Colors" : "Convert to Grayscale";
          },
          [](const L::BlendColors& c) -> std::string_view {
            if (c.axis == "horizontal") return "Blend Horizontally";
            if (c.axis == "vertical") return "Blend Vertically";
            return "Blend Front to Back";
          },
          [](const L::ObjectMosaic&) -> std::string_view { return "Object Mosaic"; },
          [](const L::FreeDistort&) -> std::string_view { return "Free Distort"; },
          [](const L::PunkBloat&) -> std::string_view { return "Punk & Bloat"; },
          [](const L::Roughen&) -> std::string_view { return "Roughen"; },
          [](const L::Tweak&) -> std::string_view { return "Scribble and Tweak"; },
          [](const L::Twirl&) -> std::string_view { return "Twirl"; },
          [](const L::ZigZag&) -> std::string_view { return "Zig Zag"; },
          [](const L::Arrowheads&) -> std::string_view { return "Add Arrowheads"; },
          [](const L::DropShadow&) -> std::string_view { return "Drop Shadow"; },
          [](const L::RoundCorners&) -> std::string_view { return "Round Corners"; },
          [](const L::ImageEffects&) -> std::string_view { return "Image Effects"; },
      },
      value);
}

std::string WexoLastFilter::label() const { return utilities::localized(englishLabel()); }

std::string WexoLastFilter::applyTitle() const {
  std::string title = utilities::localized("Apply %@");
  // Puts the translated label where the translation has its placeholder, so word order can differ
  // by language. A translation without "%@" is returned unchanged.
  if (const std::size_t at = title.find("%@"); at != std::string::npos) title.replace(at, 2, label());
  return title;
}

std::string_view WexoLastFilter::action() const {
  // Indexed by case number.
  static constexpr std::string_view kActions[] = {
      "x_filter_colors:",       "x_filter_colors:",       "x_filter_blend_colors:", "x_filter_object_mosaic",
      "x_filter_free_distort",  "x_filter_punk_bloat",    "x_roughen_path",         "x_filter_tweak",
      "x_filter_twirl",         "x_filter_zigzag",        "x_filter_arrowheads",    "x_filter_drop_shadow",
      "x_filter_round_corners", "x_filter_image_effects",
  };
  // Checks the count only; the entries must also follow the order of Case. Roughen, for instance,
  // has index 6 and gets "x_roughen_path".
  static_assert(std::size(kActions) == std::variant_size_v<Case>);
  return kActions[value.index()];
}

// Supplies text for the three cases whose action ends in a colon. The first two share one action,
// so this string is what tells them apart.
std::string WexoLastFilter::actionVariant() const {
  if (const auto* c = std::get_if<AdjustColors>(&value)) return c->saturateOnly ? "saturate" : "adjust";
  if (const auto* c = std::get_if<ColorsKind>(&value)) return c->kind;
  if (const auto* c = std::get_if<BlendColors>(&value)) return c->axis;
  return {};
}

void record_last_filter(WexoLastFilter effect) {
  record() = std::move(effect);
  // Reads the label back from the record because `effect` has been moved from by now.
  utilities::QiroLogger::shared().log("record_last_filter: " + std::string(record()->englishLabel()),
                                      utilities::qirolog_level::Debug);
}

// Refers to the live record, so a later recording or reset shows through it; copy the value to
// keep it.
const std::optional<WexoLastFilter>& last_filter_record() { return record(); }

void reset_last_filter_record() { record().reset(); }

}  // namespace brenlow
