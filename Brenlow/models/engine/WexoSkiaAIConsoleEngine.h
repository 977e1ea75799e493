#pragma once

// The AI console's view of a vector window's editor engine: the document's
// save text, an SVG import into the current layer and a whole-document
// replacement, each a call of the engine on the main thread.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Brenlow/models/ai/WexoAIConsoleVM.h"

namespace brenlow {

class WexoSkiaEngine;

class WexoSkiaAIConsoleEngine final : public ai::WexoAIConsoleEngine {
 public:
  // A null engine reads as an empty document and takes nothing.
  explicit WexoSkiaAIConsoleEngine(std::shared_ptr<WexoSkiaEngine> engine) : engine_(std::move(engine)) {}

  std::optional<std::string> document_svg() override;
  void import_svg(std::string_view markup) override;
  void set_svg_string(std::string_view svg) override;
  bool import_svg_step(std::string_view markup) override;
  // One undo step "AI: Replace" of the engine.
  bool replace_document(std::string_view markup, double width, double height) override;

  WexoSkiaEngine& engine() const { return *engine_; }

 private:
  std::shared_ptr<WexoSkiaEngine> engine_;
};

}  // namespace brenlow
