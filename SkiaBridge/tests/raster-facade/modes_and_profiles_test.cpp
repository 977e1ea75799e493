// ModesAndProfiles driven through its own interface: its answers without a
// document, the ACT file size rule at its edges, Convert Mode's return to
// the composite, and the profile preview across the adoption of another
// document.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/modes_and_profiles.h"
#include "testing/preview_canvas.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "testing/temp_dir.h"

namespace skiabridge {

namespace {

// Each test drives ModesAndProfiles through a WexoDivuzModel that SetUp makes afresh, so it starts
// without a document and can check refusals before calling open(). Modes are passed by number; the
// messages and names checked here show 0 as Bitmap, 1 as Grayscale, 2 as Indexed, 3 as RGB and 4
// as CMYK. Commands report through a bool and an error string, and their effect is read back from
// the model, its undo label or the bound canvas. The main thread is marked before the model is
// created.
class ModesAndProfilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    model_ = WexoDivuzModel::create();
  }
  // The drain runs before the fixture is destroyed, so queued work still finds model_ alive.
  void TearDown() override { platform::drain_main_queue(); }
  // A failed ASSERT in this helper returns from the helper alone; the calling test goes on.
  void open(int mode) {
    std::string error;
    ASSERT_TRUE(model_->files().newDocumentWithWidth(8, 6, 72, mode, 1, 0xFFFFFF, &error)) << error;
  }
  ModesAndProfiles& modes() { return model_->modes(); }

  std::shared_ptr<WexoDivuzModel> model_;
};

TEST_F(ModesAndProfilesTest, without_a_document_questions_answer_empty_and_commands_refuse) {
  EXPECT_EQ(modes().transitionBlockerForMode(1), "There is no raster document.");
  EXPECT_FALSE(modes().modeNeedsFlatten(2));
  // The two "no answer" values differ: -2 for the exact colours, -1 for the default depth.
  EXPECT_EQ(modes().indexedExactColors(), -2);
  EXPECT_EQ(modes().indexedDefaultExactDepth(), -1);
  EXPECT_TRUE(modes().colorTable().empty());
  EXPECT_EQ(modes().matchingPresetTableName(), "");

  korvi::testing::TempDir dir;
  // The std::function wrapper lets one loop check commands of different signatures. The Save ACT
  // entry captures dir by reference, so dir has to be declared before the table.
  const struct {
    const char* name;
    std::function<bool(ModesAndProfiles&, std::string*)> run;
  } commands[] = {
      {"Convert Mode", [](ModesAndProfiles& m, std::string* e) { return m.convertToMode(1, {}, e); }},
      {"Color Table",
       [](ModesAndProfiles& m, std::string* e) { return m.setColorTable(ModesAndProfiles::presetTable("System"), e); }},
      {"Save ACT", [&](ModesAndProfiles& m, std::string* e) { return m.saveColorTable(dir.path() / "t.act", e); }},
  };
  for (const auto& command : commands) {
    // A fresh string for each command, so that a message left by the previous one cannot satisfy
    // the check.
    std::string error;
    EXPECT_FALSE(command.run(modes(), &error)) << command.name;
    EXPECT_EQ(error, "There is no raster document.") << command.name;
  }
  // The refusal has to come before any file is created.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "t.act"));

  modes().beginICCProfilePreview({1, 2, 3});
  EXPECT_FALSE(modes().iccProfilePreviewArmed());
}

