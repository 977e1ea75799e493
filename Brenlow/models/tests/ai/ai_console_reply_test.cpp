// Replies applied by the AI console, on a vector document (the native
// engine's master) and on a raster document: a table of what models answer
// (JSON insert and replace, bare SVG, fenced JSON, JSON cut at its output
// limit, prose around SVG, scripts and file references, empty text, an HTML
// page) with the transcript line each gives and the document changed in one
// undo step or not at all. The console's attachments from pictures other
// programs write, and the placed layer against rsvg-convert's drawing.

#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Brenlow/models/ai/WexoAIConsoleVM.h"
#include "Brenlow/models/ai/WexoAIPrefs.h"
#include "Brenlow/models/engine/WexoSkiaAIConsoleEngine.h"
#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "SkiaBridge/WexoDivuzModel.h"
#include "SkiaBridge/raster-facade/paths_job.h"
#include "SkiaBridge/raster-facade/layer_commands.h"
#include "SkiaBridge/raster-facade/file_road.h"
#include "SkiaBridge/raster-facade/smart_objects.h"
#include "SkiaBridge/tests/fake_pasteboard.h"
#include "packages/utilities/app-support/secret_store.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/http_session.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "raster-engine/document/smart_object_layer.h"
#include "raster-engine/tests/document_state.h"
#include "raster-formats/smart-object/smart_object_render.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace {

using namespace brenlow::ai;
using Role = WexoAIConsoleLine::Role;

constexpr const char* kVectorDocument =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\">"
    "<g id=\"L1\"><title>Layer 1</title><rect id=\"a\" x=\"10\" y=\"10\" width=\"20\" height=\"20\" fill=\"#ff0000\"/>"
    "</g></svg>";

struct NullController : brenlow::WexoDocManagerProtocol {
  void refresh_workarea_scroll() override {}
  void note_canvas_size(double width, double height) override { canvas = {width, height}; }
  std::pair<double, double> canvas{0, 0};
};

// What one reply must do: the lines it writes (assistant text, then an
// optional info note) or the error it raises, and whether the document
// changes (always in exactly one step).
struct ReplyCase {
  const char* label;
  std::string reply;
  const char* line;         // the assistant line; null when the reply fails
  const char* error;        // the start of the failure's sentence
  bool changes;
  const char* vector_has;   // text the vector document holds afterwards
  const char* vector_size;  // the page's new size attributes after a replace
};

const std::vector<ReplyCase>& reply_cases() {
  static const std::vector<ReplyCase> cases = {
      {"json insert",
       R"({"action":"insert","svg":"<svg xmlns=\"http://www.w3.org/2000/svg\"><circle cx=\"50\" cy=\"40\" r=\"9\" fill=\"#00aa00\"/></svg>","message":"Added a circle"})",
       "Added a circle", nullptr, true, "#00aa00", nullptr},
      {"json replace",
       R"({"action":"replace","svg":"<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 800 600\"><rect x=\"5\" y=\"5\" width=\"50\" height=\"40\" fill=\"#0000ff\" stroke-width=\"3\"/></svg>"})",
       "Document updated.", nullptr, true, "#0000ff", "width=\"800\" height=\"600\""},
      {"bare svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"7\" height=\"7\" fill=\"#123456\"/></svg>",
       "Inserted the generated artwork.", nullptr, true, "#123456", nullptr},
      {"fenced json",
       "```json\n{\"action\": \"insert\", \"svg\": \"<ellipse cx='30' cy='30' rx='9' ry='4' fill='#abcdef'/>\", "
       "\"message\": \"Added\"}\n```",
       "Added", nullptr, true, "#abcdef", nullptr},
      {"json cut at the output limit",
       R"({"action":"replace","svg":"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800\"><rect width=\"10\" height=)",
       nullptr, "Incomplete reply: the model hit its output limit", false, nullptr, nullptr},
      {"prose around svg",
       "Here is your star:\n<svg xmlns=\"http://www.w3.org/2000/svg\"><polygon points=\"0,0 10,0 5,8\" "
       "fill=\"#fedcba\"/></svg>\nEnjoy!",
       "Inserted the generated artwork.", nullptr, true, "#fedcba", nullptr},
      {"script and file reference",
       R"({"action":"insert","svg":"<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\"><script>alert(1)</script><image xlink:href=\"file:///etc/passwd\" width=\"5\" height=\"5\"/><rect width=\"3\" height=\"3\" fill=\"#0f0f0f\" onclick=\"x()\"/></svg>","message":"Safe"})",
       "Safe", nullptr, true, "#0f0f0f", nullptr},
      {"empty", "", nullptr, "Unrecognized model reply: ", false, nullptr, nullptr},
      {"html page", "<!DOCTYPE html><html><body><h1>502 Bad Gateway</h1></body></html>", nullptr,
       "Unrecognized model reply: <!DOCTYPE html>", false, nullptr, nullptr},
      {"answer only", R"({"action":"none","message":"Use the Pen tool."})", "Use the Pen tool.", nullptr, false,
       nullptr, nullptr},
      {"insert without svg", R"({"action":"insert","message":"oops"})", nullptr,
       "The model returned no usable content.", false, nullptr, nullptr},
      {"replace that imports nothing", R"({"action":"replace","svg":"<svg><script>x()</script></svg>"})", nullptr,
       "The model's SVG holds no artwork.", false, nullptr, nullptr},
  };
  return cases;
}

