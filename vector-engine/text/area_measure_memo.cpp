/*
 * Answers repeated measurements from a map keyed by the font's fields and the text, calling the
 * given measure only on a miss. The callback from memoised owns its measure but only refers to the
 * memo.
 */
#include "vector-engine/text/area_measure_memo.h"

#include <utility>

#include "platform/numbers.h"

namespace svgscene {

namespace {

// Every field the advance depends on, then the text; fields end with a NUL,
// which neither a field nor valid text holds in its middle here.
std::string key_of(const std::string& text, const AreaFont& font) {
  std::string key;
  key.reserve(text.size() + font.family.size() + 64);
  for (const std::string* field : {&font.family, &font.weight, &font.style, &font.letter_spacing, &font.word_spacing,
                                   &font.variation_settings, &font.stretch}) {
    key += *field;
    key += '\0';
  }
  // Seventeen significant digits are enough to tell two different doubles apart, so sizes that
  // differ slightly don't share an entry.
  key += platform::format_general(font.size, 17);
  key += '\0';
  key += platform::format_general(font.hscale, 17);
  key += '\0';
  key += std::to_string(font.digits);
  key += font.kerning ? 'k' : '-';
  key += font.rtl ? 'r' : '-';
  key += font.common_ligatures ? 'l' : '-';
  key += font.discretionary_ligatures ? 'd' : '-';
  key += '\0';
  key += text;
  return key;
}

}  // namespace

double AreaMeasureMemo::advance(const std::string& text, const AreaFont& font, const AreaMeasureFn& measure) {
  std::string key = key_of(text, font);
  {
    std::lock_guard<std::mutex> lock(lock_);
    if (auto it = advances_.find(key); it != advances_.end()) return it->second;
  }
  // Measured without the lock, so slow shaping doesn't hold up other threads. Two threads may miss
  // on the same key; emplace keeps the value stored first.
  const double value = measure ? measure(text, font) : 0;
  std::lock_guard<std::mutex> lock(lock_);
  if (advances_.size() >= kMaxEntries || bytes_ + key.size() > kMaxBytes) {
    advances_.clear();
    bytes_ = 0;
  }
  // The size is read before the key is moved into the map.
  bytes_ += key.size();
  advances_.emplace(std::move(key), value);
  return value;
}

std::size_t AreaMeasureMemo::size() const {
  std::lock_guard<std::mutex> lock(lock_);
  return advances_.size();
}

AreaMeasureFn memoised(AreaMeasureFn measure, AreaMeasureMemo& memo) {
  return [measure = std::move(measure), &memo](const std::string& text, const AreaFont& font) {
    return memo.advance(text, font, measure);
  };
}

}  // namespace svgscene
