#pragma once

// Tracking, Leading and Spacing of the vector Type menu as the native engine
// carries them: the text attribute each previews, the key of the text's
// record its dialog starts from, and the setter OK runs (one undo step).
// The preview goes through the facade's text preview, outside the history.
// Main thread only.

#include <memory>
#include <string_view>

#include "Brenlow/models/dialogs/WexoTextValuePreview.h"

namespace brenlow {

class WexoSkiaEngine;

struct WexoTextValueCommand {
  std::string_view action;
  // The dialog's title and heading.
  const char* title;
  const char* attribute;
  const char* start_key;
  bool in_px;
  bool (WexoSkiaEngine::*set)(double);
};

// "x_text_tracking", "x_text_leading" or "x_text_word_spacing"; null for
// any other action.
const WexoTextValueCommand* textValueCommand(std::string_view action);

// The selected (or edited) text's value; 0 when it has none.
double textValueStart(WexoSkiaEngine& engine, const WexoTextValueCommand& command);

// Previews on the texts the selection (else the edited text) names, takes
// the preview back, and applies, each doing nothing once the engine is gone.
WexoTextValuePreview::Operations textValuePreviewOperations(std::weak_ptr<WexoSkiaEngine> engine,
                                                            const WexoTextValueCommand& command);

}  // namespace brenlow