class AIConsoleReply : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::mark_main_thread();
    platform::UserDefaults& d = platform::UserDefaults::shared();
    for (const std::string& k : d.keys_with_prefix("WexoAI")) d.remove(k);
    secrets = std::make_shared<utilities::MemorySecretStore>();
    WexoAIPrefs::useStores({&d, secrets, &platform::HttpSession::shared(), 0.001});
    skiabridge::SmartObjects::installRasterizer();
  }
  void TearDown() override {
    platform::drain_main_queue();
    WexoAIPrefs::useStores({});
  }

  std::shared_ptr<WexoAIConsoleVM> console(const std::string& request) {
    auto vm = WexoAIConsoleVM::make([] { return std::optional<std::filesystem::path>(); });
    vm->last_request = request;
    return vm;
  }
  std::shared_ptr<brenlow::WexoSkiaEngine> vector_engine() {
    auto engine = brenlow::WexoSkiaEngine::create({&prefs, &defaults, &board});
    engine->set_gui_delegatex(controller);
    EXPECT_TRUE(engine->bootMaster(kVectorDocument));
    return engine;
  }
  std::shared_ptr<skiabridge::WexoDivuzModel> raster_document(int mode = 3) {
    auto model = skiabridge::WexoDivuzModel::create();
    std::string error;
    EXPECT_TRUE(model->files().newDocumentWithWidth(120, 80, 72, mode, 1, 0xFFFFFF, &error)) << error;
    return model;
  }

  // Applies the reply; the lines it added and the failure's sentence.
  struct Outcome {
    std::vector<std::pair<Role, std::string>> lines;
    std::optional<std::string> error;
  };
  static Outcome apply(WexoAIConsoleVM& vm, const std::string& reply, WexoAIConsoleEngine& engine) {
    const std::size_t before = vm.lines().size();
    Outcome out;
    try {
      vm.apply_reply(reply, engine);
    } catch (const WexoAIError& e) {
      out.error = e.what();
    }
    for (std::size_t i = before; i < vm.lines().size(); ++i) out.lines.emplace_back(vm.lines()[i].role, vm.lines()[i].text);
    return out;
  }
  static void expect_outcome(const ReplyCase& c, const Outcome& out) {
    if (c.line == nullptr) {
      ASSERT_TRUE(out.error) << c.label;
      EXPECT_EQ(out.error->rfind(c.error, 0), 0u) << c.label << ": " << *out.error;
      EXPECT_TRUE(out.lines.empty()) << c.label;
      return;
    }
    EXPECT_FALSE(out.error) << c.label << ": " << out.error.value_or("");
    ASSERT_FALSE(out.lines.empty()) << c.label;
    EXPECT_EQ(out.lines.front(), std::make_pair(Role::assistant, std::string(c.line))) << c.label;
  }

  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  utilities::CRPrefUIObj prefs{defaults};
  skiabridge::testing::FakePasteboard board;
  std::shared_ptr<NullController> controller = std::make_shared<NullController>();
  std::shared_ptr<utilities::MemorySecretStore> secrets;
};