TEST_F(ModesAndProfilesTest, act_files_load_at_768_or_772_bytes_only) {
  open(2);
  korvi::testing::TempDir dir;
  // The table below keeps c_str() pointers into this string, so it must outlive the loop.
  const std::string notAct = "That is not an ACT colour table (.act = 768 or 772 bytes).";
  const struct {
    std::size_t bytes;
    const char* refusal;  // null: loads
  } cases[] = {
      {0, "The colour table file could not be read."},
      {767, notAct.c_str()},
      {768, nullptr},
      {771, notAct.c_str()},
      {772, nullptr},
      {773, notAct.c_str()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    std::string content(c.bytes, '\0');
    // The file size shifts the pattern: 768 % 256 is 0 and 772 % 256 is 4, so the first bytes are
    // 0 and 4. The 772-byte case therefore cannot pass on the table left by the 768-byte one.
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>((i * 5 + c.bytes) % 256);
    const std::filesystem::path path = dir.path() / (std::to_string(c.bytes) + ".act");
    ASSERT_TRUE(platform::write_file_atomically(path, content));
    // Taken anew for each case, because a refused load must keep the table of the last load that
    // succeeded.
    const std::vector<std::uint8_t> before = modes().colorTable();
    std::string error;
    const bool loaded = modes().loadColorTable(path, &error);
    if (c.refusal) {
      EXPECT_FALSE(loaded);
      EXPECT_EQ(error, c.refusal);
      EXPECT_EQ(modes().colorTable(), before);
      continue;
    }
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(model_->undoLabel(), "Color Table");
    // A 772-byte file has four bytes after the 256 RGB triples; they are not part of the table.
    EXPECT_EQ(modes().colorTable(), std::vector<std::uint8_t>(content.begin(), content.begin() + 768));
  }
}

TEST_F(ModesAndProfilesTest, convert_mode_hands_the_channel_view_back_to_the_composite) {
  auto canvas = std::make_shared<PreviewCanvas>();
  model_->bindToSkiaView(canvas);
  open(3);
  ChannelsAndMasks& channels = model_->channelsAndMasks();
  channels.setActiveChannel(2);
  // Active channel 2 reaches the compositor as bit 1, the value 2.
  ASSERT_EQ(canvas->compositor.channel_mask(), 1 << 1);
  std::string error;
  ASSERT_TRUE(modes().convertToMode(1, {}, &error)) << error;
  EXPECT_EQ(model_->modeName(), "Grayscale");
  EXPECT_EQ(model_->undoLabel(), "Convert Mode");
  // -1 stands for the composite in all three answers. Grayscale has a single colour channel, so a
  // view left on channel 2 would point at one the document no longer has.
  EXPECT_EQ(channels.activeChannel(), -1);
  EXPECT_EQ(channels.viewChannels(), -1);
  EXPECT_EQ(canvas->compositor.channel_mask(), -1);
}

TEST_F(ModesAndProfilesTest, flattening_first_clears_only_the_need_for_one_layer) {
  EXPECT_EQ(modes().transitionBlockerBeforeFlatten(2), "There is no raster document.");
  open(3);
  std::string error;
  // A second layer above the background is what makes the document need flattening; newLayer
  // returns 0 on failure.
  ASSERT_NE(model_->layers().newLayer("", "normal", 255, &error), 0u) << error;
  EXPECT_TRUE(modes().modeNeedsFlatten(2));
  EXPECT_FALSE(modes().transitionBlockerForMode(2).empty()) << "not flat yet";
  EXPECT_EQ(modes().transitionBlockerBeforeFlatten(2), "") << "RGB converts to Indexed once flat";
  // Flattening cannot help when the pair of modes itself is unsupported, so this blocker stays.
  EXPECT_EQ(modes().transitionBlockerBeforeFlatten(0), "RGB \u2192 Bitmap is not a supported conversion");
  // The two layers do not stop a conversion to CMYK, and the answers after it name CMYK as the
  // source mode.
  ASSERT_TRUE(modes().convertToMode(4, {}, &error)) << error;
  EXPECT_EQ(modes().transitionBlockerBeforeFlatten(0), "CMYK \u2192 Bitmap is not a supported conversion");
  EXPECT_EQ(modes().transitionBlockerBeforeFlatten(6), "");
}

TEST_F(ModesAndProfilesTest, bit_depth_converts_as_one_step_and_undoes_exactly) {
  std::string error;
  EXPECT_FALSE(modes().convertToBitDepth(16, &error));
  EXPECT_EQ(error, "No raster document.");
  open(3);
  EXPECT_FALSE(modes().convertToBitDepth(12, &error));
  EXPECT_EQ(error, "Depth must be 8 or 16 bits per channel.");
  // Asking for the depth the document already has succeeds, yet must not leave an undo step.
  EXPECT_TRUE(modes().convertToBitDepth(8, &error));
  EXPECT_FALSE(model_->canUndo()) << "the current depth records nothing";

  // The samples are written straight into the planes, outside the undo history. Row 2, column 3 of
  // plane 1 gets 62 + 51 + 5 = 118; larger sums keep their low eight bits.
  photodoc::PixelLayer& layer = *model_->divuzDocument()->background_layer();
  for (std::size_t k = 0; k < layer.planes.size(); ++k)
    for (std::int32_t r = 0; r < layer.planes[k].rows; ++r)
      for (std::int32_t c = 0; c < layer.planes[k].cols; ++c)
        layer.planes[k].row(r)[c] = static_cast<std::uint8_t>(r * 31 + c * 17 + k * 5);
  const auto samples = [&] {
    std::vector<std::uint8_t> out;
    // The layer is looked up on every call, because the conversion and the undo may put another
    // layer object in the document.
    const photodoc::PixelLayer& l = *model_->divuzDocument()->background_layer();
    for (const photodoc::Plane8& p : l.planes)
      for (std::int32_t r = 0; r < p.rows; ++r) out.insert(out.end(), p.row(r), p.row(r) + p.cols);
    return out;
  };
  const std::vector<std::uint8_t> before = samples();
  ASSERT_TRUE(modes().convertToBitDepth(16, &error)) << error;
  EXPECT_EQ(model_->files().bitDepth(), 16);
  EXPECT_EQ(model_->undoLabel(), "Convert to 16 Bits/Channel");
  ASSERT_TRUE(model_->undo());
  EXPECT_EQ(model_->files().bitDepth(), 8);
  EXPECT_EQ(samples(), before);
}

TEST_F(ModesAndProfilesTest, adopting_a_document_ends_the_preview_without_writing_the_old_profile) {
  open(3);
  // These bytes are not a real profile; the test compares them and never has them parsed.
  model_->divuzDocument()->icc_profile = {7, 7};
  model_->divuzDocument()->icc_name = "Own";
  modes().beginICCProfilePreview({1, 2, 3});
  ASSERT_TRUE(modes().iccProfilePreviewArmed());

  open(3);
  EXPECT_FALSE(modes().iccProfilePreviewArmed());
  // Bound after the second open(), so it names the adopted document and not the one it replaced.
  photodoc::DivuzDocument& next = *model_->divuzDocument();
  next.icc_profile = {9};
  next.icc_name = "Next";
  // With no preview armed this must change nothing. Had the saved state survived the adoption, {7,
  // 7} and "Own" would land in the new document.
  modes().endICCProfilePreview();
  EXPECT_EQ(next.icc_profile, std::vector<std::uint8_t>{9});
  EXPECT_EQ(next.icc_name, "Next");

  // A preview begun on the new document keeps the new document's profile.
  modes().beginICCProfilePreview({});
  // An empty preview profile still counts as a preview: it clears the bytes until the end call
  // puts {9} back.
  EXPECT_TRUE(next.icc_profile.empty());
  modes().endICCProfilePreview();
  EXPECT_EQ(next.icc_profile, std::vector<std::uint8_t>{9});
  EXPECT_EQ(next.icc_name, "Next");
}

}  // namespace

}  // namespace skiabridge
