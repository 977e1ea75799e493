/*
 * Checks how characters are classed for word movement and where the caret stops in both
 * directions. The stop tables are compared with whole walks made by a helper that feeds each stop
 * back in as the next start, so every returned offset must itself be a valid starting point.
 */
#include "vector-engine/text/word_stops.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace svgscene {
namespace {

TEST(WordStops, characters_fall_into_word_space_and_other) {
  struct Case {
    const char* text;
    int expected;
  } cases[] = {
      {"a", 0}, {"7", 0}, {"_", 0}, {"\xC3\xA9", 0}, {"\xD0\x96", 0}, {"\xE4\xB8\xAD", 0}, {"\xCC\x81", 0},
      {" ", 1}, {"\t", 1}, {"\n", 1}, {"\v", 1}, {"\xC2\xA0", 1}, {"\xE3\x80\x80", 1}, {"", 1},
      {".", 2}, {"-", 2}, {"\xE2\x80\x94", 2}, {"\xC2\xAB", 2}, {"\xE2\x82\xAC", 2}, {"\x01", 2},
      {"\xFF", 0},
  };
  // The empty string asks about the position at the end of a text, which counts as space; the
  // undecodable byte 0xFF counts as part of a word.
  for (const Case& c : cases) EXPECT_EQ(char_class_at(c.text, 0), c.expected) << c.text;
}

// Stops walked from one end of a text to the other, as byte offsets.
std::vector<std::size_t> stops(const std::string& text, bool forward) {
  std::vector<std::size_t> out;
  std::size_t at = forward ? 0 : text.size();
  for (int guard = 0; guard < 100; ++guard) {
    const std::size_t next = forward ? next_word_stop(text, at) : previous_word_stop(text, at);
    // A stop equal to its start means the end of the text is reached. The guard ends a walk that
    // would otherwise swing between offsets forever.
    if (next == at) break;
    out.push_back(next);
    at = next;
  }
  return out;
}

TEST(WordStops, words_and_punctuation_runs_are_separate_stops) {
  // Both directions stop at the start of a run, plus the far end of the text: "wait...   now"
  // stops at 4 (dots) and 10 (word), never at 7, where the spaces begin.
  struct Case {
    std::string text;
    std::vector<std::size_t> left;
    std::vector<std::size_t> right;
  } cases[] = {
      {"abc def", {4, 0}, {4, 7}},
      {"a, b", {3, 1, 0}, {1, 3, 4}},
      {"wait...   now", {10, 4, 0}, {4, 10, 13}},
      {"   ", {0}, {3}},
      // ICU keeps a contraction and a decimal number whole.
      {"don't stop", {6, 0}, {6, 10}},
      {"pi 3.14", {3, 0}, {3, 7}},
      // Non-ASCII letters are letters, non-ASCII punctuation is punctuation.
      {"caf\xC3\xA9 \xE2\x80\x94 na\xC3\xAFve", {10, 6, 0}, {6, 10, 16}},
      {"\xD0\xBC\xD0\xB8\xD1\x80, \xD0\xB4\xD0\xB0", {8, 6, 0}, {6, 8, 12}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(stops(c.text, false), c.left) << c.text;
    EXPECT_EQ(stops(c.text, true), c.right) << c.text;
  }
  EXPECT_EQ(previous_word_stop("hello", 3), 0u);
  EXPECT_EQ(next_word_stop("hello world", 2), 6u);
  // A start beyond the text is brought back to its size, here 2.
  EXPECT_EQ(next_word_stop("ab", 9), 2u);
}

}  // namespace
}  // namespace svgscene
