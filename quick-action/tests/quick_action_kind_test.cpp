/*
 * Pins the fixed vocabulary of the quick action: the raw strings of the kinds, how a kind option
 * is parsed, which display name is shown, and how request errors become text and exit statuses.
 * The checks need no files and keep no state, so they can run in any order.
 */
#include "quick-action/foundation/quick_action_kind.h"

#include <gtest/gtest.h>

#include "quick-action/foundation/quick_action_error.h"

namespace quickaction {
namespace {

// Goes through the table both ways, so two kinds sharing a raw string would fail. The count makes
// adding or removing a kind a deliberate change here too.
TEST(QuickActionKind, every_raw_value_names_its_own_kind) {
  for (const KindRow& row : all_kinds()) {
    EXPECT_EQ(kind_from_raw(row.raw_value), row.kind) << row.raw_value;
    EXPECT_STREQ(raw_value(row.kind), row.raw_value);
  }
  EXPECT_EQ(all_kinds().size(), 7u);
}

TEST(QuickActionKind, kind_option_is_trimmed_but_never_case_folded) {
  struct Case {
    // Optional, to keep an absent option apart from an empty one; both must give no kind.
    std::optional<std::string> option;
    std::optional<KorviQuickActionKind> kind;
  };
  const Case cases[] = {
      {"  srgb-jpg\n", KorviQuickActionKind::sRGBJPEG},
      {"jpg", KorviQuickActionKind::jpeg},
      {"\tinvert ", KorviQuickActionKind::invert},
      {"grayscale", KorviQuickActionKind::grayscale},
      {"convert-color-profile", KorviQuickActionKind::convertColorProfile},
      {"Srgb-jpg", std::nullopt},
      {"srgb_jpg", std::nullopt},
      {"JPG", std::nullopt},
      {"", std::nullopt},
      {"42", std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(kind_from_option(c.option), c.kind) << c.option.value_or("<absent>");
}

TEST(QuickActionKind, display_name_is_the_name_option_unless_it_is_empty) {
  // A given name is used as it stands, trailing space included, unlike the kind option, which is
  // trimmed.
  EXPECT_EQ(display_name(KorviQuickActionKind::invert, std::string("My Action ")), "My Action ");
  EXPECT_EQ(display_name(KorviQuickActionKind::jpeg, std::string("My Action ")), "My Action ");
  EXPECT_EQ(display_name(KorviQuickActionKind::invert, std::string()), "Invert Color");
  EXPECT_EQ(display_name(KorviQuickActionKind::sRGBJPEG, std::nullopt), "Convert to sRGB .JPG");
}

TEST(QuickActionError, combined_errors_give_one_line_each_without_a_trailing_newline) {
  const RequestError e = combined({{"a.png", "could not invert the image."}, {"", "save cancelled."}});
  EXPECT_EQ(e.code, kFilesFailed);
  EXPECT_EQ(e.domain, kQuickActionErrorDomain);
  // An empty file name still yields its colon, so the second line starts with ": ".
  EXPECT_EQ(e.description, "a.png: could not invert the image.\n: save cancelled.");
}

TEST(QuickActionError, request_errors_map_to_distinct_exit_statuses) {
  EXPECT_EQ(exit_status(combined({{"a", "b."}})), 1);
  EXPECT_EQ(exit_status(no_kind_error()), 2);
  EXPECT_EQ(exit_status(no_image_error()), 3);
  EXPECT_EQ(exit_status(user_cancelled_error()), 4);
  EXPECT_EQ(no_image_error().description, "No image was selected.");
  // Cancelling has a status of its own but no text, as the user already knows about it.
  EXPECT_TRUE(user_cancelled_error().description.empty());
}

}  // namespace
}  // namespace quickaction
