/*
 * Checks whether the paragraph engine is available, installs it if so, and logs the outcome.
 */
#include "SkiaBridge/paragraph_engine_warmup.h"

#include "platform/log.h"
#include "vector-engine/text/paragraph_engine.h"

namespace skiabridge {

const std::string& wexo_paragraph_engine_warmup() {
  // The initialiser of a function-local static runs once even when calls race, so install and log
  // are not repeated, and the returned reference outlives the call.
  static const std::string report = [] {
    std::string line;
    if (!svgscene::paragraph_engine_available()) {
      line =
          "[Wexo-1314] skparagraph unavailable (no font collection / SkUnicode) \u2014 the Skia Paragraph tool's "
          "boxes will fall back to the standard area layout.";
    } else {
      svgscene::install_paragraph_engine();
      line =
          "[Wexo-1314] Area-text Paragraph engine (skparagraph) available; used only by boxes carrying "
          "data-wexo-para-engine=\"skia\".";
    }
    platform::log(platform::LogLevel::Info, "Canvas", line);
    return line;
  }();
  return report;
}

}  // namespace skiabridge
