#pragma once

// A real raster model for the raster tool handlers: a small RGB document,
// the window colours the tools read, and the check every edit gets — one
// History step that Undo takes back and Redo puts again, to identical
// document dumps.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "Brenlow/models/mcp/mcp_tool_common.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/colour_sampling.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/fill_stroke_job.h"
#include "SkiaBridge/raster-facade/selection_job.h"
#include "SkiaBridge/values/WexoDivuzFillOptions.h"
#include "packages/utilities/logging/WexoDebugLog.h"
#include "platform/main_queue.h"
#include "raster-engine/tests/document_state.h"

namespace brenlow::testing {

class MCPToolFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    model = skiabridge::WexoDivuzModel::create();
    std::string error;
    ASSERT_TRUE(model->files().newDocumentWithWidth(40, 30, 72, 3, 0, 0xFFFFFF, &error)) << error;
    window.foreground = [this] { return foreground; };
    window.background = [this] { return background; };
    window.documentDidChange = [this] { ++changes; };
    window.selectAllLayers = [this] { ++select_alls; };
    utilities::WexoDebugLog::shared().clear();
  }
  void TearDown() override { platform::drain_main_queue(); }

  // The composite colour at a pixel, 0xRRGGBB.
  std::uint32_t pixel(std::int64_t x, std::int64_t y) const {
    const skiabridge::WexoDivuzSample s = model->sampling().sampleColorAt(x, y);
    return std::uint32_t(s.r) << 16 | std::uint32_t(s.g) << 8 | s.b;
  }
  // Paints a rectangle of the active layer with `rgb` (not counted as a
  // tool's step) and leaves no selection.
  void paint(const skiabridge::WexoDivuzRect& rect, std::uint32_t rgb) {
    std::string error;
    ASSERT_TRUE(model->selection().selectRect(rect, 0, 0, false, &error)) << error;
    skiabridge::WexoDivuzFillOptions fill;
    fill.foreground = rgb;
    ASSERT_TRUE(model->fillStroke().fillWithOptions(fill, &error)) << error;
    ASSERT_TRUE(model->selection().deselect(&error)) << error;
  }

  std::string dump() const { return photodoc::testing::DocumentState::of(*model->document()); }

  // `call` makes exactly one History step and answers it as `label`; Undo gives the
  // document before it back and Redo the one after, identically.
  template <typename Call>
  nlohmann::json one_step(const std::string& label, Call call) {
    const std::string before = dump();
    const std::int64_t cursor = model->undoCursor();
    nlohmann::json reply = call();
    EXPECT_TRUE(reply.value("ok", false)) << reply.dump();
    EXPECT_EQ(model->undoCursor(), cursor + 1) << label;
    EXPECT_EQ(reply.value("step", std::string()), label) << reply.dump();
    const std::string after = dump();
    EXPECT_NE(before, after) << label;
    EXPECT_TRUE(model->undo());
    EXPECT_EQ(dump(), before) << label;
    EXPECT_TRUE(model->redo());
    EXPECT_EQ(dump(), after) << label;
    return reply;
  }

  // A refusal says `error` and leaves the document and History alone.
  template <typename Call>
  void refused(const std::string& error, Call call) {
    const std::string before = dump();
    const std::int64_t cursor = model->undoCursor();
    const nlohmann::json reply = call();
    EXPECT_EQ(reply.value("ok", true), false) << reply.dump();
    EXPECT_EQ(reply.value("error", std::string()), error);
    EXPECT_FALSE(reply.contains("step"));
    EXPECT_EQ(model->undoCursor(), cursor);
    EXPECT_EQ(dump(), before);
  }

  std::shared_ptr<skiabridge::WexoDivuzModel> model;
  WexoMCPWindow window;
  std::uint32_t foreground = 0x000000;
  std::uint32_t background = 0xFFFFFF;
  int changes = 0;
  int select_alls = 0;
};

}  // namespace brenlow::testing
