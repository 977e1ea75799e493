// The live font preview session.

#include "Brenlow/models/text/WexoFontPreview.h"

#include <utility>

#include "Brenlow/models/text/font_list_entries.h"
#include "Brenlow/models/window-state/WexoEditorEngine.h"
#include "packages/utilities/logging/WexoLogFile.h"
#include "platform/main_queue.h"

namespace brenlow {

namespace {

// Shows font families live on the selected text through a session with one engine. preview stores
// the newest request in `pending_` and either flushes it at once or leaves it to the timer; flush
// sends it and notes it in `previewing_`. commit ends the session keeping a family, cancel ends it
// restoring the text's own fonts. Markers and placeholders are turned into "no family" before they
// reach the engine.
std::optional<std::string> as_family(const std::optional<std::string>& name) {
  if (name && !isFamilyEntry(*name)) return std::nullopt;
  return name;
}

}  // namespace

WexoFontPreview& WexoFontPreview::shared() {
  // Never deleted, so it stays usable while other static objects are destroyed at exit.
  static WexoFontPreview* preview = new WexoFontPreview();
  return *preview;
}

WexoFontPreview::WexoFontPreview(Environment environment) : env_(std::move(environment)) {
  if (!env_.now) {
    env_.now = [] {
      return std::chrono::duration_cast<std::chrono::milliseconds>(
          std::chrono::steady_clock::now().time_since_epoch());
    };
  }
  if (!env_.log) env_.log = [](std::string_view line) { utilities::WexoLogFile::log("FONTPREVIEW", line); };
}

void WexoFontPreview::set_front_engine(std::function<std::shared_ptr<WexoEditorEngine>()> resolver) {
  env_.front_engine = std::move(resolver);
}

void WexoFontPreview::log(std::string_view line) const { env_.log(line); }

std::shared_ptr<WexoEditorEngine> WexoFontPreview::resolve_engine() const {
  if (env_.front_engine) {
    if (std::shared_ptr<WexoEditorEngine> front = env_.front_engine()) return front;
  }
  return hinted.lock();
}

bool WexoFontPreview::armSession(const std::shared_ptr<WexoEditorEngine>& engine) {
  if (session_) return true;
  if (!engine) {
    // Both failures share this flag, so repeated requests log one line until cancel or the closing
    // of the last menu lowers it.
    if (!arm_failure_logged_) {
      arm_failure_logged_ = true;
      log("session NOT armed \u2014 no bridge resolved");
    }
    return false;
  }
  if (!engine->bridge_ready()) {
    if (!arm_failure_logged_) {
      arm_failure_logged_ = true;
      log("session NOT armed \u2014 bridge not ready (page still booting)");
    }
    return false;
  }
  js_ = engine;
  hinted = engine;
  session_ = true;
  previewing_.reset();
  pending_.reset();
  last_flush_.reset();
  // Makes a cancel queued for an earlier session void.
  ++finalize_token_;
  engine->js_font_preview_begin_now();
  return true;
}

void WexoFontPreview::preview(const std::optional<std::string>& requested) {
  const std::optional<std::string> family = as_family(requested);
  if (session_) {
    // The text already shows its own fonts and nothing is waiting.
    if (!family && !pending_ && !previewing_) return;
  } else {
    if (!family) return;
    if (!armSession(resolve_engine())) return;
  }
  // Repeating the waiting family must not restart the timer and delay it.
  if (family && pending_ && *family == *pending_) return;
  pending_ = family;
  debounce_.cancel();
  const std::chrono::milliseconds now = env_.now();
  // With a send at 1000 ms, a request at 1060 goes at once; one at 1030 waits a full spacing,
  // until 1090, unless a newer one replaces it.
  if (!last_flush_ || now - *last_flush_ >= kSendSpacing) {
    flush();
    return;
  }
  debounce_ = platform::Timer::once(kSendSpacing, [this] { flush(); });
}

void WexoFontPreview::flush() {
  debounce_.cancel();
  if (!session_) return;
  // Kept aside because arming clears `pending_`.
  const std::optional<std::string> wanted = pending_;
  std::shared_ptr<WexoEditorEngine> engine = js_.lock();
  if (!engine) {
    log("engine gone mid-session \u2192 re-arming");
    // Must be lowered first, since armSession returns at once while a session is armed.
    session_ = false;
    previewing_.reset();
    if (!armSession(resolve_engine())) return;
    pending_ = wanted;
    engine = js_.lock();
    if (!engine) return;
  }
  if (wanted) {
    // Going to another family and back before the timer fires sends nothing.
    if (previewing_ == wanted) return;
    last_flush_ = env_.now();
    engine->js_font_preview_apply_now(*wanted);
  } else {
    if (!previewing_) return;
    last_flush_ = env_.now();
    engine->js_font_preview_end_now(std::nullopt);
  }
  previewing_ = wanted;
}

bool WexoFontPreview::commit(std::string_view family) {
  // The refusals come before any change, so a false answer leaves the session as it was.
  if (!session_ || !isFamilyEntry(family)) return false;
  std::shared_ptr<WexoEditorEngine> engine = js_.lock();
  if (!engine) return false;
  debounce_.cancel();
  ++finalize_token_;
  session_ = false;
  open_menus_.clear();
  previewing_.reset();
  pending_.reset();
  engine->js_font_preview_end_now(std::string(family));
  return true;
}

void WexoFontPreview::cancel() {
  // The timer, the menus and the log flag are reset even without a session.
  debounce_.cancel();
  ++finalize_token_;
  open_menus_.clear();
  arm_failure_logged_ = false;
  if (!session_) return;
  session_ = false;
  previewing_.reset();
  pending_.reset();
  if (std::shared_ptr<WexoEditorEngine> engine = js_.lock()) engine->js_font_preview_end_now(std::nullopt);
}

void WexoFontPreview::menuWillOpen(const void* menu) {
  open_menus_.insert(menu);
  armSession(resolve_engine());
}

void WexoFontPreview::menuDidClose(const void* menu) {
  open_menus_.erase(menu);
  // A submenu that closes under an open parent must not end the session.
  if (!open_menus_.empty()) return;
  arm_failure_logged_ = false;
  if (!session_) return;
  // A commit, a cancel or a later close raises the token again, and the block posted here then
  // does nothing.
  const std::uint64_t token = ++finalize_token_;
  // Holds `self_` weakly, so a block that outlives the object finds it gone.
  platform::main_queue_post([weak = std::weak_ptr<WexoFontPreview*>(self_), token] {
    std::shared_ptr<WexoFontPreview*> alive = weak.lock();
    if (!alive) return;
    WexoFontPreview& preview = **alive;
    if (preview.session_ && preview.finalize_token_ == token) preview.cancel();
  });
}

}  // namespace brenlow
