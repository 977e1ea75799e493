/*
 * Checks the store of user-made patterns: capture, naming, saving, applying and the remote image
 * tile. The fixture's makeStore wires the beep, alert, report and name callbacks to counters and
 * lists, and stores made in one test share the same defaults and folder, so a second one acts as a
 * relaunch. definePattern takes a captured selection, asks for a name and saves; apply then sends
 * a JSON request to a vector document or hands a tile renderer to a raster one. Tests run the main
 * queue themselves with run_main_queue_for.
 */
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Brenlow/models/patterns/WexoUserPatternStore.h"
#include "platform/base64.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

using Json = nlohmann::json;

// A red square, a blue one beside it: a 20 × 10 box at 100, 50.
const char* kMarkup =
    "<g fill=\"#ff0000\"><rect x=\"100\" y=\"50\" width=\"10\" height=\"10\"/>"
    "<rect x=\"110\" y=\"50\" width=\"10\" height=\"10\" fill=\"#0000ff\"/></g>";

Json capture(const char* markup, double x, double y, double w, double h) {
  return {{"markup", markup}, {"defs", ""}, {"x", x}, {"y", y}, {"w", w}, {"h", h}};
}

class UserPatternStoreTest : public ::testing::Test {
 protected:
  UserPatternStoreTest() { platform::mark_main_thread(); }
  // The callbacks hold this, so a store must not outlive the fixture. They read the members when
  // called, which lets a test change answer after the store is made.
  std::unique_ptr<WexoUserPatternStore> makeStore() {
    auto store = std::make_unique<WexoUserPatternStore>(defaults, dir / "Patterns");
    store->beep = [this] { ++beeps; };
    store->alert = [this](const std::string& title, const std::string& message) {
      alerts.push_back(title + "|" + message);
    };
    store->report_error = [this](const std::string& place, const std::string& category, const std::string& message) {
      reports.push_back(place + "|" + category + "|" + message);
    };
    store->ask_name = [this](const std::string& offered) -> std::optional<std::string> {
      offers.push_back(offered);
      return answer;
    };
    return store;
  }
  // dir comes before defaults because the path of the defaults file is built from it; members are
  // destroyed in reverse, so the folder outlasts the defaults.
  korvi::testing::TempDir dir;
  platform::UserDefaults defaults{dir / "defaults.json"};
  int beeps = 0;
  std::vector<std::string> alerts, reports, offers;
  // What ask_name returns: this text is trimmed to Squares, blank text takes the offered name, and
  // nullopt means cancel.
  std::optional<std::string> answer = std::string("  Squares ");
};

TEST_F(UserPatternStoreTest, define_stores_the_named_pattern_and_it_persists) {
  auto store = makeStore();
  int shown = 0;
  store->show_palette = [&] { ++shown; };
  ASSERT_TRUE(store->definePattern(capture(kMarkup, 100, 50, 20, 10)));
  ASSERT_EQ(store->patterns().size(), 1u);
  const WexoUserPattern& p = store->patterns()[0];
  EXPECT_EQ(p.name, "Squares");
  EXPECT_EQ(p.id.size(), 36u);
  EXPECT_EQ(p.id, [&] { std::string up = p.id; for (char& c : up) c = char(std::toupper(c)); return up; }());
  ASSERT_EQ(p.children.size(), 2u);
  // The box starts at 100, 50, so the shape is moved back by that much and the tile begins at 0,
  // 0.
  EXPECT_EQ(p.children[0].attribute("transform"), "translate(-100,-50)");
  EXPECT_EQ(offers, std::vector<std::string>{"Pattern 1"});
  EXPECT_EQ(shown, 1);
  auto again = makeStore();
  EXPECT_EQ(again->patterns(), store->patterns());

  // The tile's drawn pixels: red on the left half, blue on the right.
  const std::optional<WexoPatternImage> tile = store->tileImage(p, 20, 10);
  ASSERT_TRUE(tile);
  ASSERT_EQ(tile->width, 20);
  // Rows are 20 pixels of 4 bytes: pixel 15, 5 starts at (5 * 20 + 15) * 4 = 460.
  const auto pixel = [&](int x, int y) {
    const std::size_t at = (std::size_t(y) * 20 + x) * 4;
    return std::vector<int>{tile->rgba[at], tile->rgba[at + 1], tile->rgba[at + 2], tile->rgba[at + 3]};
  };
  EXPECT_EQ(pixel(5, 5), (std::vector<int>{255, 0, 0, 255}));
  EXPECT_EQ(pixel(15, 5), (std::vector<int>{0, 0, 255, 255}));
  EXPECT_TRUE(store->thumbnail(p));
  EXPECT_EQ(store->thumbnailCount(), 1u);
  // Removing drops the cached thumbnail with the pattern, and a fresh store shows that the removal
  // was saved too.
  store->remove(p.id);
  EXPECT_TRUE(store->patterns().empty());
  EXPECT_EQ(store->thumbnailCount(), 0u);
  EXPECT_TRUE(makeStore()->patterns().empty());
}

