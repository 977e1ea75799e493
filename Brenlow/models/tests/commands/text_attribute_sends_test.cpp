// The text palettes' sends through the editor-engine interface: options
// reach the engine unchanged, the character send reports failures and
// raises nothing, the paragraph sends raise the text selection tick, and
// the reading form hands the re-read record over after the tick.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/palettes/WexoTextEditState.h"
#include "Brenlow/models/text/WexoTextAttrs.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using nlohmann::json;

// An engine that refuses character sets with a sentence, as a page that
// throws would, and records what it was sent.
class RefusingEngine : public WexoEditorEngine {
 public:
  // Left empty because no test here looks at the paint target.
  void setActivePaintTarget(SVGPanelEnumColorType) override {}
  // Keeps the options before refusing, so a test can compare them with what it sent. The sentence
  // is written only when the caller passed an error pointer.
  bool js_text_set_char_a(const json& options, std::string* error) override {
    chars.push_back(options);
    if (error) *error = "The page refused the change.";
    return false;
  }
  void js_text_set_para_a(const json& options) override { paras.push_back(options); }
  std::vector<json> chars, paras;
};

// The text element carries nid 1, which SetUp looks up to select it. Its family differs from the
// one the character test sends, so reading back "DejaVu Serif" proves that the document changed.
const char* kDocument =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"300\" height=\"200\">"
    "<g id=\"L1\"><title>Layer 1</title>"
    "<text id=\"t\" data-wexo-nid=\"1\" x=\"10\" y=\"40\" font-family=\"DejaVu Sans\" font-size=\"12\">Hello</text>"
    "</g></svg>";

class TextAttributeSends : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    // Blocks left in the queue by an earlier test would otherwise run during this one and could
    // disturb the shared tick.
    platform::drain_main_queue();
    native = WexoSkiaEngine::create({&prefs, &defaults});
    ASSERT_TRUE(native->bootMaster(kDocument));
    // The sends name no target, so the text node has to be selected first; its nid is turned into
    // the master scene's own node ids.
    native->native_model->masterScene()->selection = native->native_model->masterNodeIdsForNids({"1"});
  }
  // The tick sits in shared state that outlives a test, so tests compare it with a value read
  // beforehand and not with a fixed number.
  long long tick() { return sharedTextEditState().text_sel_tick(); }

  // The order matters: the defaults need the folder, the preferences need the defaults, and the
  // engine is given pointers to both. Members are destroyed in reverse, so the fixture lets go of
  // the engine first.
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  utilities::CRPrefUIObj prefs{defaults};
  std::shared_ptr<WexoSkiaEngine> native;
};

TEST_F(TextAttributeSends, a_character_send_reaches_the_native_document_and_raises_no_tick) {
  WexoEditorEngine& engine = *native;
  const long long before = tick();
  std::string error;
  EXPECT_TRUE(sendTextCharOptions({{"family", "DejaVu Serif"}}, engine, &error));
  EXPECT_EQ(error, "");
  EXPECT_EQ(tick(), before);
  EXPECT_EQ(native->native_model->undoLabel(), "Text character");
  bool read = false;
  // The flag guards the expectations inside the callback, which would pass unnoticed if it did not
  // run.
  engine.js_text_get_attrs([&](const json& attributes) {
    read = true;
    EXPECT_EQ(WexoTextAttrs(attributes).family, "DejaVu Serif");
    EXPECT_TRUE(WexoTextAttrs(attributes).isText);
  });
  EXPECT_TRUE(read) << "the native engine answers before the read returns";
}

TEST_F(TextAttributeSends, a_refused_character_send_reports_the_sentence_with_the_options_unchanged) {
  RefusingEngine engine;
  const json options = {{"underline", 1}};
  std::string error;
  EXPECT_FALSE(sendTextCharOptions(options, engine, &error));
  EXPECT_EQ(error, "The page refused the change.");
  ASSERT_EQ(engine.chars.size(), 1u);
  EXPECT_EQ(engine.chars[0], options);
}

TEST_F(TextAttributeSends, a_paragraph_send_raises_the_tick_even_on_an_engine_without_text) {
  RefusingEngine engine;
  const long long before = tick();
  sendTextParaOptions({{"indentLeft", 6}}, engine);
  EXPECT_EQ(tick(), before + 1);
  ASSERT_EQ(engine.paras.size(), 1u);
  EXPECT_EQ(engine.paras[0], (json{{"indentLeft", 6}}));
  // The reading form on an engine without text delivers the defaults.
  std::vector<WexoTextAttrs> got;
  // The tick has risen by the time the send returns, while the record waits in the main queue, so
  // got stays empty until the drain.
  sendTextParaOptions({{"align", "r"}}, engine, [&](const WexoTextAttrs& a) { got.push_back(a); });
  EXPECT_EQ(tick(), before + 2);
  EXPECT_TRUE(got.empty());
  platform::drain_main_queue();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_FALSE(got[0].isText);
}

TEST_F(TextAttributeSends, the_reading_paragraph_send_delivers_the_new_alignment_after_the_tick) {
  const long long before = tick();
  std::vector<long long> ticks_seen;
  std::vector<std::string> aligns;
  sendTextParaOptions({{"align", "c"}}, *native, [&](const WexoTextAttrs& a) {
    // Reading the tick inside the callback shows that it had already risen, by exactly one, when
    // the record came.
    ticks_seen.push_back(tick());
    aligns.push_back(a.align);
  });
  EXPECT_TRUE(aligns.empty()) << "the record arrives on a later turn";
  platform::drain_main_queue();
  ASSERT_EQ(aligns.size(), 1u);
  EXPECT_EQ(aligns[0], "c");
  EXPECT_EQ(ticks_seen[0], before + 1);
  EXPECT_EQ(native->native_model->undoLabel(), "Text paragraph");
}

}  // namespace
}  // namespace brenlow
