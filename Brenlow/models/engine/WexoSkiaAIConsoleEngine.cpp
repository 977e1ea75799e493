#include "Brenlow/models/engine/WexoSkiaAIConsoleEngine.h"

#include "Brenlow/models/engine/WexoSkiaEngine.h"

namespace brenlow {

// A raster window without a vector engine has nothing to read or change.

std::optional<std::string> WexoSkiaAIConsoleEngine::document_svg() {
  return engine_ ? engine_->js_get_svg_string_a() : std::nullopt;
}

void WexoSkiaAIConsoleEngine::import_svg(std::string_view markup) {
  if (engine_) engine_->js_import_svg_a(markup);
}

void WexoSkiaAIConsoleEngine::set_svg_string(std::string_view svg) {
  if (engine_) engine_->js_set_svgstring_a(svg, 0);
}

bool WexoSkiaAIConsoleEngine::import_svg_step(std::string_view markup) {
  return engine_ && engine_->js_import_svg_a(markup);
}

bool WexoSkiaAIConsoleEngine::replace_document(std::string_view markup, double width, double height) {
  return engine_ && engine_->js_replace_document_a(markup, width, height, "AI: Replace");
}

}  // namespace brenlow
