#include "vector-engine/text/shaped_line_memo.h"

#include <cstring>
#include <utility>

namespace svgscene {

namespace {

template <typename T>
void append_raw(std::string& key, const T& value) {
  char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  key.append(bytes, sizeof(T));
}

// Everything the shaper's result depends on, in fixed-size fields, then the
// text: two keys are equal only for equal inputs.
std::string key_of(std::string_view utf8, const Font& font, const wexofont::FontStyle& style, std::uint8_t bidi_level,
                   const std::vector<hb_feature_t>& features) {
  std::string key;
  key.reserve(utf8.size() + 48 + features.size() * sizeof(hb_feature_t));
  append_raw(key, font.typeface().get());
  append_raw(key, font.size());
  append_raw(key, font.edging());
  append_raw(key, style.weight);
  append_raw(key, style.width);
  append_raw(key, style.slant);
  append_raw(key, bidi_level);
  append_raw(key, features.size());
  for (const hb_feature_t& f : features) {
    append_raw(key, f.tag);
    append_raw(key, f.value);
    append_raw(key, f.start);
    append_raw(key, f.end);
  }
  key.append(utf8);
  return key;
}

}  // namespace

std::size_t ShapedLine::bytes() const {
  return sizeof(ShapedLine) + runs.size() * (sizeof(ShapedRunInfo) + sizeof(std::size_t)) +
         glyphs.size() * (sizeof(std::uint16_t) + sizeof(Point) + sizeof(std::uint32_t));
}

std::shared_ptr<const ShapedLine> ShapedLineMemo::get_or_shape(std::string_view utf8, const Font& font,
                                                               const wexofont::FontStyle& style,
                                                               std::uint8_t bidi_level,
                                                               const std::vector<hb_feature_t>& features,
                                                               const ShapeFn& shape) {
  if (!worth_keeping(utf8)) return shape();
  std::string key = key_of(utf8, font, style, bidi_level, features);
  std::promise<std::shared_ptr<const ShapedLine>> made;
  std::unique_lock<std::mutex> lock(lock_);
  if (auto it = index_.find(key); it != index_.end()) {
    recency_.splice(recency_.begin(), recency_, it->second);
    const Line kept = it->second->line;
    lock.unlock();
    // A shaping that gave nothing (or failed) is not replayed.
    std::shared_ptr<const ShapedLine> line = kept.get();
    return line ? line : shape();
  }
  // This thread shapes the line; others asking for it meanwhile wait.
  recency_.push_front(Entry{std::move(key), font.typeface(), made.get_future().share(), 0});
  const auto entry = recency_.begin();
  index_.emplace(entry->key, entry);
  lock.unlock();

  // Entries being shaped are never trimmed, so `entry` stays valid.
  const auto forget = [&] {
    lock.lock();
    index_.erase(entry->key);
    recency_.erase(entry);
  };
  std::shared_ptr<const ShapedLine> line;
  try {
    line = shape();
  } catch (...) {
    made.set_value(nullptr);
    forget();
    throw;
  }
  made.set_value(line);
  if (!line) {
    forget();
    return line;
  }
  lock.lock();
  entry->bytes = line->bytes() + entry->key.size();
  bytes_ += entry->bytes;
  trim();
  return line;
}

void ShapedLineMemo::trim() {
  // Lines still being shaped (no bytes yet) stay: someone waits for them.
  auto it = recency_.end();
  while ((recency_.size() > kMaxLines || bytes_ > kMaxBytes) && it != recency_.begin()) {
    --it;
    if (it->bytes == 0) continue;
    bytes_ -= it->bytes;
    index_.erase(it->key);
    it = recency_.erase(it);
  }
}

std::size_t ShapedLineMemo::size() const {
  std::lock_guard<std::mutex> lock(lock_);
  return recency_.size();
}

}  // namespace svgscene
