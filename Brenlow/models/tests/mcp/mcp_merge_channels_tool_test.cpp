// "bq_merge_channels" over a stand-in desk of real raster documents and the
// real Merge Channels command: the candidate list, a merge into RGB that
// names the sources it closed and the edited one it kept open, and the
// refusals in the order the arguments are checked.

#include "Brenlow/models/mcp/mcp_merge_channels_tool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/channels_and_masks.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/modes_and_profiles.h"
#include "platform/main_queue.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/pixel_layer.h"

namespace brenlow {
namespace {

using json = nlohmann::json;

// Merges channels on a desk of in-memory documents that stands where the application's open
// windows would be. The address of a DeskDocument is its key in the hooks, so the desk holds each
// one by pointer and can grow without moving it. For each request, merge builds the commands on
// top of those hooks and hands them to the tool as a road with a candidate list and a merge.
// Sources are closed through the main queue, so they stay on the desk until it is drained.
struct DeskDocument {
  std::shared_ptr<skiabridge::WexoDivuzModel> model;
  std::string name;
  bool edited = false;
};

class MergeChannelsTool : public ::testing::Test {
 protected:
  void SetUp() override { platform::mark_main_thread(); }
  // Closings still queued use hooks that point into this fixture, so they have to run before it is
  // destroyed.
  void TearDown() override { platform::drain_main_queue(); }

  // Mode 1 is grayscale and mode 3 RGB. A document starts at 8 bits and is converted afterwards
  // when 16 are asked for. The returned pointer is owned by the desk and is valid until the
  // document is closed.
  DeskDocument* add(int mode, const std::string& name, int width = 6, int height = 4, int depth = 8) {
    auto doc = std::make_unique<DeskDocument>();
    doc->model = skiabridge::WexoDivuzModel::create();
    std::string error;
    EXPECT_TRUE(doc->model->files().newDocumentWithWidth(width, height, 150, mode, 1, 0xFFFFFF, &error)) << error;
    if (depth == 16) {
      EXPECT_TRUE(doc->model->modes().convertToBitDepth(16, &error)) << error;
    }
    doc->name = name;
    desk_.push_back(std::move(doc));
    return desk_.back().get();
  }
  // Compares addresses without following them, so it may be asked about a document that has
  // already been closed and destroyed.
  bool open(const DeskDocument* d) const {
    return std::any_of(desk_.begin(), desk_.end(), [d](const auto& o) { return o.get() == d; });
  }

  // The tool as the window showing `front` runs it.
  json merge(DeskDocument* front, const json& args) {
    WexoChannelCommands::Hooks hooks;
    hooks.frame.model = [front] { return front->model; };
    hooks.frame.reportError = [this](const std::string& text) { reports_.push_back(text); };
    hooks.documents = [this] {
      std::vector<WexoChannelCommands::OpenDocument> out;
      // Listed in desk order, which is what the source numbers in a request follow.
      for (const auto& d : desk_) out.push_back({d.get(), d->model, d->name});
      return out;
    };
    // The merged document is added at the end of the desk, where the tests find it with
    // desk_.back().
    hooks.openUntitled = [this](const WexoNewDocModel& s) -> std::optional<WexoChannelCommands::OpenDocument> {
      DeskDocument* d = add(s.divuzMode, s.name, int(s.pixelWidth), int(s.pixelHeight));
      return WexoChannelCommands::OpenDocument{d, d->model, d->name};
    };
    auto doc = [](const void* key) { return const_cast<DeskDocument*>(static_cast<const DeskDocument*>(key)); };
    hooks.markEdited = [doc](const void* key) { doc(key)->edited = true; };
    hooks.hasUnsavedChanges = [doc](const void* key) { return doc(key)->edited; };
    // Erasing the entry also destroys the DeskDocument, so its key must not be followed after
    // this.
    hooks.close = [this](const void* key) {
      std::erase_if(desk_, [key](const auto& d) { return d.get() == key; });
    };
    // Only queues the block. The sources are thus still there when the tool writes its reply, and
    // go when the queue is drained.
    hooks.post = [](std::function<void()> block) { platform::main_queue_post(std::move(block)); };
    // Kept: the sources close on a later turn, through the commands.
    commands_ = WexoChannelCommands::create(std::move(hooks));
    // The road's functions each hold a share of the commands, so these live through the call
    // whatever happens to the member.
    std::shared_ptr<WexoChannelCommands> commands = commands_;
    WexoMCPMergeRoad road;
    road.candidates = [commands] { return commands->mergeCandidates(); };
    road.merge = [commands](const WexoMergeChannelsValues& values,
                            const std::vector<WexoChannelCommands::OpenDocument>& candidates, std::int64_t rows,
                            std::int64_t cols, double dpi, std::vector<const void*>* closing) {
      return commands->mergeChannels(values, candidates, rows, cols, dpi, closing);
    };
    return mcp_bq_merge_channels(*front->model, args, road);
  }

