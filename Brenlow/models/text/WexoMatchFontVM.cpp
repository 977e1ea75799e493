/*
 * Takes a picture crop through two background jobs: start() recognises its text, then runMatch()
 * ranks the installed faces against the recognised shape and that text. Jobs work on copies and
 * hand results to the main thread through the post service, where a closure locks a weak pointer
 * and compares its token with token_ before touching state. Replacing or resetting token_ is
 * therefore what makes older results void. runMatch() also serves later edits, through the timer
 * that textDidChange() arms.
 */
#include "Brenlow/models/text/WexoMatchFontVM.h"

#include <algorithm>
#include <cmath>

#include "platform/main_queue.h"
#include "platform/thread_group.h"

namespace brenlow {
namespace {

// Blank text gives an empty string. For "  Ab " the first kept index is 2 and the last is 3, so
// the length is 3 - 2 + 1 = 2.
std::string trimmedText(const std::string& text) {
  const char* space = " \t\n\r\f\v";
  const std::size_t first = text.find_first_not_of(space);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(space) - first + 1);
}

}  // namespace

WexoMatchFontVM::Services WexoMatchFontVM::defaultServices() {
  Services s;
  s.recognize = [](const WexoMatchFontGray& crop) { return WexoMatchFontMatcher::recognize(crop); };
  s.rank = [](const WexoMatchFontShape& sample, const std::string& text, const std::vector<WexoMatchFontFace>& fonts,
              const std::shared_ptr<WexoMatchFontToken>& token,
              const std::function<void(std::size_t, std::size_t)>& progress) {
    return WexoMatchFontMatcher::rank(sample, text, fonts, token, progress);
  };
  s.installed = [] { return WexoMatchFontMatcher::installedFaces(); };
  s.background = [](std::function<void()> job) { platform::ThreadGroup::process().start(std::move(job)); };
  s.post = [](std::function<void()> task) { platform::main_queue_post(std::move(task)); };
  return s;
}

// The jobs rely on weak_from_this(), which works only when a shared_ptr owns the object. Without
// one the weak pointer is empty and every result is dropped.
std::shared_ptr<WexoMatchFontVM> WexoMatchFontVM::make(WexoMatchFontGray crop, Services services) {
  return std::make_shared<WexoMatchFontVM>(std::move(crop), std::move(services));
}

WexoMatchFontVM::WexoMatchFontVM(WexoMatchFontGray crop, Services services)
    : services_(std::move(services)), crop_(std::move(crop)) {
  // Reads crop_, since the crop parameter has been moved from by now. The smaller copy serves
  // cropImage() only; recognition gets the full crop_.
  cropImage_ = WexoMatchFontMatcher::downscaled(crop_, WexoMatchFontMatcher::kPreviewMaxSide);
  // Taken once, on the constructing thread; every later ranking works from this list.
  if (services_.installed) installed_ = services_.installed();
}

// started_ is never lowered, so a second call does nothing, even after cancel().
void WexoMatchFontVM::start() {
  if (started_) return;
  started_ = true;
  busy.set(true);
  progress.set(0.0);
  status.set("Looking for text in the selection\u2026");
  auto token = std::make_shared<WexoMatchFontToken>();
  token_ = token;
  std::weak_ptr<WexoMatchFontVM> weak = weak_from_this();
  // Copied into the job so that it never reads the model from a background thread.
  auto recognize = services_.recognize;
  auto post = services_.post;
  services_.background([weak, token, recognize, post, crop = crop_] {
    std::optional<WexoMatchFontMatcher::Recognition> found = recognize ? recognize(crop) : std::nullopt;
    if (token->cancelled()) return;
    post([weak, token, found = std::move(found)] {
      auto self = weak.lock();
      // The check in the job can pass just before a cancel on the main thread, so the token is
      // compared again here.
      if (!self || self->token_ != token) return;
      if (!found) {
        self->busy.set(false);
        self->progress.set(0.0);
        self->status.set("No text was found in the selection.");
        return;
      }
      // The target must be set before runMatch(), which returns at once without one. If setting
      // the text makes an observer call textDidChange(), runMatch() cancels the timer that this
      // arms.
      self->target_ = found->shape;
      self->text.set(found->text);
      self->runMatch();
    });
  });
}

