/*
 * Carries the stored Text Pencil settings to the canvas, and the canvas's strokes and Eyedropper
 * picks to the vector engine. Choosing the tool on the canvas pushes the settings through the same
 * function that other callers use. The callbacks hold the window weakly, and those that reach the
 * engine act only in a window with a vector document and no raster one. Preferences are read again
 * at each use, so no copy here can go stale.
 */
#include "Brenlow/doc-manager/WexoTextPencilRoad.h"

#include <optional>
#include <string>
#include <string_view>

#include "Brenlow/doc-manager/WexoWindowSession.h"
#include "Brenlow/doc-manager/WexoWindowVector.h"
#include "Brenlow/doc-manager/WexoWindowTools.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/engine/text_pencil_commit.h"
#include "Brenlow/models/tool-options/WexoTextPencilPrefs.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/canvas_drawing_host.h"
#include "packages/utilities/logging/QiroLogger.h"
#include "platform/user_defaults.h"
#include "platform/utf8.h"

namespace brenlow {

namespace {

// The first `count` characters (code points) of a UTF-8 text.
std::string first_characters(std::string_view text, std::size_t count) {
  // `end` moves past one whole code point at a time, so the cut never splits a character: one
  // character of "éa" gives the two bytes of "é". A shorter text comes back whole.
  std::size_t end = 0;
  char32_t ignored = 0;
  for (std::size_t n = 0; n < count && platform::next_code_point(text, &end, &ignored); ++n) {
  }
  return std::string(text.substr(0, end));
}

}  // namespace

void push_text_pencil_options(WexoWindowSession& window, bool reset_cursor, const platform::UserDefaults* defaults) {
  const std::optional<skiabridge::ToolRoles> roles = window.canvas_roles();
  // Without a canvas the fill is not synced either.
  if (!roles) return;
  WexoTextPencilPrefs::load(defaults ? *defaults : platform::UserDefaults::shared())
      .push_to(*roles->drawing.textPencilSettings(), reset_cursor);
  window.tools().sync_text_pencil_fill();
}

void install_text_pencil_callbacks(const std::weak_ptr<WexoWindowSession>& weak,
                                   skiabridge::CanvasDrawingSinks& canvas) {
  canvas.onTextPencilChosen = [weak] {
    // False keeps the place in the text, so choosing the tool again does not start the text over.
    if (auto self = weak.lock()) push_text_pencil_options(*self, false);
  };
  // The vector Eyedropper's presses. Its stored choices reach the engine at
  // each pick, however the tool was chosen.
  canvas.onNativeEyedropper = [weak](const std::string& nid) {
    auto self = weak.lock();
    if (!self || self->has_raster_document() || !self->has_vector_document()) return;
    const platform::UserDefaults& d = platform::UserDefaults::shared();
    // The options must be set before `eyedropperApply`, or they would come too late for this pick.
    // A key that was never stored counts as true, so by default a pick takes all four.
    self->vector().native_engine().js_set_eyedropper_options_a(
        d.get_bool("WexoEyedropperPicksFill", true), d.get_bool("WexoEyedropperPicksStroke", true),
        d.get_bool("WexoEyedropperPicksStrokeWeight", true), d.get_bool("WexoEyedropperPicksOpacity", true));
    self->vector().native_engine().eyedropperApply(nid);
  };
  canvas.onNativeEyedropperBackground = [weak] {
    auto self = weak.lock();
    if (self && !self->has_raster_document() && self->has_vector_document()) {
      self->vector().native_engine().eyedropperApplyBackground();
    }
  };
  canvas.onNativeTextPencilStroke = [weak](const skiabridge::TextPencilCommit& stroke) {
    auto self = weak.lock();
    if (!self || self->has_raster_document() || !self->has_vector_document()) return;
    WexoSkiaEngine& engine = self->vector().native_engine();
    // A stroke the master refused is worth a line; one that had no master
    // to go to is not.
    if (text_pencil_commit(engine, stroke) || !engine.native_model->hasMaster()) return;
    // Path data and text can be long, so the line quotes at most 40 and 24 characters of them.
    utilities::QiroLogger::shared().warning("gpuTextPencilStroke: nothing committed (d=" +
                                            first_characters(stroke.pathData, 40) +
                                            ", run=" + first_characters(stroke.text, 24) + ")");
  };
}

}  // namespace brenlow