  std::vector<std::unique_ptr<DeskDocument>> desk_;
  std::vector<std::string> reports_;
  std::shared_ptr<WexoChannelCommands> commands_;
};

TEST_F(MergeChannelsTool, sources_are_the_grayscale_documents_of_this_size_in_desk_order) {
  add(3, "colour");
  DeskDocument* first = add(1, "");
  add(1, "wide", 9, 4);
  add(1, "deep.tif", 6, 4, 16);
  // The colour document and the 9 × 4 one are left out, and a different bit depth is no obstacle.
  // Numbers count the candidates, not the desk: deep.tif is fourth on the desk but doc 1. A
  // document without a name is listed as Untitled 1.
  EXPECT_EQ(merge(first, {{"action", "LIST_SOURCES"}}),
            (json{{"ok", true},
                  {"documents",
                   {{{"doc", 0}, {"title", "Untitled 1"}, {"bit_depth", 8}},
                    {{"doc", 1}, {"title", "deep.tif"}, {"bit_depth", 16}}}},
                  {"width", 6},
                  {"height", 4},
                  {"channels_per_mode", {{"rgb", 3}, {"cmyk", 4}, {"lab", 3}}}}));
}

TEST_F(MergeChannelsTool, a_merge_makes_the_document_and_reports_which_sources_closed) {
  DeskDocument* red = add(1, "photo.Red");
  DeskDocument* green = add(1, "photo.Green");
  DeskDocument* blue = add(1, "photo.Blue");
  // Marks unsaved changes, which is why this source stays open after the merge.
  green->edited = true;
  std::uint8_t value = 10;
  // Adds 20 before each store, so the last pixel of the 6 × 4 image becomes 30 in red, 50 in green
  // and 70 in blue. Three different values show which source went to which channel.
  for (DeskDocument* d : {red, green, blue})
    d->model->divuzDocument()->background_layer()->planes[0].row(3)[5] = value += 20;
  // The sources are out of order on purpose: the red channel comes from document 2 with 70, green
  // from document 0 with 30 and blue from document 1 with 50.
  const json reply = merge(red, {{"mode", "RGB"}, {"sources", {2, 0, 1}}});
  ASSERT_EQ(reply["ok"], true) << reply.dump() << (reports_.empty() ? "" : reports_.back());
  EXPECT_EQ(reply["step"], "Merge Channels");
  EXPECT_EQ(reply["mode"], "RGB") << "the mode as the request wrote it";
  EXPECT_EQ(reply["width"], 6);
  EXPECT_EQ(reply["height"], 4);
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(reply["sources"], (json{2, 0, 1}));
  EXPECT_EQ(reply["closed_sources"], (json{2, 0}));
  EXPECT_EQ(reply["open_sources"], (json{1}));
  // Three sources and the new document: the closings are queued but have not run yet.
  ASSERT_EQ(desk_.size(), 4u);
  const DeskDocument& merged = *desk_.back();
  EXPECT_EQ(merged.model->mode(), 3);
  const auto& planes = merged.model->divuzDocument()->background_layer()->planes;
  EXPECT_EQ(planes[0].row(3)[5], 70) << "red from the third source";
  EXPECT_EQ(planes[1].row(3)[5], 30);
  EXPECT_EQ(planes[2].row(3)[5], 50);
  // Runs the queued closings; from here red and blue point to destroyed documents and may only be
  // compared.
  platform::drain_main_queue();
  EXPECT_FALSE(open(red));
  EXPECT_FALSE(open(blue));
  EXPECT_TRUE(open(green)) << "what the reply said stayed open is open";
}

TEST_F(MergeChannelsTool, refusals_follow_the_order_of_the_checks) {
  DeskDocument* only = add(1, "only");
  const std::string too_few =
      "bq_merge_channels: at least two open GRAYSCALE documents of this size (6\u00d74) are needed; 1 found.";
  EXPECT_EQ(merge(only, json::object())["error"], too_few) << "even without a mode";
  // Five candidates in all, so that a CMYK request has enough to choose from, five sources can
  // exceed the multichannel limit, and the valid numbers run from 0 to 4.
  add(1, "two");
  add(1, "three");
  add(1, "four");
  add(1, "five");
  const std::string mode_text = "bq_merge_channels: `mode` must be rgb, cmyk, lab or multichannel.";
  const std::string sources_text =
      "bq_merge_channels: `sources` is the list of source document indices, one per channel in mode order (see "
      "action:'list_sources').";
  // The mode is checked before the sources: Indexed without any sources gets the mode sentence. A
  // known mode that cannot be merged into is named as the request wrote it, while an unknown word
  // such as hsv gets the plain sentence.
  struct Case {
    json args;
    std::string error;
  } cases[] = {
      {{{"sources", {0, 1, 2}}}, mode_text},
      {{{"mode", "hsv"}, {"sources", {0, 1, 2}}}, mode_text},
      {{{"mode", "gray"}, {"sources", {0, 1, 2}}},
       "bq_merge_channels: `mode` must be rgb, cmyk, lab or multichannel (gray has no channel set to merge into)."},
      {{{"mode", "Indexed"}}, "bq_merge_channels: `mode` must be rgb, cmyk, lab or multichannel (Indexed has no channel set to merge into)."},
      {{{"mode", "rgb"}}, sources_text},
      {{{"mode", "rgb"}, {"sources", json::array()}}, sources_text},
      {{{"mode", "rgb"}, {"sources", {0, "1", 2}}}, sources_text},
      {{{"mode", "rgb"}, {"sources", {0, 1}}}, "bq_merge_channels: rgb needs 3 sources, 2 given."},
      {{{"mode", "CMYK"}, {"sources", {0, 1, 2}}}, "bq_merge_channels: CMYK needs 4 sources, 3 given."},
      {{{"mode", "multichannel"}, {"sources", {0, 1, 2, 3, 4}}}, "bq_merge_channels: multichannel takes at most 4 sources."},
      {{{"mode", "lab"}, {"sources", {0, 5, 1}}},
       "bq_merge_channels: source 5 is not an open Grayscale document of this size (0\u20264)."},
      {{{"mode", "lab"}, {"sources", {-1, 0, 1}}},
       "bq_merge_channels: source -1 is not an open Grayscale document of this size (0\u20264)."},
      {{{"mode", "rgb"}, {"sources", {0, 1, 0}}},
       "bq_merge_channels: the same document is used for two channels \u2014 the dialog refuses that too."},
      {{{"action", "split"}}, "bq_merge_channels: unknown action 'split'."},
  };
  for (const Case& c : cases) {
    // The whole reply is compared, so a refusal may carry nothing beyond ok and error.
    EXPECT_EQ(merge(only, c.args), (json{{"ok", false}, {"error", c.error}})) << c.args.dump();
  }
  // Drained before counting, so that a closing queued by mistake would show up as a missing
  // document.
  platform::drain_main_queue();
  EXPECT_EQ(desk_.size(), 5u) << "nothing made, nothing closed";
  // Four sources are multichannel's most, and merge.
  const json four = merge(only, {{"mode", "multichannel"}, {"sources", {0, 1, 2, 3}}});
  EXPECT_EQ(four["ok"], true) << four.dump() << (reports_.empty() ? "" : reports_.back());
}

}  // namespace
}  // namespace brenlow