// title_and_message joins the two alert texts with a bar, as the fixture's alert callback does.
// reported is false for the two cases whose markup was read but holds no usable shape.
struct FailureCase {
  const char* what;
  Json capture;
  std::string title_and_message;
  bool reported;
};

// Each refusal gives one alert and one beep, stores nothing and comes before the name question.
TEST_F(UserPatternStoreTest, define_failures_say_why) {
  const std::string cannot = "This selection cannot become a pattern|";
  const std::string shapes =
      "A pattern tile is made of shapes: rectangles, ellipses, lines and paths (or a single placed image).";
  const std::vector<FailureCase> cases = {
      {"no markup", Json{{"x", 1}}, cannot + "The selected artwork could not be read back from the document. Try "
                                             "selecting the objects again, or group them and retry.", true},
      {"unparsable", capture("<rect", 0, 0, 5, 5), cannot + "The selected artwork could not be parsed as SVG. Try "
                                                          "selecting the objects again, or group them and retry.", true},
      {"zero size", capture("<rect width=\"1\"/>", 0, 0, 0, 0),
       cannot + "The selected artwork has no measurable size, so there is no tile to repeat.", true},
      {"text", capture("<text>hi</text>", 0, 0, 5, 5),
       cannot + shapes + " This selection only contains: <text>. Convert it to shapes first (Object ▸ Expand, or "
                         "Type ▸ Create Outlines for text).", false},
      {"empty group", capture("<g/>", 0, 0, 5, 5),
       cannot + shapes + " This selection contains no drawable shape — an empty group cannot be tiled.", false},
  };
  auto store = makeStore();
  for (const FailureCase& c : cases) {
    alerts.clear();
    reports.clear();
    beeps = 0;
    EXPECT_FALSE(store->definePattern(c.capture)) << c.what;
    EXPECT_EQ(alerts, std::vector<std::string>{c.title_and_message}) << c.what;
    EXPECT_EQ(beeps, 1) << c.what;
    EXPECT_EQ(reports.size(), c.reported ? 1u : 0u) << c.what;
  }
  EXPECT_TRUE(store->patterns().empty());
  EXPECT_TRUE(offers.empty()) << "no failure asks for a name";
}

TEST_F(UserPatternStoreTest, naming_squaring_and_images) {
  auto store = makeStore();
  answer = std::nullopt;
  EXPECT_FALSE(store->definePattern(capture(kMarkup, 100, 50, 20, 10))) << "cancel leaves no trace";
  EXPECT_TRUE(store->patterns().empty());
  answer = " \n ";
  // Only h is zero here, so it takes the width, 40; a box with both sides zero is refused, as the
  // failure table shows.
  ASSERT_TRUE(store->definePattern(capture("<line x1=\"0\" y1=\"5\" x2=\"40\" y2=\"5\" stroke=\"#000\"/>", 0, 5, 40, 0)));
  EXPECT_EQ(store->patterns()[0].name, "Pattern 1") << "a blank name takes the default";
  EXPECT_EQ(store->patterns()[0].h, 40) << "a flat line becomes a square tile";
  // A single image is kept by its href with no rows, and having no rows is what later makes its
  // apply request an image one.
  ASSERT_TRUE(store->definePattern(capture("<image href=\"data:image/png;base64,AA\" width=\"3\" height=\"3\"/>", 0, 0, 3, 3)));
  EXPECT_TRUE(store->patterns()[1].children.empty());
  EXPECT_EQ(store->patterns()[1].imageHref, "data:image/png;base64,AA");

  store->patterns.set({});
  const auto named = [&](std::vector<std::string> names) {
    std::vector<WexoUserPattern> list;
    for (const std::string& n : names) list.push_back({"id-" + n, n, "m", "", 0, 0, 1, 1, {}, "x"});
    store->patterns.set(list);
    return store->nextPatternName();
  };
  // The number goes past the count and past names in use: two patterns where Pattern 3 is taken
  // give 4 and leave the gap at 2, two others give 3, and one called Pattern 2 gives 3.
  EXPECT_EQ(named({"Pattern 1", "Pattern 3"}), "Pattern 4");
  EXPECT_EQ(named({"A", "B"}), "Pattern 3");
  EXPECT_EQ(named({"Pattern 2"}), "Pattern 3");
}

