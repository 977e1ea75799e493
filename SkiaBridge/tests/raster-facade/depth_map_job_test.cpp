// Depth maps written into the document through the raster facade: the four
// outputs, each one History step that undo takes back byte for byte, the
// refusals that leave the document alone, and the file's own depth, offered
// only while the picture still fits it.
#include "SkiaBridge/raster-facade/depth_map_job.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/image_geometry.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "platform/main_queue.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/layers/new_layers.h"
#include "testing/heif_depth_fixture.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace skiabridge {
namespace {

// A disparity ramp, near (large) on the right.
WexoDepthMap ramp(std::int64_t cols, std::int64_t rows, int orientation = 1) {
  // Samples run row by row from 0 at the top left to rows * cols - 1 at the bottom right. ramp(4,
  // 3) holds 0 to 11, so after normalising the two opposite corners are exactly 0 and 255, which
  // is what the tests look at.
  WexoDepthMap m;
  m.rows = rows;
  m.cols = cols;
  m.isDisparity = true;
  m.exifOrientation = orientation;
  m.origin = "test";
  for (std::int64_t y = 0; y < rows; ++y)
    for (std::int64_t x = 0; x < cols; ++x) m.samples.push_back(static_cast<float>(x + y * cols));
  return m;
}

// The size goes in front of the bytes, so a 2 x 3 plane and a 3 x 2 plane with the same content
// still differ. Rows are fetched one at a time and only cols bytes of each are taken, so any
// padding between rows stays out of the comparison.
void append_plane(std::string& out, const photodoc::Plane8& p) {
  out += std::to_string(p.rows) + "x" + std::to_string(p.cols) + ":";
  for (std::int32_t r = 0; r < p.rows; ++r) out.append(reinterpret_cast<const char*>(p.row(r)), static_cast<std::size_t>(p.cols));
}

// Everything a depth step may touch, as bytes.
std::string fingerprint(const photodoc::DivuzDocument& doc) {
  // Channels, root layers with their masks, the active layer and the selection are joined in a
  // fixed order, so two equal strings mean the same state in these parts. The pixel planes of
  // layers are not in it; a new layer shows through its id and name.
  std::string out;
  for (const photodoc::AlphaChannel& c : doc.alpha_channels) {
    out += c.name + "/" + std::to_string(c.overlayRGBA) + "/" + std::to_string(c.overlayOpacity);
    append_plane(out, c.plane);
  }
  for (const auto& layer : doc.layers.roots) {
    out += "L" + std::to_string(layer->id) + layer->name;
    // A layer without a mask adds nothing here, so gaining or losing a mask changes the string
    // even when the mask is uniformly white.
    if (layer->mask) {
      out += "M" + std::to_string(layer->mask->enabled) + std::to_string(layer->mask->linked);
      append_plane(out, layer->mask->plane);
    }
  }
  // The selection is read pixel by pixel through the document's own accessor, so the comparison is
  // of the values it reports and not of how they are stored.
  out += "S" + std::to_string(doc.active_layer);
  for (std::int32_t r = 0; r < doc.height; ++r)
    for (std::int32_t c = 0; c < doc.width; ++c) out += static_cast<char>(doc.selection_value_at(r, c));
  return out;
}

class DepthMapJobTest : public ::testing::Test {
 protected:
  // Tests that loop over cases call this again by hand: each call swaps in a fresh model with its
  // own document and history. Until open() has run the model has no raster document, which one of
  // the refusals relies on.
  void SetUp() override {
    platform::mark_main_thread();
    model_ = WexoDivuzModel::create();
  }

  // The default mode gives layers of three planes, which add_layer() needs. A failed ASSERT in
  // here leaves only this helper and not the calling test, because gtest implements it as a plain
  // return.
  void open(int width, int height, int mode = 3) {
    std::string error;
    ASSERT_TRUE(model_->files().newDocumentWithWidth(width, height, 72, mode, 0, 0xFFFFFF, &error)) << error;
  }

  // Adds a layer the size of the canvas with three planes of value 90, so it suits only documents
  // whose layers have three planes. The tests count on it becoming the active layer, since that is
  // where a mask is then written. It goes through the history, so the undo label is no longer
  // empty afterwards.
  std::uint64_t add_layer(const std::string& name) {
    std::vector<photodoc::Plane8> planes;
    for (int c = 0; c < 3; ++c) planes.push_back(photodoc::Plane8::allocate(doc().height, doc().width, 90));
    std::string error;
    const std::uint64_t id = photodoc::layer_ops::add_pixel_layer(doc(), model_->history(), name, std::move(planes),
                                                                  std::nullopt, {0, 0, doc().height, doc().width},
                                                                  doc().active_layer, "Add", &error);
    EXPECT_NE(id, 0u) << error;
    return id;
  }