// A stand-in engine that never reached: a raster document's reply goes to
// the raster model alone.
class UntouchedEngine final : public WexoAIConsoleEngine {
 public:
  std::optional<std::string> document_svg() override { return std::nullopt; }
  void import_svg(std::string_view) override { ++calls; }
  void set_svg_string(std::string_view) override { ++calls; }
  int calls = 0;
};

TEST_F(AIConsoleReply, replies_on_a_vector_document_change_it_in_one_step_or_not_at_all) {
  for (const ReplyCase& c : reply_cases()) {
    SCOPED_TRACE(c.label);
    std::shared_ptr<brenlow::WexoSkiaEngine> engine = vector_engine();
    brenlow::WexoSkiaAIConsoleEngine adapter(engine);
    skiabridge::WexoSkiaModel& master = *engine->native_model;
    const std::string before = master.serializeMaster().value_or("");
    auto vm = console("draw something");
    const Outcome out = apply(*vm, c.reply, adapter);
    expect_outcome(c, out);
    EXPECT_EQ(out.lines.size(), c.line ? 1u : 0u);
    const std::string after = master.serializeMaster().value_or("");
    if (!c.changes) {
      EXPECT_EQ(after, before);
      EXPECT_EQ(master.undoStackLabels().size(), 0u);
      continue;
    }
    EXPECT_EQ(master.undoStackLabels().size(), 1u);
    EXPECT_NE(after.find(c.vector_has), std::string::npos) << after;
    for (const char* never : {"<script", "file:", "onclick", "Enjoy", "Here is"})
      EXPECT_EQ(after.find(never), std::string::npos) << never << " in " << after;
    if (c.vector_size) {
      EXPECT_NE(after.find(c.vector_size), std::string::npos) << after;
      EXPECT_EQ(after.find("id=\"a\""), std::string::npos) << "the old page stayed: " << after;
    } else {
      EXPECT_NE(after.find("id=\"a\""), std::string::npos) << "the old artwork went: " << after;
    }
    ASSERT_TRUE(master.undo());
    EXPECT_EQ(master.serializeMaster().value_or(""), before);
  }
}

TEST_F(AIConsoleReply, replies_on_a_raster_document_place_one_layer_or_change_nothing) {
  for (const ReplyCase& c : reply_cases()) {
    SCOPED_TRACE(c.label);
    std::shared_ptr<skiabridge::WexoDivuzModel> model = raster_document();
    const std::string before = photodoc::testing::DocumentState::of(*model->divuzDocument());
    const std::size_t steps = model->historyLabels().size();
    auto vm = console("a sun / over the sea");
    vm->active_divuz = model;
    UntouchedEngine engine;
    const Outcome out = apply(*vm, c.reply, engine);
    expect_outcome(c, out);
    EXPECT_EQ(engine.calls, 0);
    if (!c.changes) {
      EXPECT_EQ(photodoc::testing::DocumentState::of(*model->divuzDocument()), before);
      EXPECT_EQ(model->historyLabels().size(), steps);
      continue;
    }
    ASSERT_EQ(model->historyLabels().size(), steps + 1);
    EXPECT_EQ(model->undoLabel(), "Place");
    ASSERT_EQ(out.lines.size(), 2u);
    EXPECT_EQ(out.lines[1], std::make_pair(Role::info, std::string("Added as a new layer \u201cAI: a sun   over the sea\u201d "
                                                                   "\u2014 see the Layers palette.")));
    const std::optional<std::vector<std::uint8_t>> source =
        model->smartObjects().smartObjectSource(model->layers().activeLayerId());
    ASSERT_TRUE(source);
    const std::string text(source->begin(), source->end());
    for (const char* never : {"<script", "file:", "onclick", "Enjoy"})
      EXPECT_EQ(text.find(never), std::string::npos) << never << " in " << text;
    ASSERT_TRUE(model->undo());
    EXPECT_EQ(photodoc::testing::DocumentState::of(*model->divuzDocument()), before);
  }
}

