/*
 * Drives the preview, cancel and apply of three numeric text values from one table. An action name
 * picks a row, the row's key reads the starting number from the engine's text record, and its
 * attribute and setter serve the callbacks. The callbacks hold the engine weakly and lock it on
 * each call, so they may outlive it.
 */
#include "Brenlow/models/engine/WexoTextValueCommands.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <string>

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/vector-facade/text.h"
#include "vector-engine/geometry/number_format.h"

namespace brenlow {

namespace {

// The flag after the record key adds "px" to the previewed value; leading goes out as a bare
// number. The rows need static lifetime, because pointers to them are handed out and kept.
constexpr WexoTextValueCommand kTextValues[] = {
    {"x_text_tracking", "Tracking", "letter-spacing", "letterSpacing", true, &WexoSkiaEngine::js_set_text_tracking_a},
    {"x_text_leading", "Leading", "data-wexo-leading", "leadingComputed", false,
     &WexoSkiaEngine::js_set_text_leading_a},
    {"x_text_word_spacing", "Spacing", "word-spacing", "wordSpacing", true,
     &WexoSkiaEngine::js_set_text_word_spacing_a},
};

// Prefers the immediate repaint hook and falls back to the transform one; with neither set,
// nothing is repainted.
void repaint_text_value_preview(WexoSkiaEngine& engine) {
  if (engine.onPreviewRepaintNow) {
    engine.onPreviewRepaintNow();
  } else if (engine.onTransformPreviewRepaint) {
    engine.onTransformPreviewRepaint();
  }
}

}  // namespace

const WexoTextValueCommand* textValueCommand(std::string_view action) {
  for (const WexoTextValueCommand& c : kTextValues) {
    if (c.action == action) return &c;
  }
  return nullptr;
}

double textValueStart(WexoSkiaEngine& engine, const WexoTextValueCommand& command) {
  const nlohmann::json record = engine.textAttributesForPalette();
  const auto found = record.find(command.start_key);
  if (found == record.end() || !found->is_number()) return 0;
  const double value = found->get<double>();
  // A NaN or infinite number would be no usable starting value, so it counts as 0 like a missing
  // one.
  return std::isfinite(value) ? value : 0;
}

WexoTextValuePreview::Operations textValuePreviewOperations(std::weak_ptr<WexoSkiaEngine> weak,
                                                            const WexoTextValueCommand& command) {
  // The lambdas keep this address, not a copy, so the command passed in must outlive the
  // operations. A row from textValueCommand does.
  const WexoTextValueCommand* c = &command;
  WexoTextValuePreview::Operations operations;
  // An edit made meanwhile closes the preview and is not touched by it.
  operations.preview = [weak, c](double v) {
    std::shared_ptr<WexoSkiaEngine> engine = weak.lock();
    if (!engine || !engine->native_model->hasMaster()) return;
    const std::string value = svgscene::format_number(v) + (c->in_px ? "px" : "");
    engine->native_model->text().setTextAttrPreview(engine->fontPreviewTargetNids(), c->attribute, value, true);
    repaint_text_value_preview(*engine);
  };
  operations.clear = [weak] {
    std::shared_ptr<WexoSkiaEngine> engine = weak.lock();
    if (!engine) return;
    engine->native_model->text().clearTextPreview();
    repaint_text_value_preview(*engine);
  };
  operations.apply = [weak, c](double v) {
    if (std::shared_ptr<WexoSkiaEngine> engine = weak.lock()) ((*engine).*(c->set))(v);
  };
  return operations;
}

}  // namespace brenlow
