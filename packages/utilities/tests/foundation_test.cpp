/*
 * Tests the small helpers the rest of the program builds on: errors that carry a sentence,
 * application and machine facts with fallbacks, file naming and removal, JSON encoding, and
 * running work on the main thread. The tests are independent of each other. Within the file tests
 * the order counts, because the files made by one step are the starting state of the next.
 */
#include <gtest/gtest.h>

#include <thread>

#include "packages/utilities/foundation/QiroFSUtility.h"
#include "packages/utilities/foundation/QiroGenericError.h"
#include "packages/utilities/foundation/QiroJotForm.h"
#include "packages/utilities/foundation/QiroJsonable.h"
#include "packages/utilities/foundation/QiroMacAppInfo.h"
#include "packages/utilities/foundation/QiroQueueUtil.h"
#include "packages/utilities/foundation/machine_description.h"
#include "platform/main_queue.h"
#include "testing/temp_dir.h"

namespace utilities {

namespace {

namespace fs = std::filesystem;

TEST(QiroGenericError, describes_itself_by_its_sentence) {
  auto plain = QiroGenericError::errorWithMessage("Quick Save needs a raster document.");
  auto coded = QiroGenericError::errorWithMessageAndCode("PDF converter page load timed out", 42);
  auto system = QiroGenericError::errorWithNSError(std::make_error_code(std::errc::no_space_on_device));
  EXPECT_EQ(plain.description(), "Quick Save needs a raster document.");
  EXPECT_EQ(coded.description(), "PDF converter page load timed out");
  EXPECT_EQ(system.description(), std::make_error_code(std::errc::no_space_on_device).message());
  EXPECT_EQ(errorDomain(coded), "Vosk.QiroGenericError");
  // A wrapped system error keeps the number of its std::error_code, and its description is that
  // code's own message.
  EXPECT_EQ(errorCode(system), ENOSPC);
  EXPECT_EQ(plain.debug_text(), "errorWithMessage(\"Quick Save needs a raster document.\")");
  std::string err;
  // fail hands the sentence to the caller's string and returns false, so a function can report an
  // error and leave in one statement.
  EXPECT_FALSE(plain.fail(&err));
  EXPECT_EQ(err, "Quick Save needs a raster document.");
}

TEST(QiroMacAppInfo, values_fall_back_when_the_table_lacks_them) {
  // Without any table each getter answers with its placeholder instead of an empty text.
  QiroMacAppInfo bare(std::nullopt);
  EXPECT_EQ(bare.appName(), "(unknown app name)");
  EXPECT_EQ(bare.appVersion(), "(unknown app version)");
  EXPECT_EQ(bare.buildNumber(), "(unknown build number)");
  EXPECT_EQ(bare.minimumOSVersion(), "(unknown minimum OSVersion)");
  EXPECT_EQ(bare.copyright(), "(unknown copyright notice)");
  EXPECT_EQ(bare.bundleIdentifier(), "(unknown bundle identifier)");
  EXPECT_EQ(bare.developerName(), "Developer Name");
  QiroMacAppInfo named(QiroMacAppInfo::Dictionary{{"CFBundleName", "Korvi"}});
  EXPECT_EQ(named.appName(), "Korvi");
  EXPECT_EQ(QiroMacAppInfo::shared().appName(), "Korvi");
  EXPECT_EQ(QiroMacAppInfo::shared().osVersion().rfind("Linux: ", 0), 0u);
  EXPECT_FALSE(machineIdentifier().empty());
  EXPECT_FALSE(computer_name().empty());
  // The build carries no form address.
  EXPECT_FALSE(QiroJotForm::formURL());
}

TEST(QiroFSUtility, free_names_count_up_beside_the_file) {
  korvi::testing::TempDir dir;
  fs::path file = dir / "photo.png";
  // Nothing exists yet, so the wanted name is itself free and comes back unchanged.
  EXPECT_EQ(QiroFSUtility::freeName(file), file);
  platform::write_file_atomically(file, "x");
  platform::write_file_atomically(dir / "photo_1.png", "x");
  // photo.png and photo_1.png are taken, so the count reaches 2. The number goes before the
  // extension.
  EXPECT_EQ(QiroFSUtility::freeName(file), dir / "photo_2.png");
  std::string err;
  EXPECT_FALSE(QiroFSUtility::copyToFreeName(std::nullopt, &err));
  EXPECT_EQ(err, "missing url");
  // The copy follows the same naming and returns the path it made, which the rename below then
  // uses.
  EXPECT_EQ(QiroFSUtility::copyToFreeName(file), dir / "photo_2.png");
  EXPECT_TRUE(QiroFSUtility::rename(dir / "photo_2.png", "copy.png"));
  EXPECT_TRUE(fs::exists(dir / "copy.png"));
  // The new name must be a plain name in the same folder; one that leads out of it is refused.
  EXPECT_FALSE(QiroFSUtility::rename(dir / "copy.png", "../escape.png", &err));
  EXPECT_TRUE(QiroFSUtility::removeIfPresent(dir / "copy.png"));
  // The file is already gone, and removing it again still counts as success.
  EXPECT_TRUE(QiroFSUtility::removeIfPresent(dir / "copy.png"));
  EXPECT_FALSE(fs::exists(dir / "copy.png"));
}

// Passes itself to its base as the template argument, so that the base can call this type's
// encoding without virtual methods.
struct Preset : QiroJsonable<Preset> {
  std::string name;
  int size = 0;
  // The JSON keys are the member names, so renaming a member changes the stored format.
  NLOHMANN_DEFINE_TYPE_INTRUSIVE(Preset, name, size)
};

// Its toJSONData hides the base's one, which shows whether the base's other operations go through
// the type's own encoder.
struct Listing : QiroJsonable<Listing> {
  // A type that writes itself as an array is no dictionary.
  bool toJSONData(std::string* out, std::string* = nullptr) const {
    *out = "[1,2]";
    return true;
  }
};

TEST(QiroJsonable, operations_go_through_the_types_own_encoding) {
  korvi::testing::TempDir dir;
  Preset p;
  p.name = "Soft Round";
  p.size = 40;
  EXPECT_EQ(p.toJSONString(), R"({"name":"Soft Round","size":40})");
  ASSERT_TRUE(p.saveJSONData(dir / "p.json"));
  Preset back;
  ASSERT_TRUE(loadJSON(std::optional<fs::path>(dir / "p.json"), &back));
  EXPECT_EQ(back.size, 40);
  EXPECT_EQ(clone(p)->name, "Soft Round");
  std::string err;
  EXPECT_FALSE(p.saveJSONData(std::nullopt, &err));
  EXPECT_FALSE(loadJSON(std::optional<fs::path>(dir / "missing.json"), &back, &err));
  // A file that does not exist is reported with the same sentence as a missing address, not as a
  // parse failure.
  EXPECT_EQ(err, qirojsonable_error_sentence(qirojsonable_error::url_missing));
  nlohmann::json dict;
  EXPECT_TRUE(p.toJSONDictionary(&dict));
  Listing l;
  EXPECT_EQ(l.toJSONString(), "[1,2]");
  // The type's own output parses, but as an array, so no dictionary can be made and the call
  // reports a serialization error.
  EXPECT_FALSE(l.toJSONDictionary(&dict, &err));
  EXPECT_EQ(err, qirojsonable_error_sentence(qirojsonable_error::json_serialize));
}

TEST(QiroQueueUtil, work_on_the_main_thread_runs_before_the_call_returns) {
  // runOnMain tells the main thread from others, so the test's thread has to be marked as the main
  // one first.
  platform::mark_main_thread();
  bool ran = false;
  QiroQueueUtil::runOnMain([&] { ran = true; });
  EXPECT_TRUE(ran);
  bool later = false;
  // After the join the other thread has finished, so the flag still being false shows that the
  // work was queued and not run there.
  std::thread([&] { QiroQueueUtil::runOnMain([&] { later = true; }); }).join();
  EXPECT_FALSE(later);
  platform::drain_main_queue();
  EXPECT_TRUE(later);
}

}  // namespace

}  // namespace utilities
