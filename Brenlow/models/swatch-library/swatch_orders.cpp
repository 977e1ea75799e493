/*
 * Less-than comparisons for sorting swatches by name, hue or kind. Hue and kind reduce a swatch to
 * a key and compare keys; names go through an ICU collator. Swatches with equal keys count as
 * ties, so keeping their previous order takes a stable sort.
 */
#include "Brenlow/models/swatch-library/swatch_orders.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "Brenlow/models/controls/paint_hex.h"

namespace brenlow {

namespace {

// Secondary strength: case does not separate names, accents do.
icu::Collator* swatchCollator() {
  // Built once per thread, so a later change of default locale is not picked up there. A failed
  // creation is remembered as null, and swatchNameOrder then compares case-folded text.
  thread_local std::unique_ptr<icu::Collator> collator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(icu::Locale::getDefault(), status));
    if (U_FAILURE(status)) return std::unique_ptr<icu::Collator>();
    made->setStrength(icu::Collator::SECONDARY);
    return made;
  }();
  return collator.get();
}

std::tuple<int, double, double> hueKey(const WexoSwatch& swatch) {
  if (swatch.isNone()) return {0, 0, 0};
  const WexoRgb rgb = rgbFromHex(swatch.hex);
  const double max = std::max({rgb.r, rgb.g, rgb.b});
  const double min = std::min({rgb.r, rgb.g, rgb.b});
  const double chroma = max - min;
  // Near-greys follow all hues, dark to light: a maximum of 200 and minimum of 198 give 0.01.
  // Testing for 0 first avoids dividing by it.
  if (max == 0 || chroma / max < 0.02) return {2, max, 0};
  double h = 0;
  if (max == rgb.r) {
    h = 60 * std::fmod((rgb.g - rgb.b) / chroma, 6.0);
  } else if (max == rgb.g) {
    h = 60 * ((rgb.b - rgb.r) / chroma + 2);
  } else {
    h = 60 * ((rgb.r - rgb.g) / chroma + 4);
  }
  // Reds leaning to blue come out negative: about -30 becomes 330, after the blues.
  if (h < 0) h += 360;
  return {1, h, max};
}

int kindClass(const WexoSwatch& swatch) {
  if (swatch.isGradient()) return 3;
  if (swatch.isNone()) return 0;
  return swatch.isCMYK() ? 1 : 2;
}

}  // namespace

bool swatchNameOrder(const WexoSwatch& a, const WexoSwatch& b) {
  icu::Collator* collator = swatchCollator();
  const icu::UnicodeString left = icu::UnicodeString::fromUTF8(a.name);
  const icu::UnicodeString right = icu::UnicodeString::fromUTF8(b.name);
  if (!collator) return left.caseCompare(right, U_FOLD_CASE_DEFAULT) < 0;
  UErrorCode status = U_ZERO_ERROR;
  return collator->compare(left, right, status) == UCOL_LESS;
}

bool swatchHueOrder(const WexoSwatch& a, const WexoSwatch& b) { return hueKey(a) < hueKey(b); }

bool swatchKindOrder(const WexoSwatch& a, const WexoSwatch& b) { return kindClass(a) < kindClass(b); }

}  // namespace brenlow
