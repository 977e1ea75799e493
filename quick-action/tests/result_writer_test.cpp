/*
 * Checks how ResultWriter puts finished bytes on disk, both over the source and as a new file
 * beside it. The main concern is failure: a write that stops part way must leave the original
 * whole and no temporary file behind. Failures are provoked for real, through a low file-size
 * limit or a locked folder, and the callback given to the writer stands in for the save dialog.
 */
#include "quick-action/engine/result_writer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <fstream>

#include "quick-action/tests/test_images.h"
#include "testing/temp_dir.h"

namespace quickaction {
namespace {

using testing::file_bytes;
using testing::write_bytes;

const std::vector<std::uint8_t> kOriginal(300, 'o');
// Well above the 4096-byte limit used below, so the write is sure to fail after it has begun.
const std::vector<std::uint8_t> kConverted(200000, 'c');

// Counts what is in the folder, so a temporary file left behind shows up whatever its name.
std::size_t entries_in(const std::filesystem::path& dir) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
  return n;
}

// Holds the file-size limit low so that writes fail part way, as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    // Going over the limit raises SIGXFSZ, which by default ends the process. Once it is ignored,
    // write fails with an error the writer can report.
    old_handler_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    // Only the soft limit is lowered. The hard one stays, so the destructor can raise the limit
    // again without privileges.
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit saved_{};
  sighandler_t old_handler_;
};

TEST(ResultWriter, a_failed_in_place_write_leaves_the_original_byte_identical) {
  korvi::testing::TempDir dir;
  const std::filesystem::path file = dir / "photo.png";
  write_bytes(file, kOriginal);
  const ResultWriter writer(KorviQuickActionKind::sRGB, {});
  KorviQuickActionError error;
  {
    // The limit holds for the whole process, so the inner block ends it before the checks run.
    FileSizeLimit limit(4096);
    EXPECT_FALSE(writer.write(kConverted, {file, "public.png", true}, file, "photo.png", &error));
  }
  EXPECT_EQ(file_bytes(file), kOriginal);
  EXPECT_EQ(entries_in(dir.path()), 1u) << "the temporary file is removed";
  EXPECT_EQ(error.fileName, "photo.png");
  EXPECT_EQ(error.reason, "could not rewrite the file: file too large.");
}

TEST(ResultWriter, in_place_keeps_mode_owner_and_extended_attributes) {
  korvi::testing::TempDir dir;
  const std::filesystem::path file = dir / "photo.png";
  write_bytes(file, kOriginal);
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  // Not every file system takes user attributes, so the result decides whether the copy is
  // checked. The length 4 leaves out the closing zero.
  const bool xattrs = ::setxattr(file.c_str(), "user.korvi.tag", "blue", 4, 0) == 0;
  struct stat before {};
  ::stat(file.c_str(), &before);
  const ResultWriter writer(KorviQuickActionKind::invert, {});
  KorviQuickActionError error;
  ASSERT_TRUE(writer.write(kConverted, {file, "public.png", true}, file, "photo.png", &error)) << error.reason;
  struct stat after {};
  ::stat(file.c_str(), &after);
  EXPECT_EQ(file_bytes(file), kConverted);
  // The mask removes the file type and keeps the permission bits together with set-user, set-group
  // and sticky.
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_NE(after.st_ino, before.st_ino) << "replaced by rename, not rewritten in place";
  if (xattrs) {
    // The stored value has no closing zero, so the zero-filled buffer supplies the one the string
    // comparison needs.
    char value[16] = {};
    EXPECT_EQ(::getxattr(file.c_str(), "user.korvi.tag", value, sizeof value), 4);
    EXPECT_STREQ(value, "blue");
  } else {
    std::printf("user extended attributes are not supported here; their copy is not checked\n");
  }
  EXPECT_EQ(entries_in(dir.path()), 1u);
}

TEST(ResultWriter, a_sibling_never_replaces_a_file_that_appeared_meanwhile) {
  korvi::testing::TempDir dir;
  write_bytes(dir / "a.jpg", kOriginal);
  const ResultWriter writer(KorviQuickActionKind::jpeg, {});
  KorviQuickActionError error;
  const std::optional<std::filesystem::path> written =
      writer.write(kConverted, {dir / "a.jpg", "public.jpeg", false}, dir / "a.png", "a.png", &error);
  ASSERT_TRUE(written) << error.reason;
  EXPECT_EQ(*written, dir / "a_1.jpg");
  EXPECT_EQ(file_bytes(dir / "a.jpg"), kOriginal);
  EXPECT_EQ(file_bytes(dir / "a_1.jpg"), kConverted);
}

TEST(ResultWriter, a_refused_sibling_is_saved_where_the_user_chooses) {
  korvi::testing::TempDir dir, elsewhere;
  // A folder that refuses new files: root is refused by sysfs only.
  std::filesystem::path locked = dir / "locked";
  std::filesystem::create_directory(locked);
  ::chmod(locked.c_str(), 0555);
  if (::geteuid() == 0) locked = "/sys/kernel";
  int asked = 0;
  std::filesystem::path chosen = elsewhere / "picked.jpg";
  const ResultWriter writer(KorviQuickActionKind::jpeg, [&](const Plan& plan, const std::string& name) {
    ++asked;
    EXPECT_EQ(plan.destination, locked / "a.jpg");
    EXPECT_EQ(name, "a.heic");
    // An empty path plays the user closing the dialog. The variable is captured by reference, so
    // clearing it later changes the answer for the second write.
    return chosen.empty() ? std::nullopt : std::optional<std::filesystem::path>(chosen);
  });
  KorviQuickActionError error;
  const Plan plan{locked / "a.jpg", "public.jpeg", false};
  EXPECT_EQ(writer.write(kConverted, plan, locked / "a.heic", "a.heic", &error), chosen);
  EXPECT_EQ(file_bytes(chosen), kConverted);
  chosen.clear();
  EXPECT_FALSE(writer.write(kConverted, plan, locked / "a.heic", "a.heic", &error));
  EXPECT_EQ(error, (KorviQuickActionError{"a.heic", "save cancelled."}));
  // The dialog comes up once per refused write, and an earlier choice is not remembered.
  EXPECT_EQ(asked, 2);
  ::chmod((dir / "locked").c_str(), 0755);
}

TEST(ResultWriter, a_sibling_that_fails_for_another_reason_names_the_planned_file) {
  korvi::testing::TempDir dir;
  // The callback fails the test if it is called at all: only a folder that refuses the file may
  // lead to a dialog, not a write that breaks off.
  const ResultWriter writer(KorviQuickActionKind::jpeg, [](const Plan&, const std::string&) {
    ADD_FAILURE() << "no dialog for a failure that is not a refusal";
    return std::optional<std::filesystem::path>();
  });
  KorviQuickActionError error;
  {
    FileSizeLimit limit(4096);
    EXPECT_FALSE(writer.write(kConverted, {dir / "a.jpg", "public.jpeg", false}, dir / "a.png", "a.png", &error));
  }
  // The error is filed under the source, a.png, while its text names the file that could not be
  // written.
  EXPECT_EQ(error, (KorviQuickActionError{"a.png", "could not write a.jpg: file too large."}));
  EXPECT_EQ(entries_in(dir.path()), 0u);
}

}  // namespace
}  // namespace quickaction
