/*
 * Creates the text engine on the first get(), exactly once even across threads, and owns it from
 * then on.
 */
#include "vector-engine/render/text_engine_slot.h"

#include "vector-engine/text/text_engine.h"

namespace svgscene {

TextEngineSlot::TextEngineSlot() = default;

TextEngineSlot::~TextEngineSlot() = default;

TextEngine& TextEngineSlot::get() {
  std::call_once(once_, [this] { engine_ = std::make_unique<TextEngine>(); });
  return *engine_;
}

}  // namespace svgscene
