// bq_export's files read by the formats' own tools: ImageMagick's identify
// (size and depth), pngcheck, tiffinfo, webpinfo, jxlinfo, gifsicle --info
// and exiftool (resolution). Each tool that is missing skips its check; one
// that is there and disagrees fails.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Brenlow/models/mcp/mcp_export_tool.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "platform/main_queue.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Only the collected text comes back, so a tool that fails to run shows up as text that misses the
// words a check looks for.
std::string output_of(const std::vector<std::string>& argv) {
  std::string out;
  korvi::testing::run_program_output(argv, &out);
  return out;
}

TEST(MCPExportOutsideCheck, exports_read_back_in_their_formats_own_tools) {
  platform::mark_main_thread();
  korvi::testing::TempDir dir;
  auto model = skiabridge::WexoDivuzModel::create();
  std::string error;
  // The sides differ, so a format that swapped width and height would be caught, and the 150 is
  // the resolution exiftool must read back from the TIFF at the end.
  ASSERT_TRUE(model->files().newDocumentWithWidth(37, 23, 150, 3, 0, 0xFFFFFF, &error)) << error;
  // The options come by value so that the path can be added to them. A failed export is reported
  // with EXPECT, as gtest's ASSERT cannot be used in a lambda that returns a value; the remaining
  // formats are still written and checked.
  const auto exported = [&](const std::string& name, json args = json::object()) {
    args["path"] = (dir.path() / name).string();
    const json reply = mcp_bq_export(*model, args, dir.path());
    EXPECT_EQ(reply.value("ok", false), true) << name << " " << reply.dump();
    return (dir.path() / name).string();
  };
  const std::string png = exported("a.png"), tiff = exported("a.tif"), jpeg = exported("a.jpg", {{"quality", 80}});
  // The GIF is the one export here that names its format in the options; the others pass a path
  // and at most a quality or a bit depth.
  const std::string webp = exported("a.webp"), jxl = exported("a.jxl"), gif = exported("a.gif", {{"format", "gifanim"}});
  const std::string dpx = exported("a.dpx", {{"bits", 16}});

  if (korvi::testing::program_on_path("identify")) {
    // The [0] picks the first image of a file, so identify prints one line even where a format can
    // hold several frames.
    for (const std::string& file : {png, tiff, jpeg, webp, gif}) {
      EXPECT_EQ(output_of({"identify", "-format", "%w %h %z\n", file + "[0]"}), "37 23 8\n") << file;
    }
    // This format string has no line end, so the expected text has none either.
    EXPECT_EQ(output_of({"identify", "-format", "%w %h %z", dpx}), "37 23 16") << "the asked 16 bits";
  }
  if (korvi::testing::program_on_path("pngcheck")) {
    const std::string said = output_of({"pngcheck", "-v", png});
    EXPECT_NE(said.find("37 x 23 image"), std::string::npos) << said;
    EXPECT_NE(said.find("No errors detected"), std::string::npos) << said;
  }
  if (korvi::testing::program_on_path("tiffinfo")) {
    const std::string said = output_of({"tiffinfo", tiff});
    EXPECT_NE(said.find("Image Width: 37 Image Length: 23"), std::string::npos) << said;
    EXPECT_NE(said.find("Bits/Sample: 8"), std::string::npos) << said;
  }
  if (korvi::testing::program_on_path("webpinfo")) {
    const std::string said = output_of({"webpinfo", webp});
    EXPECT_NE(said.find("Width: 37"), std::string::npos) << said;
    EXPECT_NE(said.find("No error detected."), std::string::npos) << said;
  }
  if (korvi::testing::program_on_path("jxlinfo")) {
    const std::string said = output_of({"jxlinfo", jxl});
    EXPECT_NE(said.find("37x23"), std::string::npos) << said;
  }
  if (korvi::testing::program_on_path("gifsicle")) {
    const std::string said = output_of({"gifsicle", "--info", gif});
    EXPECT_NE(said.find("logical screen 37x23"), std::string::npos) << said;
  }
  // With -s3 exiftool prints the bare value without the tag's name, so the whole output can be
  // compared.
  if (korvi::testing::program_on_path("exiftool")) {
    EXPECT_EQ(output_of({"exiftool", "-s3", "-XResolution", tiff}), "150\n") << "the document's resolution";
  }
}

}  // namespace
}  // namespace brenlow
