#pragma once

// The renderer's one text engine, made when the first text is drawn. Row
// bands of one frame draw at once, so the first use may come from several
// threads.

#include <memory>
#include <mutex>

namespace svgscene {

class TextEngine;

class TextEngineSlot {
 public:
  TextEngineSlot();
  ~TextEngineSlot();
  TextEngineSlot(const TextEngineSlot&) = delete;
  TextEngineSlot& operator=(const TextEngineSlot&) = delete;

  TextEngine& get();
  // Null until the first get.
  TextEngine* peek() const { return engine_.get(); }

 private:
  std::once_flag once_;
  std::unique_ptr<TextEngine> engine_;
};

}  // namespace svgscene