TEST_F(UserPatternStoreTest, stored_data_decodes_pattern_by_pattern) {
  WexoUserPattern good{"G", "Good", "<rect width=\"1\" height=\"1\"/>", "", 0, 0, 1, 1,
                       {{"rect", {{"width", "1"}, {"height", "1"}}}}, ""};
  // Even an empty imageHref must be present: without the key the entry does not decode, though its
  // neighbour still does.
  Json broken = good.toJSON();
  broken.erase("imageHref");
  defaults.set(kUserPatternsKey, Json::array({good.toJSON(), broken}));
  auto store = makeStore();
  ASSERT_EQ(store->patterns().size(), 1u);
  EXPECT_EQ(store->patterns()[0], good);
  // The unreadable entry is moved, not dropped: out of the main list and into its own key. The
  // second store then finds nothing unreadable, so it is not added twice.
  EXPECT_EQ(defaults.get_json(kUnreadableUserPatternsKey), Json::array({broken}));
  EXPECT_EQ(defaults.get_json(kUserPatternsKey).size(), 1u);
  auto again = makeStore();
  EXPECT_EQ(defaults.get_json(kUnreadableUserPatternsKey).size(), 1u) << "kept once, not again at every launch";
}

TEST_F(UserPatternStoreTest, apply_requests_and_raster_tiles) {
  // Both children and an imageHref are set: the rows win, so the request has no tile key. The
  // width of 0.001 is raised to 0.01.
  WexoUserPattern rows{"R", "Rows", "<rect width=\"1\"/>", "", 0, 0, 0.001, 5, {{"rect", {{"width", "1"}}}}, "also.png"};
  const Json r = WexoUserPatternStore::applyRequest(rows, "stroke");
  EXPECT_EQ(r["target"], "stroke");
  EXPECT_EQ(r["cellW"], 0.01);
  EXPECT_EQ(r["cellH"], 5.0);
  EXPECT_EQ(r["children"], Json::array({Json::array({"rect", "width", "1"})}));
  EXPECT_FALSE(r.contains("tile"));
  // Without rows the href makes it an image tile, whose width of 0.5 is raised to 1.
  WexoUserPattern image{"I", "Img", "<image/>", "", 0, 0, 0.5, 8, {}, "data:image/png;base64,AA"};
  const Json i = WexoUserPatternStore::applyRequest(image, "fill");
  EXPECT_EQ(i["tile"], "image");
  EXPECT_EQ(i["width"], 1.0);
  EXPECT_EQ(i["height"], 8.0);
  EXPECT_FALSE(i.contains("children"));

  auto store = makeStore();
  std::vector<Json> sent;
  std::vector<std::pair<double, double>> raster;
  WexoPatternDocument document;
  document.set_pattern_fill = [&](const Json& request) { sent.push_back(request); };
  // document is captured by reference and copied at each call, so the later assignment changes
  // what apply finds.
  store->active_document = [&] { return std::optional<WexoPatternDocument>(document); };
  WexoUserPattern flat = rows;
  flat.h = 0;
  store->apply(flat, "fill");
  store->apply(rows, "fill");
  // The queue is drained before counting, so a late request from flat would show up as a second
  // one.
  platform::run_main_queue_for(std::chrono::milliseconds(5));
  EXPECT_EQ(sent.size(), 1u) << "an unusable pattern does nothing";

  document = {};
  document.is_raster = true;
  document.fill_with_pattern_tile = [&](const WexoPatternDocument::TileRenderer& render, const std::string& name,
                                        double w, double h) {
    raster.emplace_back(w, h);
    EXPECT_EQ(name, "Wide");
    const std::optional<std::string> rgba = render(std::int64_t(w), std::int64_t(h));
    EXPECT_TRUE(rgba);
    EXPECT_EQ(rgba->size(), std::size_t(w * h * 4));
    return true;
  };
  WexoUserPattern wide{"W", "Wide", "<rect width=\"3000\" height=\"1\" fill=\"#000\"/>", "", 0, 0, 3000, 0.4,
                       {{"rect", {{"width", "3000"}}}}, ""};
  // The width 3000 is cut to 2048 and the height 0.4 raised to 1, so the renderer returns 2048 * 1
  // * 4 = 8192 bytes. The callback runs inside apply; no queue run is needed.
  store->apply(wide, "fill");
  EXPECT_EQ(raster, (std::vector<std::pair<double, double>>{{2048, 1}}));
  // Image tiles never read an outside reference.
  WexoUserPattern outside{"O", "Out", "<image/>", "", 0, 0, 4, 4, {}, "https://example.com/a.png"};
  // tileImage gives nothing for an https address either; the fetch belongs to apply, through
  // http_start, as the next test shows.
  EXPECT_FALSE(store->tileImage(outside, 4, 4));
  outside.imageHref = "/etc/passwd";
  EXPECT_FALSE(store->tileImage(outside, 4, 4));
  outside.imageHref = "../defaults.json";
  EXPECT_FALSE(store->tileImage(outside, 4, 4));
  store->apply(outside, "fill");
  EXPECT_EQ(beeps, 1) << "a raster apply without a tile beeps";
}

