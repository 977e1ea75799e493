// Match Font against outside programs: ten faces drawn by hb-view, dark on
// light and negated, are ranked back to their own face, and the text found
// in each picture equals what the tesseract program reads as one line.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "Brenlow/models/text/WexoMatchFontMatcher.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

namespace M = WexoMatchFontMatcher;

// A picture as 8-bit gray, through ImageMagick's PGM.
std::optional<WexoMatchFontGray> readGray(const std::string& png) {
  // The picture goes through ImageMagick's standard output, so no second file is written, and
  // every input ends up as one byte a pixel.
  std::string pgm;
  if (!korvi::testing::run_program_output({"convert", png, "-colorspace", "Gray", "-depth", "8", "pgm:-"}, &pgm))
    return std::nullopt;
  std::istringstream in(pgm);
  std::string magic;
  int width = 0, height = 0, maxValue = 0;
  in >> magic >> width >> height >> maxValue;
  // Takes exactly the one separator behind the maximum. Skipping white space here would also
  // swallow leading pixels whose values happen to be those of spaces or newlines.
  in.get();
  // A maximum of 255 guarantees one byte a sample, which the read below relies on, and positive
  // sizes keep the allocation meaningful.
  if (magic != "P5" || width <= 0 || height <= 0 || maxValue != 255) return std::nullopt;
  WexoMatchFontGray out;
  out.width = width;
  out.height = height;
  out.pixels.resize(static_cast<std::size_t>(width) * height);
  in.read(reinterpret_cast<char*>(out.pixels.data()), static_cast<std::streamsize>(out.pixels.size()));
  // A short read sets the stream's fail bit, so a truncated picture is refused and not passed on
  // with zeros at its end.
  if (!in) return std::nullopt;
  return out;
}

std::string trimmed(std::string text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  // For text of white space alone find_first_not_of gives npos, which substr would answer with an
  // exception; min brings it down to the size, 0, and the result is empty.
  return text.substr(std::min(text.find_first_not_of(" \t\n\f"), text.size()));
}

TEST(MatchFontOutside, HbViewFacesRankBackAndTesseractReadsTheSameLine) {
  for (const char* program : {"hb-view", "tesseract", "convert"}) {
    if (!korvi::testing::program_on_path(program)) GTEST_SKIP() << program << " is not installed";
  }
  const std::vector<WexoMatchFontFace> faces = M::installedFaces();
  std::vector<WexoMatchFontFace> chosen;
  for (const char* ps : {"DejaVuSans", "DejaVuSans-Bold", "DejaVuSerif", "DejaVuSansMono", "LiberationSans",
                         "LiberationSerif-Bold", "LiberationMono", "NimbusRoman-Regular", "URWBookman-Light",
                         "C059-Roman", "NimbusSans-Bold", "P052-Roman"}) {
    auto found = std::find_if(faces.begin(), faces.end(), [&](const auto& f) { return f.psName == ps; });
    // Twelve names are offered and the first ten that are installed are taken, so up to two may be
    // absent. With fewer than ten the test fails; it doesn't skip.
    if (found != faces.end() && chosen.size() < 10) chosen.push_back(*found);
  }
  ASSERT_EQ(chosen.size(), 10u) << "fonts-dejavu-core, fonts-liberation2 and fonts-urw-base35 are installed";

  korvi::testing::TempDir dir;
  const std::string text = "OPEN LATE";
  for (const WexoMatchFontFace& face : chosen) {
    for (bool negate : {false, true}) {
      SCOPED_TRACE(face.psName + (negate ? " negated" : ""));
      // Face and polarity are both part of the name, so the twenty pictures don't overwrite one
      // another.
      const std::string png = (dir / (face.psName + (negate ? "-neg" : "") + ".png")).string();
      std::vector<std::string> argv = {"hb-view", "--font-file=" + face.file, "--face-index=" + std::to_string(face.index),
                                       "--font-size=96", "--margin=24", "--output-format=png", "--output-file=" + png};
      // White on black must give the same ink as black on white, so this half of the runs depends
      // on binarize telling the letters from the ground by itself.
      if (negate) {
        argv.push_back("--background=000000");
        argv.push_back("--foreground=FFFFFF");
      }
      argv.push_back(text);
      std::string error;
      ASSERT_TRUE(korvi::testing::run_program(argv, {}, &error)) << error;
      std::optional<WexoMatchFontGray> gray = readGray(png);
      ASSERT_TRUE(gray);

      // The picture's own ink, ranked among every installed face.
      std::optional<WexoMatchFontShape> sample = M::shape(M::binarize(gray->pixels, gray->width, gray->height),
                                                          gray->width, gray->height);
      ASSERT_TRUE(sample);
      // The candidates are all installed faces, not just the ten chosen, so the right one has to
      // win against everything on the machine.
      const auto ranked = M::rank(*sample, text, faces, std::make_shared<WexoMatchFontToken>(), {});
      ASSERT_FALSE(ranked.empty());
      // The face may come anywhere in the first three, which leaves room for families with nearly
      // the same letter shapes. The min keeps the iterator inside a list shorter than three.
      const auto top = ranked.begin() + std::min<std::ptrdiff_t>(3, static_cast<std::ptrdiff_t>(ranked.size()));
      EXPECT_NE(std::find_if(ranked.begin(), top, [&](const auto& c) { return c.psName == face.psName; }), top)
          << "best: " << ranked.front().psName << " " << ranked.front().score;

      // The same line as the tesseract program reads it.
      std::string cli;
      // Mode 7 treats the picture as a single line of text, and "-" sends the result to standard
      // output, where it ends in white space that trimmed() removes.
      ASSERT_TRUE(korvi::testing::run_program_output({"tesseract", png, "-", "--psm", "7"}, &cli, {}, &error)) << error;
      std::optional<M::Recognition> found = M::recognize(*gray);
      ASSERT_TRUE(found);
      // The reference is the program's reading, not the drawn "OPEN LATE": the two must agree with
      // each other, even where both misread a letter.
      EXPECT_EQ(found->text, trimmed(cli));
    }
  }
}

}  // namespace
}  // namespace brenlow
