#pragma once

// The sentences every decoder gives for a damaged or a truncated file, so
// that all formats say it the same way.

#include <string>
#include <string_view>

namespace photodoc {

// "The PNG file is cut short."
inline std::string cut_short_sentence(std::string_view format) {
  return "The " + std::string(format) + " file is cut short.";
}

// "The PNG file is damaged: <why>." — `why` is a clause without its full
// stop (one is dropped); without it, "The PNG file is damaged."
inline std::string damaged_sentence(std::string_view format, std::string_view why) {
  while (!why.empty() && (why.back() == '.' || why.back() == ' ' || why.back() == '\n')) why.remove_suffix(1);
  std::string text = "The " + std::string(format) + " file is damaged";
  if (!why.empty()) text += ": " + std::string(why);
  return text + ".";
}

}  // namespace photodoc
