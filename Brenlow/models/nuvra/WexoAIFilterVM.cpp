/*
 * Derives from the dialog's state which engine applies, what the main button says and whether it
 * can be pressed.
 */
#include "Brenlow/models/nuvra/WexoAIFilterVM.h"

#include <cctype>

namespace brenlow::nuvra {

std::string trimmedText(const std::string& text) {
  // The cast matters: std::isspace is undefined for negative values, which bytes of UTF-8 text can
  // have where char is signed.
  const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  std::size_t begin = 0, end = text.size();
  while (begin < end && blank(text[begin])) ++begin;
  while (end > begin && blank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// The user's own choice wins, then the first engine marked as default, then the first in the list;
// an empty list gives none.
std::optional<std::string> WexoAIFilterVM::resolvedEngineId() const {
  if (!engineId.empty()) return engineId;
  for (const WexoNvrEngine& engine : engines)
    if (engine.isDefault && *engine.isDefault) return engine.id;
  if (!engines.empty()) return engines.front().id;
  return std::nullopt;
}

std::string WexoAIFilterVM::primaryTitle() const {
  switch (stage) {
    case Stage::setup: return info(kind).runVerb;
    case Stage::choosing: return info(kind).chooseVerb;
    case Stage::done: return "Done";
  }
  return info(kind).runVerb;
}

// The order of the checks matters: closing a finished dialog or applying a choice needs no
// connection, while a new run does. A prompt of blanks alone counts as missing.
bool WexoAIFilterVM::canRun(bool connected) const {
  if (isRunning) return false;
  if (stage == Stage::done) return true;
  if (stage == Stage::choosing) return !chosen.empty() || addEveryVariant;
  if (!connected) return false;
  const bool hasPrompt = !trimmedText(prompt).empty();
  switch (kind) {
    case WexoAIFilterKind::removeBackground:
    case WexoAIFilterKind::removeObject:
    case WexoAIFilterKind::decompose:
    case WexoAIFilterKind::upscale: return true;
    case WexoAIFilterKind::isolateBackground:
      switch (isolateSource) {
        case WexoAIIsolateSource::automatic: return true;
        case WexoAIIsolateSource::selection: return selectionAvailable;
        case WexoAIIsolateSource::text: return hasPrompt;
      }
      return false;
    case WexoAIFilterKind::selectSubject:
      return useSelectionBox || hasPrompt;
    case WexoAIFilterKind::outpaint:
      // Growing the canvas needs a prompt and at least one side extended by 1 or more.
      return hasPrompt && (outpaintLeft >= 1 || outpaintTop >= 1 || outpaintRight >= 1 || outpaintBottom >= 1);
    case WexoAIFilterKind::generativeFill:
    case WexoAIFilterKind::editWithPrompt: return hasPrompt;
  }
  return false;
}

}  // namespace brenlow::nuvra
