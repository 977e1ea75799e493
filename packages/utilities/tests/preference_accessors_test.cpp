/*
 * Tests the typed accessors over the shared user defaults: three switches, the appearance and the
 * language. The tests write raw values under the stored keys and read them through the accessors,
 * or store through the setters and look at the raw keys. The point is what happens with absent,
 * mistyped or unknown values.
 */
#include <gtest/gtest.h>

#include "packages/utilities/settings/preference_accessors.h"
#include "platform/user_defaults.h"

namespace utilities {

namespace {

// The accessors read the process's store, which the test main points at a
// private folder.
class PreferenceAccessors : public ::testing::Test {
 protected:
  // The store outlives a test, so the keys are removed after each one. Without this the checks on
  // values that were never set would depend on the order of the tests.
  void TearDown() override {
    for (const char* key : {"WexoMCPExternalControl", "WexoSendDiagnosticLogs", "WexoPrefTabbedDocuments",
                            "WexoPrefAppearance", "AppleLanguages"})
      defaults().remove(key);
  }
  static platform::UserDefaults& defaults() { return platform::UserDefaults::shared(); }
};

TEST_F(PreferenceAccessors, switches_read_their_defaults_when_never_set) {
  // Outside control is off until the user turns it on.
  EXPECT_FALSE(mcpExternalControlEnabled());
  EXPECT_TRUE(sendDiagnosticLogsEnabled());
  EXPECT_TRUE(tabbedDocumentsPreferred());
  defaults().set("WexoMCPExternalControl", true);
  EXPECT_TRUE(mcpExternalControlEnabled());
  defaults().set("WexoMCPExternalControl", false);
  // The same kind of value meets two rules: this switch reads the text as off, while the tabs
  // switch ignores a text and keeps its default of on.
  defaults().set("WexoSendDiagnosticLogs", "nope");
  defaults().set("WexoPrefTabbedDocuments", "no");
  EXPECT_FALSE(mcpExternalControlEnabled());
  EXPECT_FALSE(sendDiagnosticLogsEnabled());
  // A text is not a boolean: the tabs switch reads on.
  EXPECT_TRUE(tabbedDocumentsPreferred());
  // A real boolean does turn the tabs off, so the result above came from the type of the value.
  defaults().set("WexoPrefTabbedDocuments", false);
  EXPECT_FALSE(tabbedDocumentsPreferred());
}

TEST_F(PreferenceAccessors, appearance_reads_exact_texts_and_system_removes_the_key) {
  EXPECT_EQ(appAppearance(), WexoAppAppearance::system);
  store_app_appearance(WexoAppAppearance::dark);
  EXPECT_EQ(defaults().get_string("WexoPrefAppearance", ""), "dark");
  EXPECT_EQ(appAppearance(), WexoAppAppearance::dark);
  // Matching is case-sensitive, so the capital letter makes this an unknown value, which reads as
  // system.
  defaults().set("WexoPrefAppearance", "Dark");
  EXPECT_EQ(appAppearance(), WexoAppAppearance::system);
  store_app_appearance(WexoAppAppearance::light);
  EXPECT_EQ(appAppearance(), WexoAppAppearance::light);
  store_app_appearance(WexoAppAppearance::system);
  // Following the system is stored as the absence of the key, not as a text of its own.
  EXPECT_FALSE(defaults().contains("WexoPrefAppearance"));
}

TEST_F(PreferenceAccessors, language_matches_whole_codes_then_pieces) {
  // Region parts are passed over: en-GB is English and zh-Hans-CN simplified Chinese. The empty
  // piece in ja--JP does no harm. zh-Hant stays unmatched, so zh alone is not taken for simplified
  // Chinese.
  struct Case {
    const char* code;
    WexoAppLanguage language;
  } cases[] = {
      {"zh-Hans-CN", WexoAppLanguage::chineseSimplified}, {"en-GB", WexoAppLanguage::english},
      {"pt-BR", WexoAppLanguage::system},                 {"de", WexoAppLanguage::german},
      {"ja--JP", WexoAppLanguage::japanese},              {"zh-Hant", WexoAppLanguage::system},
  };
  for (const Case& c : cases) {
    // The second entry is "en" in each case, yet pt-BR gives system. Only the first language of
    // the list counts.
    defaults().set("AppleLanguages", std::vector<std::string>{c.code, "en"});
    EXPECT_EQ(appLanguage(), c.language) << c.code;
  }
  defaults().set("AppleLanguages", std::vector<std::string>{});
  EXPECT_EQ(appLanguage(), WexoAppLanguage::system);
  setAppLanguage(WexoAppLanguage::italian);
  // Setting a language replaces the whole list with its one code, and choosing system removes the
  // key.
  EXPECT_EQ(defaults().get_string_list("AppleLanguages"), std::vector<std::string>{"it"});
  setAppLanguage(WexoAppLanguage::system);
  EXPECT_FALSE(defaults().contains("AppleLanguages"));
}

}  // namespace

}  // namespace utilities
