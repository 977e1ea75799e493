#pragma once

// A comma-decimal C locale for the length of a test: number texts written
// into files must not notice it.

#include <gtest/gtest.h>

#include <clocale>

namespace svgscene::testing {

class CommaLocale {
 public:
  CommaLocale() : set_(std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr) {
    EXPECT_TRUE(set_) << "the de_DE.UTF-8 locale is missing";
  }
  ~CommaLocale() { std::setlocale(LC_ALL, "C"); }
  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;
  bool active() const { return set_; }

 private:
  bool set_;
};

}  // namespace svgscene::testing
