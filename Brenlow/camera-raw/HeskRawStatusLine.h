#pragma once

// The develop view's status sentence over the preview, which the view, its
// develop link, its keys and its tools set; a transient one clears itself
// unless a newer transient or held sentence came first. Main thread.

#include <cstdint>
#include <string>
#include <utility>

namespace brenlow {

class HeskRawStatusLine {
 public:
  const std::string& text() const { return text_; }
  // A pending transient clear still comes.
  void set(std::string text) { text_ = std::move(text); }
  // The sentence stays: a pending transient clear no longer comes.
  void hold(std::string text) {
    text_ = std::move(text);
    ++token_;
  }
  // The token clearTransient takes once the sentence's time is up.
  std::uint64_t showTransient(std::string text) {
    text_ = std::move(text);
    return ++token_;
  }
  // False (nothing cleared) when another sentence overtook the transient one.
  bool clearTransient(std::uint64_t token) {
    if (token != token_) return false;
    text_.clear();
    return true;
  }

 private:
  std::string text_;
  std::uint64_t token_ = 0;
};

}  // namespace brenlow