// The document is taken when apply is called and the picture arrives later, so the test keeps the
// two apart in time: http_start answers on another thread, and settle lets the answer take effect
// on the main one.
TEST_F(UserPatternStoreTest, an_https_image_tile_is_fetched_off_the_main_thread_and_applied_to_its_window) {
  // A red 2 × 2 PNG.
  const std::string png = platform::base64_decode(
      "iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAYAAABytg0kAAAAFElEQVR4nGP8z8Dwn4GBgYGJAQoAHxcCAk+Uzr4AAAAASUVORK5CYII=");
  auto store = makeStore();
  struct Answer {
    long status;
    std::string body;
    bool transport_error;
  } answer{200, png, false};
  std::vector<platform::HttpRequest> asked;
  std::vector<std::thread> threads;
  store->http_start = [&](platform::HttpRequest request, std::function<void(platform::HttpResponse)> done) {
    asked.push_back(request);
    platform::HttpResponse response;
    response.status = answer.status;
    response.body = answer.body;
    if (answer.transport_error) response.transport_error = "too large";
    // The session answers on its own thread.
    threads.emplace_back([done, response] { done(response); });
  };
  // Joining first makes sure each answer has been delivered before the queue runs. The list is
  // cleared because joining a thread twice throws.
  auto settle = [&] {
    for (std::thread& t : threads) t.join();
    threads.clear();
    platform::run_main_queue_for(std::chrono::milliseconds(5));
  };
  std::vector<Json> sent;
  std::vector<std::string> tiles;
  WexoPatternDocument vector;
  vector.set_pattern_fill = [&](const Json& request) { sent.push_back(request); };
  WexoPatternDocument raster;
  raster.is_raster = true;
  raster.fill_with_pattern_tile = [&](const WexoPatternDocument::TileRenderer& render, const std::string&, double w,
                                      double h) {
    tiles.push_back(render(std::int64_t(w), std::int64_t(h)).value_or(""));
    return true;
  };
  std::optional<WexoPatternDocument> front = vector;
  store->active_document = [&] { return front; };
  const WexoUserPattern remote{"H", "Remote", "<image/>", "", 0, 0, 2, 2, {}, "https://tiles.example/red.png"};

  store->apply(remote, "stroke");
  front = raster;  // another window comes to the front while the picture is on its way
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].url, "https://tiles.example/red.png");
  EXPECT_EQ(asked[0].max_response_bytes, kMaxRemoteTileBytes) << "the answer is bounded before it is read";
  EXPECT_EQ(asked[0].reach, platform::HttpReach::elsewhere) << "the session refuses a document's address to this machine";
  EXPECT_TRUE(sent.empty()) << "nothing is applied before the picture arrives";
  settle();
  ASSERT_EQ(sent.size(), 1u) << "the window it was asked for";
  EXPECT_TRUE(tiles.empty());
  EXPECT_EQ(sent[0]["tile"], "image");
  EXPECT_EQ(sent[0]["target"], "stroke");
  EXPECT_EQ(sent[0]["href"], "data:image/png;base64," + platform::base64_encode(png));

  store->apply(remote, "fill");
  settle();
  ASSERT_EQ(tiles.size(), 1u);
  ASSERT_EQ(tiles[0].size(), 16u);
  // The length 4 is needed: without it the string would end at the first zero byte.
  EXPECT_EQ(tiles[0].substr(0, 4), std::string("\xff\x00\x00\xff", 4)) << "the raster tile holds the fetched pixels";

  // The 404 comes with the good picture, so its status alone must refuse it; the last case has
  // status 0 and no body, only a transport error.
  const struct {
    const char* what;
    Answer answer;
  } refusals[] = {{"not found", {404, png, false}},
                  {"not a picture", {200, "<html>no</html>", false}},
                  {"over the size bound", {0, "", true}}};
  for (const auto& refusal : refusals) {
    answer = refusal.answer;
    const int beeped = beeps;
    store->apply(remote, "fill");
    settle();
    EXPECT_EQ(beeps, beeped + 1) << refusal.what;
    EXPECT_EQ(tiles.size(), 1u) << refusal.what;
  }
  // Plain http is never fetched.
  WexoUserPattern plain = remote;
  plain.imageHref = "http://tiles.example/red.png";
  const std::size_t before = asked.size();
  store->apply(plain, "fill");
  settle();
  EXPECT_EQ(asked.size(), before);

  // A store gone before the answer does nothing with it.
  answer = {200, png, false};
  store->apply(remote, "fill");
  // The store goes before settle runs the main queue, while the answering thread may still hold
  // done; that callback must not rely on the store being alive.
  store.reset();
  settle();
  EXPECT_EQ(tiles.size(), 1u);
}

