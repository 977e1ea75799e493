// Every part of a raster document beside its layers' pixels follows a
// whole-document step: a layer mask, the alpha channels and the Quick Mask,
// the selection, the paths and the ruler guides land on the picture feature
// they marked, the resolution is kept; a mode or depth change keeps them
// all as they were. Undo brings back every byte, redo the step's result.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/image_geometry.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/modes_and_profiles.h"
#include "SkiaBridge/raster-facade/paths_job.h"
#include "SkiaBridge/tests/raster-facade/paths_scene_reading.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/paths/path_records.h"
#include "testing/temp_dir.h"

namespace skiabridge {
namespace {

// The red mark every part points at, and the green one the Quick Mask holds.
constexpr int kRedX = 8, kRedY = 6;
// Far from the red mark, 22 columns and 14 rows away, so a part that follows the wrong mark misses
// by much more than the tolerances used below.
constexpr int kGreenX = 30, kGreenY = 20;
// The corners sit at pixel centres, since pixel 8 spans 8 to 9 and has its centre at 8.5. The
// first knot is the red mark and the second the green one; the checks rely on that order.
constexpr const char* kOutline = "M8.5,6.5L30.5,20.5L8.5,22.5z";

// The starting values of -1 mean that nothing was found. Real centres on the canvas are at least
// 0.5, so the two cannot be confused.
struct Point {
  double x = -1, y = -1;
};

// Writes the shortest text that reads back as the same double, so two positions that differ in the
// last bit give different text and rounding cannot hide a change. to_chars adds no terminating
// null, hence the length taken from its end pointer.
std::string exact(double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// Fills 3 by 3 pixels without a bounds check, so the centre needs a pixel of room on each side.
// The square is even about its middle, which puts its weight centre exactly at x + 0.5, y + 0.5.
void put_square(photodoc::Plane8& plane, int x, int y, std::uint8_t value) {
  for (int row = y - 1; row <= y + 1; ++row)
    for (int col = x - 1; col <= x + 1; ++col) plane.row(row)[col] = value;
}

// A white 40 × 30 RGB document at 144 dpi: red and green marks on the
// Background; a copy of it whose mask hides the red mark, another whose
// vector mask is the outline; the outline as the work path; an alpha channel and
// the selection over the red mark, the Quick Mask over the green one; a
// ruler guide each way through the red mark in the document and through the
// green one in its paths scene.
std::shared_ptr<WexoDivuzModel> marked_document() {
  auto model = WexoDivuzModel::create();
  std::string error;
  // EXPECT and not ASSERT in this function, because an ASSERT needs a function that returns void
  // and this one returns the model.
  EXPECT_TRUE(model->files().newDocumentWithWidth(40, 30, 144, 3, 1, 0xFFFFFF, &error)) << error;
  photodoc::DivuzDocument& doc = *model->divuzDocument();
  auto& background = *doc.background_layer();
  // Taking green and blue down to 0 leaves the white's red of 255 and so makes the red mark. The
  // green mark is made likewise from red and blue.
  put_square(background.planes[1], kRedX, kRedY, 0);
  put_square(background.planes[2], kRedX, kRedY, 0);
  put_square(background.planes[0], kGreenX, kGreenY, 0);
  put_square(background.planes[2], kGreenX, kGreenY, 0);

  const std::string name = "Masked";
  // Copied after the marks are drawn, so the duplicate carries them too. An id of 0 stands for
  // failure.
  const std::uint64_t masked = model->layers().duplicateLayer(background.id, &name, &error);
  EXPECT_NE(masked, 0u) << error;
  EXPECT_TRUE(model->channelsAndMasks().addMask(masked, 0, &error)) << error;
  photodoc::Layer& layer = *doc.layers.find(masked);
  EXPECT_TRUE(layer.mask && layer.mask->plane.has_data());
  // Only the mark is set to 0. hidden_by_mask weighs 255 minus the mask's value, so a mask that is
  // 255 elsewhere has its weight centre on this square.
  if (layer.mask && layer.mask->plane.has_data()) put_square(layer.mask->plane, kRedX, kRedY, 0);
  // A PSD keeps a vector mask drawn into the layer's raster mask: it sits
  // on a layer of its own.
  const std::string shapedName = "Shaped";
  const std::uint64_t shaped = model->layers().duplicateLayer(background.id, &shapedName, &error);
  EXPECT_NE(shaped, 0u) << error;
  // An empty id means failure. This path and the work path below are the two records that the
  // checks later expect in the paths scene.
  EXPECT_NE(model->pathsJob().createVectorMaskPath(shaped, kOutline, "Vector Mask", "Add Vector Mask", &error), "")
      << error;
  EXPECT_NE(model->pathsJob().createPathWithData(kOutline, "work", "", ""), "");

  EXPECT_TRUE(model->channelsAndMasks().newAlphaChannel("Alpha 1", &error)) << error;
  // back() is the channel just added, which is why this comes before the Quick Mask is pushed.
  // That order gives the indexes used below: 0 for the alpha channel, 1 for the Quick Mask.
  put_square(doc.alpha_channels.back().plane, kRedX, kRedY, 255);
  photodoc::AlphaChannel quick;
  quick.name = "Quick Mask";
  quick.quick_mask = true;
  // Rows come before columns here, so height is passed first. The plane has the canvas size, which
  // inked() insists on.
  quick.plane = photodoc::Plane8::allocate(doc.height, doc.width, 0);
  put_square(quick.plane, kGreenX, kGreenY, 255);
  doc.alpha_channels.push_back(std::move(quick));

  // The order is top, left, bottom, right, with the last two exclusive: {5, 7, 8, 10} covers the 3
  // by 3 square of the red mark.
  doc.selection.bounds = {kRedY - 1, kRedX - 1, kRedY + 2, kRedX + 2};
  // Its outline hidden: the steps keep it so.
  doc.selection.hidden = true;
  // The guides a file brought and those made in the program.
  doc.guides = {{true, kRedX + 0.5}, {false, kRedY + 0.5}};
  EXPECT_TRUE(model->pathsJob().createRulerGuide("v", kGreenX + 0.5));
  EXPECT_TRUE(model->pathsJob().createRulerGuide("h", kGreenY + 0.5));
  return model;
}

// The weight centre, in pixel-centre coordinates, of `weight` over the
// document's rows and columns.
Point centre_of(const photodoc::DivuzDocument& doc, const std::function<double(int, int)>& weight) {
  // The mean of the pixel centres, each counted by its weight. A mark over columns 7 to 9 gives
  // (7.5 + 8.5 + 9.5) / 3 = 8.5. A mark blurred by resampling still has a centre, with fractions
  // of a pixel kept.
  double sx = 0, sy = 0, sw = 0;
  for (int y = 0; y < doc.height; ++y) {
    for (int x = 0; x < doc.width; ++x) {
      const double w = weight(y, x);
      // Negative weights are dropped and not subtracted: in the search for red, the green mark
      // gives r - g = -255 and would pull the centre away.
      if (w <= 0) continue;
      sx += w * (x + 0.5);
      sy += w * (y + 0.5);
      sw += w;
    }
  }
  return sw > 0 ? Point{sx / sw, sy / sw} : Point{};
}

// Where the red (`red`) or the green mark lies on the Background now.
Point mark_on_background(const photodoc::DivuzDocument& doc, bool red) {
  // The cast is there only to call background_layer() on a const document; nothing is changed
  // through it.
  const auto& background = *const_cast<photodoc::DivuzDocument&>(doc).background_layer();
  const photodoc::IRect b = background.bounds;
  return centre_of(doc, [&](int y, int x) {
    // The layer may be smaller than the canvas or reach beyond it after a step. Pixels outside its
    // bounds weigh nothing, and those inside are indexed from the layer's own corner.
    if (y < b.top || y >= b.bottom || x < b.left || x >= b.right) return 0.0;
    const int r = background.planes[0].row(y - b.top)[x - b.left];
    const int g = background.planes[1].row(y - b.top)[x - b.left];
    // White gives 0 either way, since its channels are equal, so only the mark that is asked for
    // has weight.
    return static_cast<double>(red ? r - g : g - r);
  });
}

Point red_on_background(const photodoc::DivuzDocument& doc) { return mark_on_background(doc, true); }
Point green_on_background(const photodoc::DivuzDocument& doc) { return mark_on_background(doc, false); }

// Looks the layer up by name each time. The pointer leads into the document and must not be kept
// over a step that may replace its layers.
const photodoc::Layer* masked_layer(const photodoc::DivuzDocument& doc) {
  const photodoc::Layer* found = nullptr;
  doc.layers.for_each([&](const photodoc::Layer& l) {
    if (l.name == "Masked") found = &l;
  });
  return found;
}

Point hidden_by_mask(const photodoc::DivuzDocument& doc) {
  const photodoc::Layer* layer = masked_layer(doc);
  if (layer == nullptr || !layer->mask) return {};
  // value_at takes document coordinates, so the mask's own bounds need no handling here, unlike
  // the Background's.
  return centre_of(doc, [&](int y, int x) { return 255.0 - layer->mask->value_at(y, x); });
}

Point inked(const photodoc::DivuzDocument& doc, std::size_t channel) {
  if (channel >= doc.alpha_channels.size()) return {};
  const photodoc::Plane8& plane = doc.alpha_channels[channel].plane;
  // A channel whose size did not follow the canvas gives the not-found point. That makes the check
  // fail cleanly, where reading it with the document's rows and columns could run past its end.
  if (plane.rows != doc.height || plane.cols != doc.width) return {};
  return centre_of(doc, [&](int y, int x) { return static_cast<double>(plane.row(y)[x]); });
}

Point selected(const photodoc::DivuzDocument& doc) {
  // Asks for the value pixel by pixel, so it works the same for a selection that is a plain
  // rectangle and for one that has become a mask.
  return centre_of(doc, [&](int y, int x) { return static_cast<double>(doc.selection_value_at(y, x)); });
}

void append_plane(std::string& out, const photodoc::Plane8& plane) {
  // The size goes in front of the bytes, so a 2 by 3 plane and a 3 by 2 plane with equal contents
  // still differ, and a plane without data still leaves a trace.
  out += std::to_string(plane.rows) + "x" + std::to_string(plane.cols) + ":";
  if (!plane.has_data()) return;
  // Copied row by row and only `cols` wide, so padding between rows, if there is some, does not
  // enter the comparison.
  for (int r = 0; r < plane.rows; ++r) out.append(reinterpret_cast<const char*>(plane.row(r)), plane.cols);
}

void append_rect(std::string& out, const photodoc::IRect& r) {
  out += "[" + std::to_string(r.top) + "," + std::to_string(r.left) + "," + std::to_string(r.bottom) + "," +
         std::to_string(r.right) + "]";
}

// Everything but the layers' colour: masks, channels, selection, paths,
// guides, resolution.
std::string parts(const photodoc::DivuzDocument& doc) {
  // The text is meant only for comparing one state with another by ==. A part that is to be
  // covered by the undo checks has to be added here or in whole().
  std::string out = std::to_string(doc.width) + "x" + std::to_string(doc.height) + " dpi " + exact(doc.dpi) + "\n";
  for (const photodoc::Guide& g : doc.guides) out += (g.vertical ? "v" : "h") + exact(g.pos) + ";";
  out += "\n" + doc.paths_svg + "\n";
  doc.layers.for_each([&](const photodoc::Layer& l) {
    out += std::to_string(l.id) + " " + l.name + " vm " + l.vectorMaskPathId.value_or("-");
    // A layer without a mask adds nothing, so a mask that appears or vanishes changes the text as
    // well as one that moves.
    if (l.mask) {
      out += " mask ";
      append_rect(out, l.mask->bounds);
      out += std::to_string(l.mask->default_value) + (l.mask->enabled ? "e" : "d");
      append_plane(out, l.mask->plane);
    }
    out += "\n";
  });
  for (const photodoc::AlphaChannel& c : doc.alpha_channels) {
    out += c.name + (c.quick_mask ? " quick " : " ") + std::to_string(c.overlayRGBA) + " ";
    append_plane(out, c.plane);
    out += "\n";
  }
  out += "selection ";
  append_rect(out, doc.selection.bounds);
  out += doc.selection.hidden ? "hidden" : "shown";
  // Follows the bounds and the hidden flag, so a rectangle and a mask with the same bounds still
  // read differently.
  if (doc.selection.mask) append_plane(out, *doc.selection.mask);
  return out;
}

// `parts` and every layer's pixels, 16-bit twins included.
std::string whole(const photodoc::DivuzDocument& doc) {
  std::string out = parts(doc) + "\nmode " + std::to_string(static_cast<int>(doc.mode)) + " depth " +
                    std::to_string(doc.depth) + "\n";
  doc.layers.for_each([&](const photodoc::Layer& l) {
    // Layers that are not pixel layers stop here, since the cast below is valid for pixel layers
    // only; their names and masks are already in parts().
    if (!l.is_pixel()) return;
    const auto& pixels = static_cast<const photodoc::PixelLayer&>(l);
    append_rect(out, pixels.bounds);
    for (const photodoc::Plane8& plane : pixels.planes) append_plane(out, plane);
    if (pixels.alpha) append_plane(out, *pixels.alpha);
    // Two bytes a sample, so the 16-bit values are compared in full. A difference in the low byte
    // would not show in the 8-bit planes.
    for (const photodoc::Plane16& twin : pixels.deep_planes)
      out.append(reinterpret_cast<const char*>(twin.data), twin.sample_count() * 2);
    out += "\n";
  });
  return out;
}

// The do and while make the macro one statement, usable after an if. Its arguments are evaluated
// once for each axis, so they must have no side effects.
#define EXPECT_AT(point, expected, slack, what)          \
  do {                                                   \
    EXPECT_NEAR((point).x, (expected).x, slack) << what; \
    EXPECT_NEAR((point).y, (expected).y, slack) << what; \
  } while (0)

// How a step treats the ruler guides.
enum class Guides {
  Follow,  // they go through the red mark as before (flips, turns, crops, sizes)
  Level,   // they stay level and move with the canvas centre (turns by an angle)
};

// The table in steps() fills this by position, so the fields' order is part of its use: new ones
// belong at the end, with a default.
struct Step {
  std::string name;
  std::function<bool(WexoDivuzModel&, std::string*)> run;
  // How far a part may lie from its mark: resampling spreads a mark
  // unevenly. Below 0: the step moves nothing (modes and depths).
  double slack;
  Guides guides = Guides::Follow;
  // The resolution expected after the step. It is checked exactly, for steps that move nothing
  // too.
  double dpi = 144;
  // Run on the fresh document before the step, outside what is checked.
  std::function<bool(WexoDivuzModel&, std::string*)> prepare = {};
  // History steps the command makes: a turned crop is a Rotate, then a Crop.
  int history_steps = 1;
};

// Built anew on each call, and its entries are looked up both by position and by name, so moving
// or renaming one affects the code below and the test that runs several in a row.
std::vector<Step> steps() {
  std::vector<Step> out = {
      {"Flip Horizontal", [](WexoDivuzModel& m, std::string* e) { return m.geometry().flip(0, e); }, 1e-9},
      {"Flip Vertical", [](WexoDivuzModel& m, std::string* e) { return m.geometry().flip(1, e); }, 1e-9},
      {"Rotate 90° CW", [](WexoDivuzModel& m, std::string* e) { return m.geometry().rotate(0, e); }, 1e-9},
      {"Rotate 90° CCW", [](WexoDivuzModel& m, std::string* e) { return m.geometry().rotate(1, e); }, 1e-9},
      {"Rotate 180°", [](WexoDivuzModel& m, std::string* e) { return m.geometry().rotate(2, e); }, 1e-9},
      {"Rotate 30°",
       [](WexoDivuzModel& m, std::string* e) { return m.geometry().rotateArbitrary(30, 1, 0xFFFFFF, e); }, 0.5,
       Guides::Level},
      {"Rotate -12° nearest",
       [](WexoDivuzModel& m, std::string* e) { return m.geometry().rotateArbitrary(-12, 0, 0xFFFFFF, e); }, 0.75,
       Guides::Level},
      {"Crop", [](WexoDivuzModel& m, std::string* e) { return m.geometry().cropToRect(4, 3, 32, 24, 0xFFFFFF, e); },
       1e-9},
      {"Crop beyond the canvas",
       [](WexoDivuzModel& m, std::string* e) { return m.geometry().cropToRect(-5, -2, 50, 28, 0xFFFFFF, e); }, 1e-9},
      {"Turned crop",
       [](WexoDivuzModel& m, std::string* e) { return m.geometry().cropTurnedBox(12, 20, 15, 16, 13, 0xFFFFFF, e); },
       0.75, Guides::Level, 144, {}, 2},
      {"Straighten", [](WexoDivuzModel& m, std::string* e) { return m.geometry().straightenBy(4, 0xFFFFFF, e); },
       0.75, Guides::Level},
      {"Canvas Size smaller",
       [](WexoDivuzModel& m, std::string* e) { return m.geometry().resizeCanvasRows(26, 36, 8, 0xFFFFFF, e); },
       1e-9},
      {"Image Size with a resolution",
       [](WexoDivuzModel& m, std::string* e) { return m.geometry().resampleToRows(60, 80, 1, 288, e); }, 0.5,
       Guides::Follow, 288},
      {"Grayscale", [](WexoDivuzModel& m, std::string* e) { return m.modes().convertToMode(1, {}, e); }, -1},
      {"Lab", [](WexoDivuzModel& m, std::string* e) { return m.modes().convertToMode(5, {}, e); }, -1},
      {"CMYK", [](WexoDivuzModel& m, std::string* e) { return m.modes().convertToMode(4, {}, e); }, -1},
      {"16 bits", [](WexoDivuzModel& m, std::string* e) { return m.modes().convertToBitDepth(16, e); }, -1},
  };
  // The same steps on a 16-bit document, whose twins must follow too.
  const auto deep = [](WexoDivuzModel& m, std::string* e) { return m.modes().convertToBitDepth(16, e); };
  // Positions in the table above: flip, quarter turn, turn by 30°, crop, smaller canvas, image
  // size, grayscale and CMYK. A row put in between would shift them without an error.
  for (std::size_t i : {0u, 2u, 5u, 7u, 11u, 12u, 13u, 15u}) {
    // Copied out before push_back, which may move the vector's elements and leave a reference into
    // it dangling.
    Step copy = out[i];
    copy.name = "16 bits: " + copy.name;
    copy.prepare = deep;
    out.push_back(copy);
  }
  out.push_back({"8 bits", [](WexoDivuzModel& m, std::string* e) { return m.modes().convertToBitDepth(8, e); }, -1,
                 Guides::Follow, 144, deep});
  // Rows grow from 30 to 41 and columns from 40 to 61, both by an odd number. A centred anchor
  // cannot split 11 or 21 evenly, so the parts must agree on where the odd pixel goes.
  for (int anchor = 0; anchor < 9; ++anchor) {
    out.push_back({"Canvas Size anchor " + std::to_string(anchor),
                   [anchor](WexoDivuzModel& m, std::string* e) {
                     // The anchor is captured by value, because the lambda is run long after the
                     // loop variable is gone.
                     return m.geometry().resizeCanvasRows(41, 61, anchor, 0xFFFFFF, e);
                   },
                   1e-9});
  }
  const char* interps[] = {"nearest", "bilinear", "bicubic", "automatic", "Lanczos"};
  for (int interp = 0; interp < 5; ++interp) {
    // Rows grow by 1.5 and columns by 2.5, so a part scaled with the two factors swapped misses
    // its mark: the red centre should go from 8.5, 6.5 to about 21.25, 9.75. The final 0 leaves
    // the resolution at 144.
    out.push_back({std::string("Image Size ") + interps[interp],
                   [interp](WexoDivuzModel& m, std::string* e) {
                     return m.geometry().resampleToRows(45, 100, interp, 0, e);
                   },
                   0.6});
    // At half size the 3-pixel mark covers 1.5 pixels, so its sampled weight can fall unevenly
    // about the true centre. That is what the slack of 0.6 is for.
    out.push_back({std::string("Image Size halved ") + interps[interp],
                   [interp](WexoDivuzModel& m, std::string* e) {
                     return m.geometry().resampleToRows(15, 20, interp, 0, e);
                   },
                   0.6});
  }
  return out;
}

// Holds no model: the tests make their own, some of them one for each step, so no step starts from
// what another left.
class ImageGeometryPartsTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::mark_main_thread(); }
  // Runs after the test body, when the models local to it have already gone; what is still queued
  // then has to manage without them.
  void TearDown() override { platform::drain_main_queue(); }
};

TEST_F(ImageGeometryPartsTest, every_part_follows_each_whole_image_step_and_undo_and_redo_give_it_back) {
  for (const Step& step : steps()) {
    SCOPED_TRACE(step.name);
    auto model = marked_document();
    std::string error;
    // Comes before the snapshots, so the undo checks go back to the prepared document and not to
    // the 8-bit one it was made from.
    if (step.prepare) {
      ASSERT_TRUE(step.prepare(*model, &error)) << error;
    }
    // This reference is read again after the step, so a step has to change the document in place.
    // After undo and redo the document is fetched through the model again.
    photodoc::DivuzDocument& doc = *model->divuzDocument();
    const std::string partsBefore = parts(doc);
    const std::string before = whole(doc);
    const std::size_t labels = model->historyLabels().size();
    const std::vector<photodoc::Guide> guidesBefore = doc.guides;
    const std::vector<photodoc::Guide> sceneGuidesBefore = scene_guides(*model);
    const std::int32_t rowsBefore = doc.height, colsBefore = doc.width;
    ASSERT_TRUE(step.run(*model, &error)) << error;
    EXPECT_EQ(model->historyLabels().size(), labels + step.history_steps);

    // A mode or depth change must leave the parts identical to the byte, not merely close. The
    // layers' pixels do change, which is why parts() is compared here and not whole().
    if (step.slack < 0) {
      EXPECT_EQ(parts(doc), partsBefore);
    } else {
      // The yardstick is the mark as it now lies in the picture, not a position worked out for the
      // step. The test thus asks whether the parts agree with the pixels, and needs no geometry of
      // its own.
      const Point red = red_on_background(doc);
      const Point green = green_on_background(doc);
      // A mark that was lost gives -1; parts that were lost as well would then agree with it, so
      // the test stops here.
      ASSERT_GE(red.x, 0);
      // Half a pixel is added to the step's slack, so a part rounded to whole pixels on its own
      // still passes, while a shift of a full pixel fails after an exact step.
      EXPECT_AT(hidden_by_mask(doc), red, step.slack + 0.5, "layer mask");
      EXPECT_AT(inked(doc, 0), red, step.slack + 0.5, "alpha channel");
      EXPECT_AT(inked(doc, 1), green, step.slack + 0.5, "Quick Mask");
      EXPECT_AT(selected(doc), red, step.slack + 0.5, "selection");
      EXPECT_TRUE(doc.selection.hidden);
      const std::vector<photodoc::PathRecord> records = photodoc::parse_paths_scene(doc.paths_svg);
      // The vector mask's path and the work path. The ruler guides in the same scene do not count
      // as records.
      ASSERT_EQ(records.size(), 2u);
      for (const photodoc::PathRecord& record : records) {
        const std::vector<svgscene::Point> knots = path_anchors(record.data);
        ASSERT_EQ(knots.size(), 3u) << record.data;
        // Two knots on two different marks catch a turn or a mirror that one point alone might
        // miss.
        EXPECT_AT(knots[0], red, step.slack + 0.5, record.kind);
        EXPECT_AT(knots[1], green, step.slack + 0.5, record.kind);
      }
      // The document's guides went through the red mark, the scene's, which
      // the program makes, through the green one.
      const auto check_guides = [&](const std::vector<photodoc::Guide>& now, const std::vector<photodoc::Guide>& was,
                                    Point mark, const char* which) {
        ASSERT_EQ(now.size(), 2u) << which;
        if (step.guides == Guides::Follow) {
          // The guide's present direction picks the axis: a quarter turn makes a vertical guide
          // horizontal, and it must then go through the mark's y and no longer its x.
          for (const photodoc::Guide& g : now)
            EXPECT_NEAR(g.pos, g.vertical ? mark.x : mark.y, step.slack + 0.5) << which << (g.vertical ? " v" : " h");
          // With both guides pointing the same way, one of the two axes would go unchecked.
          EXPECT_NE(now[0].vertical, now[1].vertical) << which;
          return;
        }
        for (std::size_t i = 0; i < now.size(); ++i) {
          // How much the canvas grew across the guide. A level guide moves by half of that, as the
          // centre does: if a width of 40 became 50, a vertical guide would move by 5.
          const double growth = was[i].vertical ? doc.width - colsBefore : doc.height - rowsBefore;
          EXPECT_EQ(now[i].vertical, was[i].vertical) << which;
          // A crop after the turn moves them on by its offset, which the
          // centre's move already holds.
          if (step.name.rfind("Rotate", 0) == 0) {
            EXPECT_NEAR(now[i].pos, was[i].pos + growth / 2, 1e-6) << which;
          }
        }
      };
      check_guides(doc.guides, guidesBefore, red, "document");
      // The scene's guides are checked apart from the document's, since the two are stored in
      // different places and a step has to move both.
      check_guides(scene_guides(*model), sceneGuidesBefore, green, "scene");
    }
    EXPECT_EQ(doc.dpi, step.dpi);
    EXPECT_TRUE(doc.validate(&error)) << error;

    const std::string after = whole(doc);
    // Goes the whole command back or forth. The turned crop made two history entries, so one undo
    // would stop halfway, between its rotation and its crop.
    const auto walk = [&](bool back) {
      for (int i = 0; i < step.history_steps; ++i) ASSERT_TRUE(back ? model->undo() : model->redo());
    };
    walk(true);
    EXPECT_EQ(whole(*model->divuzDocument()), before);
    walk(false);
    EXPECT_EQ(whole(*model->divuzDocument()), after);
    // Undoing a second time shows that the redo left a history that can still be walked, and that
    // it did not spoil the saved state.
    walk(true);
    EXPECT_EQ(whole(*model->divuzDocument()), before);
  }
}

TEST_F(ImageGeometryPartsTest, a_run_of_steps_undoes_to_the_start_and_redoes_to_its_end) {
  auto model = marked_document();
  const std::string start = whole(*model->divuzDocument());
  // Each of these makes a single history entry, which the loops below count on when they undo and
  // redo once for each name.
  const char* run[] = {"Rotate 30°", "16 bits", "Crop", "CMYK", "Image Size with a resolution", "Flip Vertical",
                       "Canvas Size anchor 2"};
  // states[0] is the start and states[i] the document after run[i - 1], hence the shifted index in
  // the messages.
  std::vector<std::string> states = {start};
  for (const char* name : run) {
    for (const Step& step : steps()) {
      if (step.name != name) continue;
      std::string error;
      ASSERT_TRUE(step.run(*model, &error)) << name << ": " << error;
      states.push_back(whole(*model->divuzDocument()));
    }
  }
  // Also catches a name that matches no step: it would be passed over in silence and leave the
  // list one short.
  ASSERT_EQ(states.size(), std::size(run) + 1);
  // The index is unsigned, so the loop ends at 1 and compares with i - 1; a condition of i >= 0
  // would never become false.
  for (std::size_t i = states.size() - 1; i > 0; --i) {
    ASSERT_TRUE(model->undo());
    EXPECT_EQ(whole(*model->divuzDocument()), states[i - 1]) << "undo of " << run[i - 1];
  }
  for (std::size_t i = 1; i < states.size(); ++i) {
    ASSERT_TRUE(model->redo());
    EXPECT_EQ(whole(*model->divuzDocument()), states[i]) << "redo of " << run[i - 1];
  }
  std::string why;
  EXPECT_TRUE(model->divuzDocument()->validate(&why)) << why;
}

TEST_F(ImageGeometryPartsTest, a_step_in_one_document_leaves_another_open_document_alone) {
  auto turned = marked_document();
  auto other = marked_document();
  const std::string untouched = whole(*other->divuzDocument());
  const std::size_t labels = other->historyLabels().size();
  std::string error;
  ASSERT_TRUE(turned->geometry().rotate(0, &error)) << error;
  ASSERT_TRUE(turned->geometry().cropToRect(2, 2, 20, 30, 0xFFFFFF, &error)) << error;
  // The undo belongs to the turned document's history only. The other must neither go back a step
  // nor gain one.
  ASSERT_TRUE(turned->undo());
  EXPECT_EQ(whole(*other->divuzDocument()), untouched);
  EXPECT_EQ(other->historyLabels().size(), labels);
  EXPECT_EQ(other->pathsJob().list().size(), 2u);
  // The turned document serves as the measure: its steps move channels but add and drop none, so
  // the counts have to agree.
  EXPECT_EQ(other->channelsAndMasks().channels().size(), turned->channelsAndMasks().channels().size());
}

TEST_F(ImageGeometryPartsTest, a_saved_psd_or_tiff_keeps_the_parts_where_the_step_put_them) {
  korvi::testing::TempDir dir;
  struct Format {
    const char* file;
    std::function<bool(WexoDivuzModel&, const std::filesystem::path&, std::string*)> write;
    std::function<bool(WexoDivuzModel&, const std::string&, std::string*)> read;
    // True for the TIFF, which carries data of the program's own beside the standard parts. The
    // checks on the selection and on where the guides end up depend on it.
    bool ownBlock;
  };
  const Format formats[] = {
      {"turned.tif", [](auto& m, const auto& p, auto* e) { return m.files().writeTIFFToURL(p, e); },
       [](auto& m, const auto& d, auto* e) { return m.files().openTIFFData(d, e); }, true},
      {"turned.psd", [](auto& m, const auto& p, auto* e) { return m.files().writePSDToURL(p, false, e); },
       [](auto& m, const auto& d, auto* e) { return m.files().openPSDData(d, e); }, false},
  };
  for (const Format& f : formats) {
    SCOPED_TRACE(f.file);
    auto model = marked_document();
    std::string error;
    ASSERT_TRUE(model->geometry().rotate(0, &error)) << error;
    // The turn made the canvas 30 wide and 40 high; this adds 4 to each. The parts are thus saved
    // after both a turn and a shift, away from where they were drawn.
    ASSERT_TRUE(model->geometry().resizeCanvasRows(44, 34, 0, 0xFFFFFF, &error)) << error;
    const photodoc::DivuzDocument& doc = *model->divuzDocument();
    ASSERT_TRUE(f.write(*model, dir / f.file, &error)) << error;
    std::string bytes;
    ASSERT_TRUE(platform::read_file(dir / f.file, &bytes));
    // A fresh model reads the file, so nothing the writing model still holds can stand in for
    // something missing from the file.
    auto reader = WexoDivuzModel::create();
    ASSERT_TRUE(f.read(*reader, bytes, &error)) << error;
    photodoc::DivuzDocument& back = *reader->divuzDocument();
    // Sizes are asserted first, since the centres below are measured over each document's own
    // canvas and would mean little if the sizes differed.
    ASSERT_EQ(back.width, doc.width);
    ASSERT_EQ(back.height, doc.height);
    EXPECT_EQ(back.dpi, doc.dpi);
    // Measured in the document that was saved, and then expected of the one read back.
    const Point red = red_on_background(doc);
    ASSERT_NE(back.background_layer(), nullptr);
    EXPECT_AT(red_on_background(back), red, 1e-9, "Background");
    EXPECT_AT(hidden_by_mask(back), red, 1e-9, "layer mask");
    ASSERT_EQ(back.alpha_channels.size(), doc.alpha_channels.size());
    for (std::size_t i = 0; i < back.alpha_channels.size(); ++i)
      EXPECT_EQ(back.alpha_channels[i].name, doc.alpha_channels[i].name);
    EXPECT_AT(inked(back, 0), red, 1e-9, "alpha channel");
    EXPECT_AT(inked(back, 1), green_on_background(doc), 1e-9, "Quick Mask");
    // The program's own block in a TIFF keeps the selection and that the
    // document was in Quick Mask mode.
    if (f.ownBlock) {
      EXPECT_AT(selected(back), red, 1e-9, "selection");
      // Index 1, behind the alpha channel, is where marked_document() put the Quick Mask; the file
      // must keep both the order and the flag.
      EXPECT_EQ(photodoc::quick_mask_channel_index(back), 1);
    }
    // A PSD holds every guide in its guides block; the TIFF keeps the
    // scene's in the paths text beside it.
    std::vector<photodoc::Guide> guides = doc.guides;
    std::vector<photodoc::Guide> made = scene_guides(*model);
    // For the PSD the scene's guides are expected behind the document's own, four in all; for the
    // TIFF only the document's two.
    if (!f.ownBlock) guides.insert(guides.end(), made.begin(), made.end());
    ASSERT_EQ(back.guides.size(), guides.size());
    for (std::size_t i = 0; i < back.guides.size(); ++i) {
      EXPECT_EQ(back.guides[i].vertical, guides[i].vertical);
      // A PSD stores guide positions in steps of 1/32 pixel, so nothing finer can be asked of it.
      // The halves used here fit that grid.
      EXPECT_NEAR(back.guides[i].pos, guides[i].pos, 1.0 / 32);
    }
    const std::vector<photodoc::Guide> shown = scene_guides(*reader);
    // The guides a PSD gave back as the document's own must not turn up in the scene as well, or
    // they would be there twice.
    ASSERT_EQ(shown.size(), f.ownBlock ? made.size() : 0u);
    for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_NEAR(shown[i].pos, made[i].pos, 1e-6);
    const std::vector<photodoc::PathRecord> records = photodoc::parse_paths_scene(back.paths_svg);
    ASSERT_FALSE(records.empty());
    for (const photodoc::PathRecord& record : records) {
      const std::vector<svgscene::Point> knots = path_anchors(record.data);
      ASSERT_EQ(knots.size(), 3u) << record.data;
      // A thousandth of a pixel is allowed for the knots, against 1e-9 for the pixel parts above.
      // Only the knot on the red mark is compared here.
      EXPECT_AT(knots[0], red, 1e-3, record.kind);
    }
  }
}

}  // namespace
}  // namespace skiabridge
