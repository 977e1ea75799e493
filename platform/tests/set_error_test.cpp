/*
 * Checks that set_error writes its sentence through the pointer and returns that pointer, null
 * included, and that refuse takes the same arguments but answers false.
 */
#include "platform/set_error.h"

#include <gtest/gtest.h>

#include <string>

TEST(SetError, replaces_the_sentence_and_hands_the_pointer_back) {
  std::string error = "an earlier failure";
  EXPECT_EQ(platform::set_error(&error, "The file could not be read."), &error);
  EXPECT_EQ(error, "The file could not be read.");
}

TEST(SetError, a_null_pointer_is_ignored) { EXPECT_EQ(platform::set_error(nullptr, "unseen"), nullptr); }

TEST(SetError, the_sentence_itself_and_parts_of_it_are_kept_intact) {
  std::string error = "The file could not be read.";
  platform::set_error(&error, error);
  EXPECT_EQ(error, "The file could not be read.");
  // The view points into the very string being overwritten, so its text has to survive the
  // replacement; four characters from index 4 are "file".
  platform::set_error(&error, std::string_view(error).substr(4, 4));
  EXPECT_EQ(error, "file");
}

TEST(SetError, refuse_sets_the_sentence_and_answers_false) {
  std::string error;
  EXPECT_FALSE(platform::refuse(&error, "The layer is locked."));
  EXPECT_EQ(error, "The layer is locked.");
  EXPECT_FALSE(platform::refuse(nullptr, "unseen"));
}