void WexoMatchFontVM::runMatch() {
  if (!target_) return;
  rematch_.cancel();
  if (token_) token_->cancel();
  // Keeps the text untrimmed, as textDidChange() compares it with the raw field. An added trailing
  // space thus still counts as an edit.
  lastMatchedText_ = text.get();
  const std::string working = trimmedText(text.get());
  if (working.empty()) {
    // With no current token, results already posted by an earlier ranking fail their comparison
    // and cannot refill the cleared list.
    token_.reset();
    matches.set(std::vector<WexoMatchFontCandidate>{});
    selected.set(std::nullopt);
    busy.set(false);
    progress.set(0.0);
    status.set("Type the text that appears in the image.");
    return;
  }
  auto token = std::make_shared<WexoMatchFontToken>();
  token_ = token;
  busy.set(true);
  progress.set(0.0);
  status.set("Comparing the fonts installed on this computer\u2026");
  std::weak_ptr<WexoMatchFontVM> weak = weak_from_this();
  auto rank = services_.rank;
  auto post = services_.post;
  services_.background([weak, token, rank, post, sample = *target_, working, fonts = installed_] {
    auto report = [weak, token, post](std::size_t done, std::size_t total) {
      post([weak, token, done, total] {
        auto self = weak.lock();
        if (!self || self->token_ != token) return;
        // 3 of 4 gives 0.75; a count past the total is held at 1.0, and a zero total gives 0.0
        // instead of a division by zero.
        self->progress.set(total == 0 ? 0.0 : std::min(static_cast<double>(done) / static_cast<double>(total), 1.0));
      });
    };
    std::vector<WexoMatchFontCandidate> found = rank ? rank(sample, working, fonts, token, report)
                                                     : std::vector<WexoMatchFontCandidate>{};
    if (token->cancelled()) return;
    post([weak, token, found = std::move(found)] {
      auto self = weak.lock();
      if (!self || self->token_ != token) return;
      self->busy.set(false);
      self->progress.set(1.0);
      // Set before the matches, so an observer of the new list already finds its best entry
      // selected.
      self->selected.set(found.empty() ? std::nullopt : std::optional<std::string>(found.front().psName));
      self->status.set(found.empty() ? "No installed font can draw this text." : "Closest matches, best first.");
      self->matches.set(found);
    });
  });
}

// Edits before recognition has given a target are ignored, and so is a notice for the text last
// matched, such as the one start() puts in the field.
void WexoMatchFontVM::textDidChange() {
  if (!target_) return;
  if (lastMatchedText_ && *lastMatchedText_ == text.get()) return;
  std::weak_ptr<WexoMatchFontVM> weak = weak_from_this();
  rematch_ = platform::Timer::once(kRematchDelay, [weak] {
    if (auto self = weak.lock()) self->runMatch();
  });
}

// Cancelling the token lets a running job stop early; resetting it rejects results already posted.
// The target stays, so a later edit can still start a ranking.
void WexoMatchFontVM::cancel() {
  rematch_.cancel();
  if (token_) token_->cancel();
  token_.reset();
}

// Returns a copy of the first match with the selected name, or none when the selection is not in
// the current list.
std::optional<WexoMatchFontCandidate> WexoMatchFontVM::selectedCandidate() const {
  if (!selected.get()) return std::nullopt;
  for (const WexoMatchFontCandidate& candidate : matches.get()) {
    if (candidate.psName == *selected.get()) return candidate;
  }
  return std::nullopt;
}

// The integer conversion keeps decimals out of the text: 86.5 gives "87 %" and 86.4 gives "86 %".
std::string WexoMatchFontVM::scoreText(double score) {
  return std::to_string(static_cast<long long>(std::round(score))) + " %";
}

}  // namespace brenlow