  // Percentiles 0 and 100 clip nothing: the smallest sample becomes 0 and the largest 255. An
  // empty name leaves the choice to the job, which then uses "Depth" for a channel and "Depth Map"
  // for a layer.
  bool apply(const WexoDepthMap& map, std::int32_t output, const std::string& name = "", bool replace = false,
             std::int64_t* index = nullptr, std::string* error = nullptr, bool refine = false) {
    return model_->depth().applyDepthMap(map, false, 0, 100, refine, output, name, replace, index, error);
  }

  // The pointer is dereferenced unchecked, so this may be called only after open() or a file load
  // has succeeded.
  photodoc::DivuzDocument& doc() { return *model_->divuzDocument(); }

  std::shared_ptr<WexoDivuzModel> model_;
};

TEST_F(DepthMapJobTest, every_output_is_one_step_that_undo_takes_back_byte_for_byte) {
  struct Case {
    const char* what;
    std::int32_t output;
  } cases[] = {{"channel", kDepthOutputChannel},
               {"layer mask", kDepthOutputLayerMask},
               {"selection", kDepthOutputSelection},
               {"layer", kDepthOutputLayer}};
  for (const Case& c : cases) {
    // A fresh model for each output keeps the cases apart: the channel index must start at 0, and
    // the undo label must come from this step and not from the case before.
    SetUp();
    open(8, 6);
    // The mask output needs this layer, because the Background refuses a mask. It is added before
    // the fingerprint is taken, so the single undo below must stop short of removing it.
    add_layer("Upper");
    const std::string before = fingerprint(doc());
    const std::size_t layers = doc().layers.roots.size();
    // 7 is neither of the expected results, so a job that forgot to write the index would be
    // noticed. Channels report their position, here 0; the other outputs report -1.
    std::int64_t index = 7;
    std::string error;
    ASSERT_TRUE(apply(ramp(4, 3), c.output, "", false, &index, &error)) << c.what << ": " << error;
    EXPECT_EQ(model_->history().undo_label(), "Depth Map") << c.what;
    EXPECT_EQ(index, c.output == kDepthOutputChannel ? 0 : -1) << c.what;
    // Near (right) is white, far (left) black, at the corners.
    const photodoc::Plane8* written = nullptr;
    // Each branch finds the plane its output wrote and checks what is special to it. The selection
    // has no plane to point at, so it leaves the pointer null and reads its two corners through
    // the accessor.
    if (c.output == kDepthOutputChannel) {
      ASSERT_EQ(doc().alpha_channels.size(), 1u);
      EXPECT_EQ(doc().alpha_channels[0].name, "Depth");
      EXPECT_EQ(doc().alpha_channels[0].overlayOpacity, 128);
      written = &doc().alpha_channels[0].plane;
    } else if (c.output == kDepthOutputLayerMask) {
      const photodoc::Layer* active = doc().layers.find(doc().active_layer);
      ASSERT_TRUE(active->mask.has_value());
      EXPECT_TRUE(active->mask->enabled && active->mask->linked);
      written = &active->mask->plane;
    } else if (c.output == kDepthOutputLayer) {
      ASSERT_EQ(doc().layers.roots.size(), layers + 1);
      // The cast holds because this output adds a pixel layer and makes it the active one; the
      // count above has already shown that exactly one root layer was added.
      const auto* layer = static_cast<const photodoc::PixelLayer*>(doc().layers.find(doc().active_layer));
      EXPECT_EQ(layer->name, "Depth Map");
      ASSERT_EQ(layer->planes.size(), 3u);
      written = &layer->planes[1];
    } else {
      EXPECT_EQ(doc().selection_value_at(5, 7), 255);
      EXPECT_EQ(doc().selection_value_at(0, 0), 0);
    }
    // Row 5, column 7 is the last pixel of the 8 x 6 canvas and takes the largest sample, 11; row
    // 0, column 0 takes the smallest. The map is only 4 x 3, so this also shows that scaling up
    // keeps the extremes at the corners.
    if (written != nullptr) {
      EXPECT_EQ(written->row(5)[7], 255) << c.what;
      EXPECT_EQ(written->row(0)[0], 0) << c.what;
    }
    // One undo has to be enough. If the job had recorded a second step, part of the change would
    // remain and the fingerprints would differ.
    ASSERT_TRUE(model_->undo());
    EXPECT_EQ(fingerprint(doc()), before) << c.what << " was not undone exactly";
  }
}

TEST_F(DepthMapJobTest, refusals_name_the_reason_and_change_nothing) {
  // Each row describes a document, the request made of it and the sentence expected back. The
  // channel rows count the three colour channels as well: 3 + 12 + 1 = 16 just fits, 3 + 13 + 1 =
  // 17 does not, and replacing one of 13 adds none, so the total stays at 16.
  struct Case {
    const char* what;
    int mode;
    std::int32_t output;
    bool onBackground, locked, existingDepth;
    int extraChannels;
    bool replace;
    const char* sentence;  // null: accepted
  } cases[] = {
      {"bitmap layer", 0, kDepthOutputLayer, false, false, false, 0, false, "Bitmap and Indexed documents have no layers."},
      {"indexed mask", 2, kDepthOutputLayerMask, false, false, false, 0, false,
       "Bitmap and Indexed documents have no layer masks."},
      {"indexed channel", 2, kDepthOutputChannel, false, false, false, 0, false,
       "Bitmap and Indexed documents have no alpha channels."},
      {"background mask", 3, kDepthOutputLayerMask, true, false, false, 0, false,
       "The Background cannot have a layer mask; convert it to a layer first."},
      {"locked layer", 3, kDepthOutputLayerMask, false, true, false, 0, false, "A locked layer cannot take a mask."},
      {"existing name", 3, kDepthOutputChannel, false, false, true, 0, false, "A channel called \u201cDepth\u201d already exists."},
      {"3 + 12 + 1 channels", 3, kDepthOutputChannel, false, false, false, 12, false, nullptr},
      {"3 + 13 + 1 channels", 3, kDepthOutputChannel, false, false, false, 13, false, "A document can hold 16 channels."},
      {"replacing one of 13", 3, kDepthOutputChannel, false, false, true, 12, true, nullptr},
      {"unknown output", 3, 9, false, false, false, 0, false, "Depth Map: unknown output."},
      {"selection in bitmap", 0, kDepthOutputSelection, false, false, false, 0, false, nullptr},
  };
  for (const Case& c : cases) {
    SetUp();
    open(8, 6, c.mode);
    // Only mode 3 gets the extra layer, because add_layer() always builds three planes. With
    // onBackground set the Background stays active, which is what the mask refusal needs.
    if (!c.onBackground && c.mode == 3) {
      const std::uint64_t id = add_layer("Upper");
      doc().layers.find(id)->locked = c.locked;
    }
    // Fillers go straight into the document, past the history and its checks, with a plane of 6
    // rows and 8 columns to match the canvas.
    for (int i = 0; i < c.extraChannels; ++i) {
      photodoc::AlphaChannel ch;
      ch.name = "Alpha " + std::to_string(i);
      ch.plane = photodoc::Plane8::allocate(6, 8, 1);
      doc().alpha_channels.push_back(std::move(ch));
    }
    if (c.existingDepth) {
      photodoc::AlphaChannel ch;
      ch.name = "Depth";
      ch.plane = photodoc::Plane8::allocate(6, 8, 1);
      doc().alpha_channels.push_back(std::move(ch));
    }
    // Both are taken after the setup and just before the request, so whatever differs later was
    // done by the refused job itself.
    const std::string before = fingerprint(doc());
    const std::string label = model_->history().undo_label();
    std::string error;
    const bool ok = apply(ramp(4, 3), c.output, "", c.replace, nullptr, &error);
    // Accepted rows are there to mark the edge of a refusal, so only success is checked and the
    // comparisons with the state before are skipped.
    if (c.sentence == nullptr) {
      EXPECT_TRUE(ok) << c.what << ": " << error;
      continue;
    }
    EXPECT_FALSE(ok) << c.what;
    EXPECT_EQ(error, c.sentence) << c.what;
    EXPECT_EQ(fingerprint(doc()), before) << c.what;
    // An unchanged label shows that the refusal left no step in the history, which the document's
    // bytes alone could not tell.
    EXPECT_EQ(model_->history().undo_label(), label) << c.what;
  }
  // A new model without open() has no document, and the job must say so instead of reaching for
  // one.
  SetUp();
  std::string error;
  EXPECT_FALSE(apply(ramp(4, 3), kDepthOutputLayer, "", false, nullptr, &error));
  EXPECT_EQ(error, "There is no raster document.");
  open(8, 6);
  WexoDepthMap shortMap = ramp(4, 3);
  // Eleven samples for a 4 x 3 map: a count that does not match rows * cols is refused before
  // anything is written, with the same sentence as an empty map.
  shortMap.samples.pop_back();
  EXPECT_FALSE(apply(shortMap, kDepthOutputLayer, "", false, nullptr, &error));
  EXPECT_EQ(error, "Depth Map: the depth data is empty.");
  WexoDepthMap flat = ramp(4, 3);
  // The call bypasses apply(), which fixes the percentiles at 0 and 100. Here low is 60 and high
  // is 40, and the normaliser's own message must come through unchanged.
  EXPECT_FALSE(model_->depth().applyDepthMap(flat, false, 60, 40, false, kDepthOutputLayer, "", false, nullptr, &error));
  EXPECT_EQ(error, "normalize: the percentiles must satisfy 0 <= low < high <= 100");
}

TEST_F(DepthMapJobTest, replacing_a_channel_keeps_its_place_colour_and_opacity) {
  open(8, 6);
  // The channel to be replaced sits between two others, so a job that removed it and appended a
  // new one would be caught by the index and by the name that follows. The colour and opacity
  // differ from what a new channel gets, such as the opacity of 128.
  for (const char* name : {"First", "Depth", "Last"}) {
    photodoc::AlphaChannel ch;
    ch.name = name;
    ch.plane = photodoc::Plane8::allocate(6, 8, 7);
    ch.overlayRGBA = 0x00FF00FF;
    ch.overlayOpacity = 40;
    doc().alpha_channels.push_back(std::move(ch));
  }
  // The lookup compares names exactly: another case does not match, and an empty name finds
  // nothing instead of falling back to the default.
  EXPECT_EQ(model_->depth().depthAlphaChannelIndexNamed("Depth"), 1);
  EXPECT_EQ(model_->depth().depthAlphaChannelIndexNamed("depth"), -1);
  EXPECT_EQ(model_->depth().depthAlphaChannelIndexNamed(""), -1);
  std::int64_t index = -1;
  std::string error;
  // The name is left empty on purpose. The job resolves it to "Depth" first and then finds the
  // channel at index 1, so replacing works with the default name too.
  ASSERT_TRUE(apply(ramp(4, 3), kDepthOutputChannel, "", true, &index, &error)) << error;
  EXPECT_EQ(index, 1);
  ASSERT_EQ(doc().alpha_channels.size(), 3u);
  EXPECT_EQ(doc().alpha_channels[1].name, "Depth");
  EXPECT_EQ(doc().alpha_channels[1].overlayRGBA, 0x00FF00FFu);
  EXPECT_EQ(doc().alpha_channels[1].overlayOpacity, 40);
  EXPECT_EQ(doc().alpha_channels[1].plane.row(5)[7], 255);
  EXPECT_EQ(doc().alpha_channels[2].name, "Last");
  ASSERT_TRUE(model_->undo());
  // 7 is the value the plane was filled with, so the undo has brought back the old pixels and not
  // just the old name.
  EXPECT_EQ(doc().alpha_channels[1].plane.row(5)[7], 7);
}

TEST_F(DepthMapJobTest, a_turned_map_is_made_upright_before_it_is_scaled) {
  // 3 cols x 2 rows stored, orientation 6: upright it is 2 cols x 3 rows;
  // the stored top row becomes the right column.
  open(2, 3);
  // The document is exactly as large as the upright map, so no interpolation blurs the result and
  // each sample can be checked alone. Scaling the stored 3 x 2 map to 2 x 3 before turning it
  // would mix neighbouring samples.
  WexoDepthMap m = ramp(3, 2, 6);  // 0 1 2 / 3 4 5
  std::string error;
  ASSERT_TRUE(apply(m, kDepthOutputChannel, "Turned", false, nullptr, &error)) << error;
  const photodoc::Plane8& p = doc().alpha_channels.back().plane;
  // Upright: 3 0 / 4 1 / 5 2, normalised over 0..5.
  const int expected[3][2] = {{153, 0}, {204, 51}, {255, 102}};
  // Each value is sample / 5 * 255: 3 gives 153, 4 gives 204, 1 gives 51 and 2 gives 102. A turn
  // the other way would put 2 at the top left and give 102 there.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 2; ++c) EXPECT_EQ(p.row(r)[c], expected[r][c]) << r << "," << c;
}

TEST_F(DepthMapJobTest, new_layers_put_the_depth_in_lightness_or_black) {
  struct Case {
    int mode;
    // The length doubles as the expected number of planes. In mode 5 only the first plane carries
    // depth and the other two stay at 128; in mode 4 the depth is in the fourth plane and the
    // first three are fixed at 255.
    std::vector<int> corner;  // plane values at the near corner
  } cases[] = {{1, {255}}, {3, {255, 255, 255}}, {4, {255, 255, 255, 255}}, {5, {255, 128, 128}}};
  for (const Case& c : cases) {
    SetUp();
    open(8, 6, c.mode);
    std::string error;
    ASSERT_TRUE(apply(ramp(4, 3), kDepthOutputLayer, "", false, nullptr, &error)) << c.mode << ": " << error;
    const auto* layer = static_cast<const photodoc::PixelLayer*>(doc().layers.find(doc().active_layer));
    ASSERT_EQ(layer->planes.size(), c.corner.size()) << c.mode;
    for (std::size_t i = 0; i < c.corner.size(); ++i) EXPECT_EQ(layer->planes[i].row(5)[7], c.corner[i]) << c.mode;
    // Far: depth 0 in the depth plane, the fixed planes unchanged.
    const std::size_t depthPlane = c.mode == 4 ? 3 : 0;
    // The near corner alone could not tell a depth plane from a constant one in mode 4, where all
    // four are 255. At the far corner the depth plane falls to 0 while the first plane is still
    // 255.
    EXPECT_EQ(layer->planes[depthPlane].row(0)[0], 0) << c.mode;
    if (c.mode == 4) EXPECT_EQ(layer->planes[0].row(0)[0], 255);
  }
}

TEST_F(DepthMapJobTest, refinement_is_guided_by_the_composite_and_the_proxy_is_fitted) {
  open(8, 6);
  std::string error;
  // Both channels go into one document under different names, since a second "Refined" would be
  // refused as a duplicate. They are appended in call order, so index 0 is the refined one and
  // index 1 the plain one.
  ASSERT_TRUE(apply(ramp(4, 3), kDepthOutputChannel, "Refined", false, nullptr, &error, true)) << error;
  ASSERT_TRUE(apply(ramp(4, 3), kDepthOutputChannel, "Plain", false, nullptr, &error, false)) << error;
  // A flat picture: the guided filter smooths the map the bilinear road keeps.
  const photodoc::Plane8& refined = doc().alpha_channels[0].plane;
  const photodoc::Plane8& plain = doc().alpha_channels[1].plane;
  EXPECT_EQ(plain.row(5)[7], 255);
  // Smoothing mixes the brightest corner with darker neighbours, so it must end below the 255 the
  // plain channel keeps. The exact value depends on the filter and is not pinned.
  EXPECT_LT(refined.row(5)[7], 255);
  std::int32_t w = 0, h = 0;
  std::int64_t rowBytes = 0;
  // A limit of 2 is smaller than the picture, yet the whole 8 x 6 comes back, so so small a
  // request does not shrink it. Rows are packed: 8 pixels of four bytes make 32, and 6 rows make
  // 192 bytes.
  const auto proxy = model_->depth().depthProxyRGBAWithMaxDim(2, &w, &h, &rowBytes);
  EXPECT_EQ(w, 8);
  EXPECT_EQ(h, 6);
  EXPECT_EQ(rowBytes, 32);
  EXPECT_EQ(proxy.size(), 8u * 6u * 4u);
}

class EmbeddedDepthTest : public DepthMapJobTest {
 protected:
  // Returns a bool so that callers can stop with ASSERT_TRUE. The file name is the same each time,
  // so a second call within a test replaces the first picture.
  bool make(const korvi::testing::DepthHeicOptions& options) {
    path_ = dir_ / "portrait.heic";
    std::string why;
    if (!korvi::testing::make_depth_heic(path_, options, &why)) {
      ADD_FAILURE() << "the depth HEIC could not be made: " << why;
      return false;
    }
    return true;
  }
  korvi::testing::TempDir dir_;
  std::filesystem::path path_;
};

bool have_peers() {
  for (const char* program : {"convert", "exiftool", "heif-enc", "heif-info"}) {
    // "command -v" is built into the shell, hence the detour through sh; its exit status tells
    // whether the program is on the path. The first missing one ends the search.
    if (!korvi::testing::run_program({"/bin/sh", "-c", std::string("command -v ") + program + " >/dev/null"})) return false;
  }
  return true;
}

TEST_F(EmbeddedDepthTest, a_portrait_heic_gives_its_depth_with_the_photos_orientation) {
  if (!have_peers()) GTEST_SKIP() << "ImageMagick, exiftool or libheif-examples is not installed";
  korvi::testing::DepthHeicOptions options;
  // Orientation 6 means the stored picture must be turned a quarter clockwise to be upright, so
  // width and height trade places on the way to the document.
  options.exif_orientation = 6;
  ASSERT_TRUE(make(options));
  // The peers read our splice as a phone's file.
  std::string info, orientation;
  ASSERT_TRUE(korvi::testing::run_program_output({"heif-info", path_.string()}, &info));
  EXPECT_NE(info.find("depth channel: yes"), std::string::npos) << info;
  // -n asks for the raw number and -s3 for the value without its tag name, so the output is just
  // "6" and a newline. std::stoi further down stops at that newline.
  ASSERT_TRUE(korvi::testing::run_program_output({"exiftool", "-s3", "-n", "-Orientation", path_.string()}, &orientation));
  EXPECT_EQ(orientation, "6\n");

  std::string error;
  ASSERT_TRUE(model_->files().openImageAtPath(path_.string(), &error)) << error;
  EXPECT_EQ(doc().width, 48);  // shown turned
  EXPECT_EQ(doc().height, 64);
  // The job has to be told which file the document came from; later availability checks compare
  // the file and the picture with what was noted here.
  model_->depth().noteOpenedFile(path_);
  std::string reason;
  EXPECT_TRUE(model_->depth().embeddedDepthAvailable(path_, &reason)) << reason;
  const auto map = depth_source::embeddedDepthAtURL(path_, &error);
  ASSERT_TRUE(map) << error;
  // The map comes back as stored, 32 x 24 and not yet turned, although the document is already
  // upright at 48 x 64. It carries the orientation along so that applyDepthMap can turn it.
  EXPECT_EQ(map->cols, 32);
  EXPECT_EQ(map->rows, 24);
  EXPECT_TRUE(map->isDisparity);
  EXPECT_EQ(map->exifOrientation, std::stoi(orientation));
  EXPECT_EQ(map->origin, "embedded");
  // The stored ramp is white on the left: lossless, so the ends are exact.
  EXPECT_FLOAT_EQ(map->samples.front(), 1.0f);
  // Index 31 is the last sample of the first row, as a row has 32 of them, so the two checks cover
  // the left and the right end of the ramp.
  EXPECT_FLOAT_EQ(map->samples[31], 0.0f);

  ASSERT_TRUE(model_->depth().applyDepthMap(*map, false, 0, 100, false, kDepthOutputChannel, "", false, nullptr, &error))
      << error;
  // The stored left (near) edge is the upright top after a clockwise turn.
  const photodoc::Plane8& p = doc().alpha_channels.back().plane;
  // Column 24 is in the middle of the 48, away from the sides. Stored column c becomes upright row
  // c in this turn, so the near column 0 lands in row 0 and the far column 31 ends up at row 63.
  EXPECT_EQ(p.row(0)[24], 255);
  EXPECT_EQ(p.row(63)[24], 0);
}

TEST_F(EmbeddedDepthTest, the_files_depth_is_offered_only_while_the_picture_still_fits_it) {
  if (!have_peers()) GTEST_SKIP() << "ImageMagick, exiftool or libheif-examples is not installed";
  ASSERT_TRUE(make({}));
  std::string error, reason;
  ASSERT_TRUE(model_->files().openImageAtPath(path_.string(), &error)) << error;
  model_->depth().noteOpenedFile(path_);
  ASSERT_TRUE(model_->depth().embeddedDepthAvailable(path_, &reason)) << reason;

  const char* changed = "The picture's size or orientation has changed since the file was opened.";
  // A flip keeps width and height, so comparing sizes would miss it; laying the stored depth over
  // the mirrored picture would put near and far on the wrong sides.
  ASSERT_TRUE(model_->geometry().flip(0, &error)) << error;  // same size, other orientation
  EXPECT_FALSE(model_->depth().embeddedDepthAvailable(path_, &reason));
  EXPECT_EQ(reason, changed);
  ASSERT_TRUE(model_->undo());
  // The offer returns after the undo, so the check looks at the present state of the picture and
  // does not remember that it was once changed.
  EXPECT_TRUE(model_->depth().embeddedDepthAvailable(path_, &reason)) << reason;
  ASSERT_TRUE(model_->geometry().rotate(0, &error)) << error;
  EXPECT_FALSE(model_->depth().embeddedDepthAvailable(path_, &reason));
  // The rotation is undone first, so that the next refusal can only come from the file and not
  // from the picture.
  ASSERT_TRUE(model_->undo());

  // Another file at the same place.
  std::filesystem::last_write_time(path_, std::filesystem::last_write_time(path_) + std::chrono::seconds(5));
  // Only the modification time was moved, by five seconds, and the content is the same. That alone
  // is enough for the file to count as another one.
  EXPECT_FALSE(model_->depth().embeddedDepthAvailable(path_, &reason));
  EXPECT_EQ(reason, "The file has changed since it was opened.");
}

TEST_F(EmbeddedDepthTest, auxiliary_pictures_count_as_depth_only_by_their_type) {
  if (!have_peers()) GTEST_SKIP() << "ImageMagick, exiftool or libheif-examples is not installed";
  struct Case {
    const char* type;
    bool depth;
    bool disparity;
  } cases[] = {
      {"urn:mpeg:hevc:2015:auxid:2", true, true},           // MPEG depth, brighter nearer
      {"urn:mpeg:mpegB:cicp:systems:auxiliary:depth", true, true},
      {"urn:example:photo:aux:disparity", true, true},      // a camera's disparity picture
      {"urn:example:photo:aux:portraitmatte", false, false},
  };
  for (const Case& c : cases) {
    korvi::testing::DepthHeicOptions options;
    options.aux_type = c.type;
    // Every case rewrites the same path with another auxiliary type. The picture itself does not
    // change, so the type alone decides the outcome.
    ASSERT_TRUE(make(options)) << c.type;
    std::string reason, error;
    // The quick check and the actual load are asked about the same file and have to agree;
    // otherwise the depth could be offered and then fail to load.
    EXPECT_EQ(depth_source::embeddedDepthAvailableAtURL(path_, &reason), c.depth) << c.type << ": " << reason;
    const auto map = depth_source::embeddedDepthAtURL(path_, &error);
    ASSERT_EQ(map.has_value(), c.depth) << c.type << ": " << error;
    if (map) {
      EXPECT_EQ(map->isDisparity, c.disparity) << c.type;
      EXPECT_EQ(map->cols, 32) << c.type;
    } else {
      EXPECT_EQ(error, "This file carries no depth data.");
    }
  }
}

TEST_F(EmbeddedDepthTest, files_without_depth_and_missing_files_say_why) {
  if (!have_peers()) GTEST_SKIP() << "ImageMagick, exiftool or libheif-examples is not installed";
  const auto jpeg = dir_ / "plain.jpg";
  ASSERT_TRUE(korvi::testing::run_program({"convert", "-size", "16x8", "xc:gray", jpeg.string()}));
  const auto heic = dir_ / "plain.heic";
  ASSERT_TRUE(korvi::testing::run_program({"heif-enc", "-o", heic.string(), jpeg.string()}));
  const auto text = dir_ / "notes.txt";
  // The stream is a temporary and closes at the end of the statement, so the text is on disk
  // before the cases read it.
  std::ofstream(text) << "no picture";
  struct Case {
    // An empty optional stands for a document that has no file behind it, which gets its own
    // reason, different from that for a path that no longer exists.
    std::optional<std::filesystem::path> url;
    const char* reason;
  } cases[] = {
      {std::nullopt, "This document was not opened from a file on disk."},
      {dir_ / "gone.heic", "The document's file is no longer where it was opened from."},
      {text, "The document's file is not an image Korvi can open."},
      {jpeg, "This file carries no depth data. iPhone writes it into the original HEIC (Portrait mode); a JPEG or an "
             "edited export loses it."},
      {heic, "This file carries no depth data. iPhone writes it into the original HEIC (Portrait mode); a JPEG or an "
             "edited export loses it."},
  };
  for (const Case& c : cases) {
    std::string reason;
    EXPECT_FALSE(depth_source::embeddedDepthAvailableAtURL(c.url, &reason));
    EXPECT_EQ(reason, c.reason);
  }
  std::string error;
  // Loading reports a shorter sentence than the availability check does for the same file, so the
  // two texts are pinned separately.
  EXPECT_FALSE(depth_source::embeddedDepthAtURL(heic, &error));
  EXPECT_EQ(error, "This file carries no depth data.");
  EXPECT_FALSE(depth_source::embeddedDepthAtURL(std::nullopt, &error));
  EXPECT_EQ(error, "There is no file to read the depth from.");
}

TEST_F(DepthMapJobTest, a_saved_psd_names_the_depth_channel_for_exiftool) {
  if (!korvi::testing::run_program({"/bin/sh", "-c", "command -v exiftool >/dev/null"})) GTEST_SKIP() << "exiftool is not installed";
  open(16, 12);
  std::string error;
  ASSERT_TRUE(apply(ramp(4, 3), kDepthOutputChannel, "", false, nullptr, &error)) << error;
  korvi::testing::TempDir dir;
  const auto psd = dir / "depth.psd";
  ASSERT_TRUE(model_->files().writePSDToURL(psd, false, &error)) << error;
  std::string names;
  ASSERT_TRUE(korvi::testing::run_program_output({"exiftool", "-s3", "-AlphaChannelsNames", psd.string()}, &names));
  // The match is exact: one name and the newline exiftool prints. An extra or unnamed channel in
  // the saved file would fail it.
  EXPECT_EQ(names, "Depth\n");
}

TEST(DepthSource, grey_pictures_decode_by_their_depth_and_the_model_is_not_installed) {
  if (!korvi::testing::run_program({"/bin/sh", "-c", "command -v convert >/dev/null"})) GTEST_SKIP() << "ImageMagick is not installed";
  korvi::testing::TempDir dir;
  struct Case {
    const char* depth;
    // White is full scale at either bit depth, so both cases expect 1. A 16-bit sample divided by
    // 255, or cut to its low byte, would not give a matching range.
    float white;
  } cases[] = {{"8", 255.0f / 255.0f}, {"16", 65535.0f / 65535.0f}};
  for (const Case& c : cases) {
    const auto png = dir / (std::string("grey") + c.depth + ".png");
    // The gradient runs from black at the top to white at the bottom, so the first sample is 0 and
    // the last is full scale. Colour type 0 forces a true greyscale PNG.
    ASSERT_TRUE(korvi::testing::run_program({"convert", "-size", "4x2", "gradient:black-white", "-depth", c.depth,
                                             "-define", "png:color-type=0", png.string()}));
    std::ifstream in(png, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string error;
    const auto map = depth_source::depthMapFromImageData(bytes, true, "nuvra", &error);
    ASSERT_TRUE(map) << error;
    EXPECT_EQ(map->cols, 4);
    EXPECT_EQ(map->rows, 2);
    EXPECT_EQ(map->origin, "nuvra");
    EXPECT_FLOAT_EQ(map->samples.front(), 0.0f);
    EXPECT_FLOAT_EQ(map->samples.back(), c.white);
  }
  std::string error;
  EXPECT_FALSE(depth_source::depthMapFromImageData({}, true, "nuvra", &error));
  EXPECT_EQ(error, "The depth picture is empty.");
  const std::uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_FALSE(depth_source::depthMapFromImageData(junk, true, "nuvra", &error));
  EXPECT_EQ(error, "The depth picture could not be decoded.");
  // A header that promises 9000 x 9000 grey pixels is refused before a sample is made.
  const auto huge = dir / "huge.png";
  // The header claims 9000 x 9000, but the data holds only 16 rows of 9001 zero bytes, a filter
  // byte and 9000 samples each. The file stays tiny, with valid checksums, so the claimed size is
  // what stands out.
  ASSERT_TRUE(korvi::testing::run_program(
      {"/usr/bin/python3", "-c",
       "import struct, sys, zlib\n"
       "def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d))\n"
       "ihdr = struct.pack('>IIBBBBB', 9000, 9000, 8, 0, 0, 0, 0)\n"
       "idat = zlib.compress(b'\\0' * 9001 * 16)\n"
       "open(sys.argv[1], 'wb').write(b'\\x89PNG\\r\\n\\x1a\\n' + chunk(b'IHDR', ihdr) + chunk(b'IDAT', idat) + chunk(b'IEND', b''))",
       huge.string()}));
  std::ifstream big(huge, std::ios::binary);
  const std::vector<std::uint8_t> header{std::istreambuf_iterator<char>(big), std::istreambuf_iterator<char>()};
  EXPECT_FALSE(depth_source::depthMapFromImageData(header, true, "nuvra", &error));
  EXPECT_EQ(error, "The depth picture could not be read.");

  std::string reason;
  EXPECT_FALSE(depth_source::onDeviceModelAvailable(&reason));
  EXPECT_EQ(reason, "The on-device depth model is not installed.");
  const std::vector<std::uint8_t> rgba(16, 0);
  // A row of two RGBA pixels needs 8 bytes, so a stride of 7 is no usable picture. The next call
  // passes 8 and gets as far as the missing model, which shows that the picture is checked first.
  EXPECT_FALSE(depth_source::estimateDepthOnDeviceRGBA(rgba, 2, 2, 7, &error));
  EXPECT_EQ(error, "There is no picture to estimate the depth of.");
  EXPECT_FALSE(depth_source::estimateDepthOnDeviceRGBA(rgba, 2, 2, 8, &error));
  EXPECT_EQ(error, "The on-device depth model is not installed.");
}

}  // namespace
}  // namespace skiabridge
