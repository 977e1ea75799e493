// Facade steps over many elements of one long sibling list: the eraser,
// Apply Brush, Rasterize and the replacement of the whole document each
// remove or replace their elements as one batch, so the step, its undo and
// its redo renumber the siblings about once each, and undo gives the
// document back.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SkiaBridge/tests/skia_model_support.h"
#include "SkiaBridge/vector-facade/brushes.h"
#include "SkiaBridge/vector-facade/clipboard.h"
#include "SkiaBridge/vector-facade/strokes.h"
#include "SkiaBridge/vector-facade/structure.h"

namespace skiabridge {

namespace {

using korvi::testing::in_layer;
using korvi::testing::ModelFixture;

TEST(FacadeBatches, steps_of_many_elements_renumber_each_sibling_about_once) {
  constexpr int kCount = 2000;
  // A grid of small squares, 50 a row, and one path each second place.
  std::string body;
  std::vector<std::string> every_other;
  for (int i = 1; i <= kCount; ++i) {
    const std::string n = std::to_string(i);
    const std::string x = std::to_string(i % 50 * 2), y = std::to_string(i / 50 * 2);
    if (i % 2 == 1) {
      every_other.push_back(n);
      body += "<path id=\"r" + n + "\" data-wexo-nid=\"" + n + "\" d=\"M" + x + " " + y + "h1v1h-1z\"/>";
    } else {
      body += "<rect id=\"r" + n + "\" data-wexo-nid=\"" + n + "\" x=\"" + x + "\" y=\"" + y +
              "\" width=\"1\" height=\"1\"/>";
    }
  }
  // The whole document replaced: as many layers as elements go.
  std::string layers;
  for (int i = 1; i <= kCount; ++i) layers += "<g><title>L" + std::to_string(i) + "</title></g>";
  std::string loose = "<svg xmlns=\"http://www.w3.org/2000/svg\">";
  for (int i = 0; i < kCount; ++i) loose += "<rect x=\"" + std::to_string(i) + "\" width=\"1\" height=\"1\"/>";
  loose += "</svg>";
  struct Case {
    const char* label;
    std::string document;
    std::function<bool(WexoSkiaModel&)> run;
  } cases[] = {
      {"Erase", in_layer(body),
       [](WexoSkiaModel& m) {
         // A stroke wide enough to take the whole grid.
         return m.strokes().eraseStroke({{-50, 40}, {150, 40}}, 400);
       }},
      {"Apply Brush", in_layer(body),
       [&](WexoSkiaModel& m) {
         const auto made = m.brushes().applyBrushToSelection(
             every_other, R"~({"id":"dot","markup":"<circle cx='5' cy='5' r='5'/>","spacing":20})~");
         return made && made->size() == every_other.size();
       }},
      {"Rasterize", in_layer(body),
       [&](WexoSkiaModel& m) {
         return m.structure().replaceWithImage(every_other, "data:image/png;base64,AAAA", 0, 0, 100, 80).size() == 1;
       }},
      {"Replace Document", layers,
       [&](WexoSkiaModel& m) { return !m.clipboard().replaceDocumentWithSVG(loose, 100, 100, "Place").empty(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ModelFixture f(c.document);
    EXPECT_LT(f.renumbered_by_step(c.run), 12u * kCount);
  }
}

}  // namespace

}  // namespace skiabridge
