// The PDF converter child as a program of its own: found beside the
// running program, answering exactly as the application's own
// "--pdf-to-svg" mode, and loading only the conversion's libraries.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "Brenlow/models/engine/WexoPDFVectorImporter.h"
#include "Brenlow/models/engine/pdf_converter_child.h"
#include "SkiaBridge/tests/pdf-import/pdf_test_files.h"
#include "korvi_build_paths.h"
#include "platform/atomic_file.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {

namespace {

namespace fs = std::filesystem;

// The shared libraries the dynamic loader maps for `program`, one a line,
// without running it.
std::vector<std::string> loaded_libraries(const std::string& program) {
  std::string output, error;
  EXPECT_TRUE(korvi::testing::run_program_output({program}, &output, {"LD_TRACE_LOADED_OBJECTS=1"}, &error)) << error;
  std::vector<std::string> names;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(".so") != std::string::npos) names.push_back(line);
  }
  return names;
}

}  // namespace

TEST(PDFConverterProgram, the_importer_starts_the_program_beside_its_own_only_when_it_can_run) {
  korvi::testing::TempDir dir;
  const fs::path helper = dir / "korvi-pdf-to-svg";
  EXPECT_EQ(WexoPDFVectorImporter::converterBeside(dir.path()), "/proc/self/exe");
  EXPECT_EQ(WexoPDFVectorImporter::converterBeside(fs::path()), "/proc/self/exe");
  fs::create_directory(helper);
  EXPECT_EQ(WexoPDFVectorImporter::converterBeside(dir.path()), "/proc/self/exe") << "a folder by that name";
  fs::remove(helper);
  ASSERT_TRUE(platform::write_file_atomically(helper, "#!/bin/sh\n"));
  fs::permissions(helper, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(WexoPDFVectorImporter::converterBeside(dir.path()), "/proc/self/exe") << "not executable";
  fs::permissions(helper, fs::perms::owner_all);
  EXPECT_EQ(WexoPDFVectorImporter::converterBeside(dir.path()), helper.string());
  // The build puts the program beside Korvi, where an installed Korvi finds it.
  EXPECT_EQ(WexoPDFVectorImporter::converterBeside(fs::path(KORVI_EXECUTABLE).parent_path()),
            fs::path(KORVI_PDF_CONVERTER).string());
}

// Vectors, the page as a picture, and bytes poppler refuses: the program's
// answer is the application mode's, byte for byte.
TEST(PDFConverterProgram, answers_as_the_application_mode_does) {
  const std::string page = skiabridge::testing::cairo_pdf(200, 100, 2, skiabridge::testing::draw_sample_page);
  struct Case {
    std::vector<std::string> args;
    std::string pdf;
  };
  const Case cases[] = {
      {{"--pdf-to-svg", "2"}, page},
      {{"--pdf-to-svg", "1", "--as-image"}, page},
      {{"--pdf-to-svg", "1"}, "%PDF-1.4 nothing else"},
  };
  for (const Case& c : cases) {
    const PdfConverterRun ours = run_pdf_converter_child(KORVI_PDF_CONVERTER, c.args, c.pdf, {});
    const PdfConverterRun app = run_pdf_converter_child(KORVI_EXECUTABLE, c.args, c.pdf, {});
    ASSERT_TRUE(ours.started) << ours.failure;
    EXPECT_EQ(ours.succeeded, app.succeeded) << c.args[1];
    EXPECT_FALSE(ours.output.empty()) << c.args[1];
    EXPECT_EQ(ours.output, app.output) << c.args[1];
  }
}

// What makes the application's own start slow for a child: the interface,
// the script engine and the media libraries are never loaded.
TEST(PDFConverterProgram, loads_only_the_conversions_libraries) {
  const std::vector<std::string> ours = loaded_libraries(KORVI_PDF_CONVERTER);
  const std::vector<std::string> app = loaded_libraries(KORVI_EXECUTABLE);
  ASSERT_FALSE(ours.empty());
  for (const std::string& line : ours) {
    for (const char* unwanted : {"libQt6", "javascriptcore", "libavcodec", "libtesseract", "libcups"}) {
      EXPECT_EQ(line.find(unwanted), std::string::npos) << line;
    }
  }
  EXPECT_LT(ours.size(), app.size());
}

}  // namespace brenlow