// The capture returns nullopt in both vector rounds; has_vector_selection decides whether that
// means nothing was selected, which only alerts, or a failed capture, which is reported.
TEST_F(UserPatternStoreTest, define_pattern_roads_and_the_menu_item) {
  auto store = makeStore();
  WexoPatternDocument vector_doc;
  vector_doc.define_pattern = [] { return std::optional<Json>(); };
  store->active_document = [&] { return std::optional<WexoPatternDocument>(vector_doc); };
  store->x_define_pattern();
  platform::run_main_queue_for(std::chrono::milliseconds(5));
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].substr(0, alerts[0].find('|')), "Select something to define a pattern from");
  EXPECT_TRUE(reports.empty());
  vector_doc.has_vector_selection = true;
  store->x_define_pattern();
  platform::run_main_queue_for(std::chrono::milliseconds(5));
  EXPECT_EQ(reports.size(), 1u) << "a failed capture of a selection is reported";

  int raster_defines = 0;
  WexoPatternDocument raster_doc;
  raster_doc.is_raster = true;
  raster_doc.define_raster_pattern = [&] { ++raster_defines; };
  store->active_document = [&] { return std::optional<WexoPatternDocument>(raster_doc); };
  alerts.clear();
  // With a raster document in front, its own define_raster_pattern takes over and is called before
  // x_define_pattern returns.
  store->x_define_pattern();
  EXPECT_EQ(raster_defines, 1);
  EXPECT_TRUE(alerts.empty());

  // Without a document the item is off. A raster document follows the second argument; a vector
  // one ignores it and follows has_vector_selection.
  EXPECT_FALSE(WexoUserPatternStore::validateDefinePattern(std::nullopt, true));
  EXPECT_TRUE(WexoUserPatternStore::validateDefinePattern(raster_doc, true));
  EXPECT_FALSE(WexoUserPatternStore::validateDefinePattern(raster_doc, false));
  EXPECT_TRUE(WexoUserPatternStore::validateDefinePattern(vector_doc, false));
  vector_doc.has_vector_selection = false;
  EXPECT_FALSE(WexoUserPatternStore::validateDefinePattern(vector_doc, true));
}

}  // namespace
}  // namespace brenlow
