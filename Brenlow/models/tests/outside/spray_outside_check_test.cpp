// The spray from outside: a sprayed group of seed 42 is well-formed XML to
// xmllint and draws pixel for pixel alike in rsvg-convert from two runs; and
// the Spray palette's preview scatter matches a Python reference of its
// generator. A program that is not installed skips its check.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Brenlow/models/engine/WexoSkiaEngine.h"
#include "Brenlow/models/tool-options/WexoSprayScatter.h"
#include "Brenlow/models/tool-options/WexoSprayStore.h"
#include "SkiaBridge/WexoSkiaModel.h"
#include "packages/utilities/settings/CRPrefUIObj.h"
#include "platform/atomic_file.h"
#include "platform/main_queue.h"
#include "platform/numbers.h"
#include "platform/user_defaults.h"
#include "testing/programs.h"
#include "testing/temp_dir.h"

namespace brenlow {
namespace {

// Two tests share this fixture, and whatever passes between our code and the outside programs goes
// through files in its temporary directory or through captured output. The first test calls
// sprayed_text twice, compares the two saved documents as text, and then hands them to xmllint and
// rsvg-convert. The second writes a Python script, runs it with the settings that
// WexoSprayScatter::stamps gets, and compares the printed rows with the stamps in order. The main
// thread has to be marked before an engine is made, so SetUp does it for both.
class SprayOutside : public ::testing::Test {
 protected:
  void SetUp() override { platform::mark_main_thread(); }
  void TearDown() override { platform::drain_main_queue(); }

  // One run: a fresh engine sprays a stroke of five positions.
  std::string sprayed_text(int run) {
    // The run number gives each run its own file, defaults1.json and defaults2.json, so the second
    // run can't start from settings the first one stored.
    platform::UserDefaults defaults(dir_ / ("defaults" + std::to_string(run) + ".json"));
    utilities::CRPrefUIObj prefs{defaults};
    WexoSprayStore store(defaults);
    WexoSkiaEngine::Stores stores{&prefs, &defaults, nullptr, &store};
    // The engine gets the addresses of the locals above. It is declared after them, so this
    // reference to it is released before they are destroyed.
    std::shared_ptr<WexoSkiaEngine> engine = WexoSkiaEngine::create(stores);
    EXPECT_TRUE(engine->bootMaster("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"120\">"
                                   "<g id=\"L1\"><title>Layer 1</title></g></svg>"));
    // The size is written directly to the defaults under its key, while the other settings go
    // through the store's setters.
    defaults.set("WexoSpraySize", 40.0);
    store.set_density(30);
    store.set_shape("star");
    store.set_rotate("random");
    store.set_edge_fade(0.6);
    store.set_opacity(0.8);
    store.set_seed(42);
    engine->js_spray_stroke_a({{40, 60}, {70, 55}, {100, 60}, {130, 65}, {160, 60}});
    // A failed save becomes an empty string here, which the caller's searches for the opacity and
    // the path reject.
    return engine->native_model->serializeMasterForSave().value_or("");
  }