TEST_F(AIConsoleReply, a_raster_replace_swaps_the_overlay_when_it_holds_artwork) {
  std::shared_ptr<skiabridge::WexoDivuzModel> model = raster_document();
  ASSERT_TRUE(model->pathsJob().applyAISVG("<svg><rect id=\"old\" width=\"4\" height=\"4\" fill=\"#111111\"/></svg>", false, "AI"));
  const std::string before = photodoc::testing::DocumentState::of(*model->divuzDocument());
  auto vm = console("replace it");
  vm->active_divuz = model;
  UntouchedEngine engine;
  const Outcome out =
      apply(*vm, R"({"action":"replace","svg":"<circle cx=\"9\" cy=\"9\" r=\"3\" fill=\"#222222\"/>","message":"Swapped"})",
            engine);
  ASSERT_FALSE(out.error) << *out.error;
  EXPECT_EQ(out.lines, (std::vector<std::pair<Role, std::string>>{{Role::assistant, "Swapped"}}));
  EXPECT_EQ(model->undoLabel(), "AI: Replace");
  const std::string& paths = model->divuzDocument()->paths_svg;
  EXPECT_EQ(paths.find("#111111"), std::string::npos) << paths;
  EXPECT_NE(paths.find("#222222"), std::string::npos) << paths;
  ASSERT_TRUE(model->undo());
  EXPECT_EQ(photodoc::testing::DocumentState::of(*model->divuzDocument()), before);
}

TEST_F(AIConsoleReply, a_document_without_placed_layers_takes_the_reply_in_its_overlay_without_a_layer_note) {
  std::shared_ptr<skiabridge::WexoDivuzModel> model = raster_document(2);
  auto vm = console("a sun");
  vm->active_divuz = model;
  UntouchedEngine engine;
  const Outcome out = apply(*vm, "<svg><circle r=\"5\" fill=\"#ffcc00\"/></svg>", engine);
  ASSERT_FALSE(out.error) << *out.error;
  EXPECT_EQ(out.lines,
            (std::vector<std::pair<Role, std::string>>{{Role::assistant, "Inserted the generated artwork."}}));
  EXPECT_EQ(model->undoLabel(), "AI: Insert");
}

