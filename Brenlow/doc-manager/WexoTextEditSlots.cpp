#include "Brenlow/doc-manager/WexoTextEditSlots.h"

#include <optional>
#include <string>

#include "Brenlow/doc-manager/WexoDocManager.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/palettes/WexoTextEditState.h"
#include "SkiaBridge/WexoSkiaView.h"
#include "SkiaBridge/canvas-tools/text_tool.h"
#include "platform/log.h"

namespace brenlow {

namespace {

using SessionStyle = WexoSkiaEngine::SessionStyle;

}  // namespace

void install_text_edit_slots(const std::weak_ptr<WexoDocManager>& weak, WexoSkiaEngine& engine) {
  // The running session of the window's canvas, or null.
  auto session = [weak]() -> skiabridge::TextEditSession* {
    std::shared_ptr<WexoDocManager> self = weak.lock();
    skiabridge::WexoSkiaView* view = self ? self->canvas() : nullptr;
    skiabridge::TextTool* tool = view ? view->toolAs<skiabridge::TextTool>() : nullptr;
    return tool && tool->session().active() ? &tool->session() : nullptr;
  };
  engine.textEditTargetNid = [session]() -> std::optional<std::string> {
    skiabridge::TextEditSession* s = session();
    if (!s) return std::nullopt;
    std::string nid = s->nid();
    if (nid.empty()) return std::nullopt;
    return nid;
  };
  engine.textEditSampleText = [session]() -> std::optional<std::string> {
    skiabridge::TextEditSession* s = session();
    if (!s) return std::nullopt;
    std::string sample = s->sampleText();
    if (sample.empty()) return std::nullopt;
    return sample;
  };
  engine.textEditCharReport = [session] {
    skiabridge::TextEditSession* s = session();
    return s ? s->charStyleReport() : SessionStyle{};
  };
  engine.textEditCharStyle = [session](const SessionStyle& style) {
    skiabridge::TextEditSession* s = session();
    return s && s->applyCharStyle(style);
  };
  engine.textEditCharPreview = [session](const SessionStyle& style) {
    skiabridge::TextEditSession* s = session();
    return s && s->previewCharStyle(style);
  };
  engine.textEditCharPreviewClear = [session] {
    if (skiabridge::TextEditSession* s = session()) s->clearCharStylePreview();
  };
  engine.textEditParaReport = [session] {
    skiabridge::TextEditSession* s = session();
    return s ? s->paraStyleReport() : SessionStyle{};
  };
  engine.textEditParaStyle = [session](const SessionStyle& style) {
    skiabridge::TextEditSession* s = session();
    return s && s->applyParaStyle(style);
  };
  engine.textEditChangeCase = [session](const std::string& mode) {
    skiabridge::TextEditSession* s = session();
    return s && s->changeCase(mode);
  };
}

void install_text_edit_notices(skiabridge::WexoSkiaView& canvas) {
  const auto log = [](const std::string& line) { platform::log(platform::LogLevel::Debug, "", line); };
  // The text controls read the edited text again when an edit begins or ends.
  const auto tick = [] {
    WexoTextEditState& state = sharedTextEditState();
    state.text_sel_tick.set(state.text_sel_tick() + 1);
  };
  canvas.onNativeTextEditBegin = [log, tick](const std::string& nid, std::int64_t caret) {
    log("[textedit] began nid=" + nid + " caret=" + std::to_string(caret));
    tick();
  };
  canvas.onNativeTextEdit = [log](const std::string& nid, const std::string& text, std::int64_t caret) {
    log("[textedit] text nid=" + nid + " len=" + std::to_string(text.size()) + " caret=" + std::to_string(caret));
  };
  canvas.onNativeTextEditEnd = [log, tick](const std::string& nid) {
    log("[textedit] ended nid=" + nid);
    tick();
  };
}

}  // namespace brenlow