  korvi::testing::TempDir dir_;
};

TEST_F(SprayOutside, a_seeded_spray_is_valid_svg_that_draws_alike_from_two_runs) {
  const std::string first = sprayed_text(1), second = sprayed_text(2);
  // These two searches come before the comparison because two documents without any spray would be
  // equal too.
  ASSERT_NE(first.find("fill-opacity=\"0.8\""), std::string::npos);
  ASSERT_NE(first.find("<path"), std::string::npos);
  EXPECT_EQ(first, second);
  const std::filesystem::path a = dir_ / "a.svg", b = dir_ / "b.svg";
  ASSERT_TRUE(platform::write_file_atomically(a, first));
  ASSERT_TRUE(platform::write_file_atomically(b, second));
  // GTEST_SKIP returns from the test, so without xmllint the rsvg-convert part doesn't run either;
  // the text comparison above has already been made.
  if (!korvi::testing::program_on_path("xmllint")) GTEST_SKIP() << "xmllint is not installed";
  std::string out, error;
  EXPECT_TRUE(korvi::testing::run_program_output({"xmllint", "--noout", a.string()}, &out, {}, &error)) << error;
  if (!korvi::testing::program_on_path("rsvg-convert")) GTEST_SKIP() << "rsvg-convert is not installed";
  std::vector<std::string> pngs;
  for (const auto& svg : {a, b}) {
    const std::filesystem::path png = svg.string() + ".png";
    ASSERT_TRUE(korvi::testing::run_program({"rsvg-convert", "-o", png.string(), svg.string()}));
    std::string bytes;
    // The encoded PNG files are compared byte for byte, with cat used to read them into strings.
    ASSERT_TRUE(korvi::testing::run_program_output({"cat", png.string()}, &bytes));
    pngs.push_back(bytes);
  }
  EXPECT_FALSE(pngs[0].empty());
  EXPECT_EQ(pngs[0], pngs[1]);
}

// The generator and the scatter written once more, in Python.
const char* kReference = R"PY(
import math, sys
M = (1 << 64) - 1
def gen(seed):
    s = (seed * 6364136223846793005 + 1) & M
    if s == 0: s = 0x9E3779B97F4A7C15
    def nxt():
        nonlocal s
        s ^= s >> 12; s ^= (s << 25) & M; s ^= s >> 27
        return (((s * 0x2545F4914F6CDD1D) & M) >> 11) / float(1 << 53)
    return nxt
def scatter(size, density, dot, opacity, ovar, fade, spread, origin, direction, rotate, seed, w, h):
    R = min(w, h) * 0.5 - 3
    nxt = gen(seed)
    degrees = {"right": 0, "down-right": 45, "down": 90, "down-left": 135, "left": 180, "up-left": 225, "up": 270, "up-right": 315}
    all_around = direction == "all"
    t0 = degrees.get(direction, -1) * math.pi / 180
    cone = min(spread, 360) * math.pi / 180 if spread >= 1 else math.pi / 180
    e = 1.6 if origin == "center" else 0.25 if origin == "edges" else 0.5
    rel = dot / (size * 0.5) if size * 0.5 >= 1 else dot
    rel = 0.5 if rel >= 0.5 else max(rel, 0.02)
    rdot = max(R * rel, 0.8)
    n = int(min(max(density * 3, 8), 180))
    o = min(max(opacity, 0.05), 1)
    for _ in range(n):
        u1 = nxt()
        a = u1 * 2 * math.pi if all_around else t0 + cone * (u1 - 0.5)
        d = R * nxt() ** e
        x = w * 0.5 + math.cos(a) * d; y = h * 0.5 + math.sin(a) * d
        alpha = 1 - min(d / R, 1) * fade
        if ovar > 0: alpha *= 1 - ovar + 2 * nxt() * ovar
        alpha = min(max(alpha, 0.05), 1) * o
        rot = nxt() * 360 if rotate == "random" else 0
        print(repr(x), repr(y), repr(rdot), repr(rot), repr(alpha))
args = sys.argv[1:]
scatter(float(args[0]), float(args[1]), float(args[2]), float(args[3]), float(args[4]), float(args[5]), float(args[6]),
        args[7], args[8], args[9], int(args[10]), float(args[11]), float(args[12]))
)PY";

// Each case runs the script once and walks its rows beside the stamps. Python floats are doubles
// and repr prints enough digits to read back the same value, so the printing adds no error to the
// comparison.
TEST_F(SprayOutside, the_preview_scatter_matches_a_python_reference) {
  if (!korvi::testing::program_on_path("python3")) GTEST_SKIP() << "python3 is not installed";
  const std::filesystem::path script = dir_ / "scatter.py";
  ASSERT_TRUE(platform::write_file_atomically(script, kReference));
  struct Case {
    WexoSprayScatter::Settings s;
    double w, h;
  };
  std::vector<Case> cases(3);
  // Default settings on a 214 by 54 box, where the script's radius R is 54 * 0.5 - 3 = 24.
  cases[0] = {{}, 214, 54};
  // Density 60 gives 60 * 3 = 180 stamps, exactly the upper limit. Opacity variation and random
  // rotation each take one more number per stamp, four in all, so a change in the order of the
  // draws shows up here.
  cases[1].s.density = 60;
  cases[1].s.origin = "center";
  cases[1].s.direction = "up-left";
  cases[1].s.spread = 120;
  cases[1].s.rotate = "random";
  cases[1].s.opacity_var = 0.4;
  cases[1].s.edge_fade = 1;
  cases[1].s.seed = 987654;
  cases[1].w = 214;
  cases[1].h = 54;
  // Half of size 1 is below 1, so the script takes the dot size 0.3 as the ratio itself. With R =
  // 80 * 0.5 - 3 = 37 the dot radius becomes 11.1.
  cases[2].s.size = 1;
  cases[2].s.dot_size = 0.3;
  cases[2].s.origin = "edges";
  cases[2].s.opacity = 0.3;
  cases[2].s.seed = 999999;
  cases[2].w = 120;
  cases[2].h = 80;
  for (const Case& c : cases) {
    auto n = [](double v) { return platform::format_shortest(v); };
    std::string out, error;
    // The order must follow the script's args indices: seven numbers, the three words, the seed,
    // then width and height.
    ASSERT_TRUE(korvi::testing::run_program_output(
        {"python3", script.string(), n(c.s.size), n(c.s.density), n(c.s.dot_size), n(c.s.opacity), n(c.s.opacity_var),
         n(c.s.edge_fade), n(c.s.spread), std::string(c.s.origin), std::string(c.s.direction), std::string(c.s.rotate),
         std::to_string(c.s.seed), n(c.w), n(c.h)},
        &out, {}, &error))
        << error;
    const std::vector<WexoSprayStamp> stamps = WexoSprayScatter::stamps(c.s, c.w, c.h);
    std::istringstream lines(out);
    std::size_t i = 0;
    for (std::string line; std::getline(lines, line); ++i) {
      // This stops the test when Python prints more rows than there are stamps; the count after
      // the loop catches fewer.
      ASSERT_LT(i, stamps.size());
      std::istringstream cells(line);
      double v[5];
      for (double& x : v) {
        std::string cell;
        cells >> cell;
        ASSERT_TRUE(platform::parse_double(cell, &x)) << cell;
      }
      // The tolerances are absolute: 1e-9 for coordinates and degrees, which run into the
      // hundreds, and 1e-12 for the radius and alpha.
      EXPECT_NEAR(stamps[i].x, v[0], 1e-9) << i;
      EXPECT_NEAR(stamps[i].y, v[1], 1e-9) << i;
      EXPECT_NEAR(stamps[i].radius, v[2], 1e-12) << i;
      EXPECT_NEAR(stamps[i].rotation, v[3], 1e-9) << i;
      EXPECT_NEAR(stamps[i].alpha, v[4], 1e-12) << i;
    }
    EXPECT_EQ(i, stamps.size());
  }
}

}  // namespace
}  // namespace brenlow