// Outside check: the placed layer drawn at the document's size is within 2
// of what rsvg-convert draws of the reply at that size.
TEST_F(AIConsoleReply, the_placed_layer_matches_rsvg_convert_of_the_reply) {
  if (!korvi::testing::program_on_path("rsvg-convert")) GTEST_SKIP() << "rsvg-convert is absent";
  const std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"120\" height=\"80\" viewBox=\"0 0 120 80\">"
      "<rect x=\"0\" y=\"40\" width=\"120\" height=\"40\" fill=\"#1e5aa0\"/>"
      "<circle cx=\"60\" cy=\"40\" r=\"22\" fill=\"#ffc832\"/>"
      "<path d=\"M10 70 C 40 50, 80 90, 110 70\" stroke=\"#ffffff\" stroke-width=\"4\" fill=\"none\"/></svg>";
  std::shared_ptr<skiabridge::WexoDivuzModel> model = raster_document();
  auto vm = console("a sun over the sea");
  vm->active_divuz = model;
  UntouchedEngine engine;
  const Outcome out = apply(*vm, svg, engine);
  ASSERT_FALSE(out.error) << *out.error;
  const auto* layer =
      dynamic_cast<const photodoc::SmartObjectLayer*>(model->divuzDocument()->layers.find(model->layers().activeLayerId()));
  ASSERT_NE(layer, nullptr);
  std::vector<photodoc::Plane8> colour;
  photodoc::Plane8 alpha;
  photodoc::IRect bounds;
  std::string error;
  ASSERT_TRUE(photodoc::rasterize_smart_object(*layer, 0, {0, 0, 80, 120}, colour, alpha, bounds, &error, 72)) << error;
  ASSERT_EQ(bounds, (photodoc::IRect{0, 0, 80, 120}));

  const std::filesystem::path file = dir / "reply.svg", png = dir / "reply.png";
  std::ofstream(file) << svg;
  std::string why;
  ASSERT_TRUE(korvi::testing::run_program({"rsvg-convert", "-w", "120", "-h", "80", "-o", png.string(), file.string()},
                                          {}, &why))
      << why;
  cairo_surface_t* peer = cairo_image_surface_create_from_png(png.c_str());
  ASSERT_EQ(cairo_surface_status(peer), CAIRO_STATUS_SUCCESS);
  ASSERT_EQ(cairo_image_surface_get_width(peer), 120);
  ASSERT_EQ(cairo_image_surface_get_height(peer), 80);
  const unsigned char* data = cairo_image_surface_get_data(peer);
  const int stride = cairo_image_surface_get_stride(peer);
  double sum = 0;
  int worst = 0, over = 0;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 120; ++x) {
      const std::uint32_t px = reinterpret_cast<const std::uint32_t*>(data + y * stride)[x];
      const int a = static_cast<int>(px >> 24);
      const int theirs[3] = {static_cast<int>((px >> 16) & 255) + 255 - a, static_cast<int>((px >> 8) & 255) + 255 - a,
                             static_cast<int>(px & 255) + 255 - a};
      const int ours_a = alpha.row(y)[x];
      for (int k = 0; k < 3; ++k) {
        const int ours = (colour[static_cast<std::size_t>(k)].row(y)[x] * ours_a + 255 * (255 - ours_a) + 127) / 255;
        const int d = std::abs(ours - theirs[k]);
        sum += d;
        worst = std::max(worst, d);
        over += d > 2;
      }
    }
  cairo_surface_destroy(peer);
  EXPECT_LE(sum / (120.0 * 80 * 3), 2.0);
  EXPECT_LE(over, 120 * 80 * 3 / 100) << "worst " << worst;
}

TEST_F(AIConsoleReply, at_most_four_attachments_wait_and_unreadable_files_are_dropped) {
  auto vm = console("");
  const std::optional<WexoAIAttachment> made = vm->make_attachment({}, "empty.png");
  EXPECT_FALSE(made);
  vm->attach_file(dir / "missing.png");
  EXPECT_TRUE(vm->pending().empty());

  {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 30, 20);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    ASSERT_EQ(cairo_surface_write_to_png(surface, (dir / "blue.png").c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);
  }
  std::ifstream in(dir / "blue.png", std::ios::binary);
  const std::vector<std::uint8_t> png{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  for (int i = 0; i < 3; ++i) vm->attach_image(png, "pasted-" + std::to_string(i + 1) + ".jpg");
  vm->attach_file(dir / "blue.png");
  ASSERT_EQ(vm->pending().size(), 4u);
  vm->attach_image(png, "pasted-5.jpg");
  vm->attach_file(dir / "blue.png");
  ASSERT_EQ(vm->pending().size(), 4u);
  EXPECT_EQ(vm->pending()[3].name, "blue.png");
  for (const WexoAIAttachment& a : vm->pending()) {
    EXPECT_EQ(a.mediaType, "image/jpeg");
    EXPECT_EQ(a.width, 30);
    EXPECT_EQ(a.height, 20);
    EXPECT_EQ(a.base64.rfind("/9j/", 0), 0u);  // FF D8 FF
    EXPECT_EQ(a.base64.find('\n'), std::string::npos);
  }
  EXPECT_NE(vm->pending()[0].id, vm->pending()[1].id);
  const std::string second = vm->pending()[1].id;
  vm->remove_attachment(4);
  vm->remove_attachment(-1);
  ASSERT_EQ(vm->pending().size(), 4u);
  vm->remove_attachment(0);
  ASSERT_EQ(vm->pending().size(), 3u);
  EXPECT_EQ(vm->pending()[0].id, second);
}

}  // namespace
