#pragma once

// The Match Font dialog's model: recognition of the crop once shown, a
// ranking of the installed faces for the recognised (or edited) text, and a
// re-ranking 0.35 s after the last edit. Every job carries its own token and
// its results are taken only while that token is still the current one.
// Main thread only; the jobs run on background threads and post back.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/observable/WexoObservableObject.h"
#include "Brenlow/models/text/WexoMatchFontMatcher.h"
#include "platform/timer.h"

namespace brenlow {

class WexoMatchFontVM : public WexoObservableObject, public std::enable_shared_from_this<WexoMatchFontVM> {
 public:
  static constexpr std::chrono::milliseconds kRematchDelay{350};

  // What the jobs run; tests give their own.
  struct Services {
    std::function<std::optional<WexoMatchFontMatcher::Recognition>(const WexoMatchFontGray&)> recognize;
    std::function<std::vector<WexoMatchFontCandidate>(const WexoMatchFontShape&, const std::string&,
                                                      const std::vector<WexoMatchFontFace>&,
                                                      const std::shared_ptr<WexoMatchFontToken>&,
                                                      const std::function<void(std::size_t, std::size_t)>&)>
        rank;
    std::function<std::vector<WexoMatchFontFace>()> installed;
    // Runs a job off the main thread.
    std::function<void(std::function<void()>)> background;
    // Hands a result to the main thread.
    std::function<void(std::function<void()>)> post;
  };
  static Services defaultServices();

  static std::shared_ptr<WexoMatchFontVM> make(WexoMatchFontGray crop, Services services = defaultServices());

  WexoPublished<std::string> text{*this, ""};
  WexoPublished<std::string> status{*this, ""};
  WexoPublished<bool> busy{*this, false};
  WexoPublished<double> progress{*this, 0.0};
  WexoPublished<std::vector<WexoMatchFontCandidate>> matches{*this, {}};
  WexoPublished<std::optional<std::string>> selected{*this, std::nullopt};

  const WexoMatchFontGray& cropImage() const { return cropImage_; }
  const std::vector<WexoMatchFontFace>& installed() const { return installed_; }

  void start();
  void runMatch();
  // For every edit of the field after the dialog appeared.
  void textDidChange();
  void cancel();
  std::optional<WexoMatchFontCandidate> selectedCandidate() const;

  // "87 %": the score rounded half away from zero.
  static std::string scoreText(double score);

  WexoMatchFontVM(WexoMatchFontGray crop, Services services);

 private:
  Services services_;
  WexoMatchFontGray crop_;
  WexoMatchFontGray cropImage_;
  std::vector<WexoMatchFontFace> installed_;
  std::optional<WexoMatchFontShape> target_;
  std::shared_ptr<WexoMatchFontToken> token_;
  platform::Timer rematch_;
  std::optional<std::string> lastMatchedText_;
  bool started_ = false;
};

}  // namespace brenlow
