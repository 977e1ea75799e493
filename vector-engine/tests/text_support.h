#pragma once

// Fonts, engines and outside tools for the text engine's tests.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "testing/programs.h"
#include "testing/temp_dir.h"
#include "vector-engine/text/text_engine.h"
#include "korvi_build_paths.h"

namespace svgscene::testing {

// Fonts installed by scripts/install-deps.
inline const std::string kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const std::string kDejaVuSerifBold = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf";
inline const std::string kLiberationSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
inline const std::string kInterRoman = "/usr/share/fonts/truetype/inter-vf/Inter-roman.var.ttf";
inline const std::string kMicroHei = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
inline const std::string kLohitDevanagari = "/usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf";

// Python with fontTools: Debian's interpreter, not one found on PATH.
inline const std::string kPython = "/usr/bin/python3";

// One engine for the whole test program: building the font list is slow.
inline TextEngine& shared_engine() {
  static TextEngine engine;
  return engine;
}

// A request for one family at a size.
inline TextFont font_of(const std::string& family, double size) {
  TextFont f;
  f.family = family;
  f.size = size;
  return f;
}

// The folder of the fonts tests/data/text/make_test_fonts.py writes, made once
// per test program; null when Debian's fontTools is not installed.
inline const std::filesystem::path* generated_fonts() {
  static korvi::testing::TempDir dir;
  static const bool made = korvi::testing::run_program(
      {kPython, std::string(KORVI_TEST_DATA_DIR) + "/text/make_test_fonts.py", dir.path().string()});
  return made ? &dir.path() : nullptr;
}

// Gives the engine the generated fonts; false without them.
inline bool add_test_fonts(TextEngine& engine) {
  const std::filesystem::path* dir = generated_fonts();
  if (dir == nullptr || !engine.font_mgr) return false;
  for (const char* name : {"korvi-colour.ttf", "korvi-width.ttf", "korvi-unit-width.ttf", "korvi-box.ttf",
                           "korvi-box-bare.ttf", "korvi-width-glyphs.ttf"}) {
    engine.font_mgr->add_font_file((*dir / name).string());
  }
  return true;
}

// An engine that also knows the generated fonts; null without them. Destroyed
// at exit, which releases the fonts fontconfig was given.
inline TextEngine* engine_with_test_fonts() {
  static const std::unique_ptr<TextEngine> engine = []() -> std::unique_ptr<TextEngine> {
    const std::filesystem::path* dir = generated_fonts();
    if (dir == nullptr) return nullptr;
    auto e = std::make_unique<TextEngine>();
    if (!e->font_mgr) return e;
    add_test_fonts(*e);
    return e;
  }();
  return engine.get();
}

// A filled span in "Korvi Box Test": every letter and digit is the square
// 0.1..0.5 em wide and 0.5 em high on an advance of 0.6 em.
inline TextSpan box_span(std::string text, double size = 100) {
  TextSpan span;
  span.text = std::move(text);
  span.font.family = "Korvi Box Test";
  span.font.size = size;
  span.has_fill = true;
  return span;
}

inline TextChunk chunk_of(double x, double y, std::int32_t anchor, std::vector<TextSpan> spans) {
  TextChunk chunk;
  chunk.x = x;
  chunk.y = y;
  chunk.anchor = anchor;
  chunk.spans = std::move(spans);
  return chunk;
}

inline bool fonts_present(const std::vector<std::string>& paths) {
  for (const std::string& p : paths) {
    if (!std::filesystem::exists(p)) return false;
  }
  return true;
}

}  // namespace svgscene::testing

// Skips the test, saying why, when a font file is missing.
#define KORVI_REQUIRE_FONTS(...)                                                        \
  do {                                                                                  \
    if (!::svgscene::testing::fonts_present({__VA_ARGS__})) GTEST_SKIP() << "test fonts are not installed"; \
  } while (0)

// Skips the test, saying why, when the generated fonts cannot be made.
#define KORVI_REQUIRE_TEST_FONTS()                                                     \
  do {                                                                                  \
    if (::svgscene::testing::engine_with_test_fonts() == nullptr) GTEST_SKIP() << "fontTools is not installed"; \
  } while (0)

// Skips the test, saying why, when an outside program is missing.
#define KORVI_REQUIRE_PROGRAM(name)                                                    \
  do {                                                                                  \
    if (!::korvi::testing::program_on_path(name)) GTEST_SKIP() << name << " is not installed"; \
  } while (0)
