// Where outside requests may write: the allowed folders and the refusals.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "Brenlow/models/mcp/mcp_output_paths.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

namespace fs = std::filesystem;

// Builds real folders, files and links under a temporary directory and checks which paths outside
// requests may write to or read from. The write test first derives the list of allowed folders
// from the document folder, a stored preference and TMPDIR, then passes that list to the output
// check. The read test hands a single folder to the input check and compares whole messages. A
// refusal shows up as an empty optional plus a filled reason.
TEST(MCPOutputPaths, writes_stay_in_the_document_folder_the_chosen_folder_or_a_private_temp) {
  korvi::testing::TempDir dir;
  const fs::path document = dir / "doc";
  const fs::path chosen = dir / "chosen";
  const fs::path other = dir / "other";
  for (const fs::path& folder : {document, chosen, other}) fs::create_directories(folder);
  // The preference store and TMPDIR are shared by the whole process, so both are put back before
  // the path cases run.
  platform::UserDefaults::shared().set(kMCPOutputFolderKey, chosen.string());
  const char* old_tmp = std::getenv("TMPDIR");
  // A later setenv may invalidate what getenv returned, so the text is copied before TMPDIR
  // changes.
  const std::string saved_tmp = old_tmp ? old_tmp : "";
  // A shared temporary folder is not a place to write to; a private one is.
  const fs::path shared_tmp = dir / "shared";
  // The umask limits the mode a new folder gets, so chmod sets the exact bits afterwards.
  fs::create_directories(shared_tmp);
  ::chmod(shared_tmp.c_str(), 0777);
  setenv("TMPDIR", shared_tmp.c_str(), 1);
  std::vector<fs::path> roots = mcp_output_roots(document);
  // Roots come back in canonical form, document folder first; a temporary directory reached
  // through a link would otherwise compare unequal.
  EXPECT_EQ(roots, (std::vector<fs::path>{fs::canonical(document), fs::canonical(chosen)}));
  ::chmod(shared_tmp.c_str(), 0700);
  roots = mcp_output_roots(document);
  EXPECT_EQ(roots.size(), 3u);
  setenv("TMPDIR", saved_tmp.c_str(), 1);
  platform::UserDefaults::shared().remove(kMCPOutputFolderKey);

  std::ofstream(chosen / "old.tif") << "x";
  // A path under this link looks as if it were in the chosen folder but resolves into the other
  // one.
  fs::create_symlink(other, chosen / "escape");
  struct Case {
    fs::path path;
    bool overwrite;
    bool allowed;
  };
  // The old.tif pair differs only in the overwrite flag; the ".." case steps out of the chosen
  // folder by name alone.
  const Case cases[] = {
      {document / "a.tif", false, true},
      {chosen / "old.tif", false, false},
      {chosen / "old.tif", true, true},
      {other / "a.tif", false, false},
      {chosen / "escape" / "a.tif", false, false},
      {chosen / ".." / "other" / "a.tif", false, false},
      {chosen / ".hidden.tif", false, false},
      {chosen / "missing" / "a.tif", false, false},
      {fs::path("a.tif"), false, false},
  };
  for (const Case& c : cases) {
    std::string reason;
    const std::optional<fs::path> target = mcp_checked_output_path(c.path.string(), roots, c.overwrite, &reason);
    EXPECT_EQ(target.has_value(), c.allowed) << c.path << " " << reason;
    if (!c.allowed) EXPECT_FALSE(reason.empty());
  }
}

TEST(MCPOutputPaths, reads_keep_to_the_same_folders_and_say_they_are_reads) {
  korvi::testing::TempDir dir;
  const fs::path document = dir / "doc";
  const fs::path other = dir / "other";
  for (const fs::path& folder : {document / "sub", other}) fs::create_directories(folder);
  std::ofstream(document / "a.png") << "x";
  std::ofstream(other / "b.png") << "x";
  fs::create_symlink(other / "b.png", document / "link.png");
  const std::vector<fs::path> roots = {fs::canonical(document)};
  const std::string inside = (fs::canonical(document) / "a.png").string();
  struct Case {
    fs::path path;
    std::string reason;  // empty: allowed
  };
  // The missing file is reported by its resolved path, the other refusals by the path as it was
  // given.
  const Case cases[] = {
      {document / "a.png", ""},
      {other / "b.png", "'" + (other / "b.png").string() + "' is outside the folders files may be read from (" +
                            roots[0].string() + ")."},
      {document / "link.png", "'" + (document / "link.png").string() + "' is a link or not a regular file, which is never read."},
      {document / "missing.png", "no file at " + (roots[0] / "missing.png").string()},
      {document / "sub", "'" + (document / "sub").string() + "' is a link or not a regular file, which is never read."},
  };
  for (const Case& c : cases) {
    std::string reason;
    const std::optional<fs::path> target = mcp_checked_input_path(c.path.string(), roots, &reason);
    EXPECT_EQ(reason, c.reason) << c.path;
    EXPECT_EQ(target.has_value(), c.reason.empty()) << c.path;
  }
  std::string reason;
  EXPECT_EQ(mcp_checked_input_path(inside, roots, &reason), fs::path(inside));
  // The same file that was just accepted is refused once the list of folders is empty.
  EXPECT_FALSE(mcp_checked_input_path(inside, {}, &reason));
  EXPECT_EQ(reason, "'" + inside + "' is outside the folders files may be read from (no folder is open to reads (set "
                    "WexoMCPOutputFolder, or save the document first)).");
}

}  // namespace
}  // namespace brenlow
