// The in-process tracer on small pictures, the option texts, the decoding of
// image references, and Convert to Vector as one undo step.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/base64.h"
#include "vector-engine/commands/hq_tracer.h"
#include "vector-engine/commands/image_decoding.h"
#include "vector-engine/commands/image_trace.h"
#include "vector-engine/scene/svg_reader.h"
#include "vector-engine/tests/png_encoding.h"

namespace svgscene {
namespace {

// A small RGBA picture to paint on, opaque unless set is told otherwise. Coordinates are not
// checked, so callers must stay inside w and h.
struct Picture {
  int w = 0, h = 0;
  std::vector<std::uint8_t> px;
  Picture(int width, int height, std::uint32_t rgb) : w(width), h(height), px(std::size_t(width) * height * 4) {
    fill(0, 0, w, h, rgb);
  }
  void set(int x, int y, std::uint32_t rgb, std::uint8_t a = 255) {
    std::uint8_t* p = px.data() + 4 * (std::size_t(y) * w + x);
    p[0] = rgb >> 16, p[1] = (rgb >> 8) & 255, p[2] = rgb & 255, p[3] = a;
  }
  // The right and lower bounds are exclusive: fill(10, 10, 11, 12) paints one column of two
  // pixels.
  void fill(int x0, int y0, int x1, int y1, std::uint32_t rgb) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) set(x, y, rgb);
  }
  std::string data_uri() const { return png_data_uri(w, h, px.data()); }
};

// The three attributes by which the tests judge a traced shape, kept as the text the tracer wrote.
struct TracedPath {
  std::string d, fill, transform;
};

// Collects the paths in document order, which is also drawing order: a later entry lies on top of
// an earlier one, and tests rely on this when they call index 0 the background.
std::vector<TracedPath> paths_of(const std::string& svg) {
  const Document doc = parse_svg(svg);
  std::vector<TracedPath> out;
  // A std::function held by reference lets the lambda call itself.
  std::function<void(const Node&)> walk = [&](const Node& n) {
    if (n.type == NodeType::element && local_name(n.tag) == "path")
      out.push_back({n.attr("d"), n.attr("fill"), n.attr("transform")});
    for (const Node& c : n.children) walk(c);
  };
  walk(doc.root);
  return out;
}

// Options for the library tracer. The mode is 0 for colour, 1 for grey and 2 for black and white.
TraceOptions hq(std::int32_t mode = 0) {
  TraceOptions o;
  o.engine = 1;
  o.mode = mode;
  return o;
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a failed
// trace the caller therefore still gets a list, and should check its size before indexing.
std::vector<TracedPath> trace_hq(const Picture& p, const TraceOptions& o) {
  const TraceResult r = trace_with_library(p.px.data(), p.w, p.h, o);
  EXPECT_TRUE(r.ok) << r.error;
  return paths_of(r.svg);
}

int count_of(const std::string& d, char c) { return static_cast<int>(std::count(d.begin(), d.end(), c)); }

// Path coordinates start at the shape's own corner, and the transform moves it into place: the
// blue half begins at 0 0 and is shifted by translate(20,0).
TEST(HqTracer, FlatSquaresGiveOneShapeEachWithExactCorners) {
  Picture p(40, 20, 0xff0000);
  p.fill(20, 0, 40, 20, 0x0000ff);
  const std::vector<TracedPath> paths = trace_hq(p, hq());
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[0].fill, "#ff0000");
  EXPECT_EQ(paths[1].fill, "#0000ff");
  EXPECT_EQ(paths[1].transform, "translate(20,0)");
  // A square stays a square: four straight sides on the pixel corners.
  EXPECT_EQ(count_of(paths[1].d, 'C'), 0) << paths[1].d;
  EXPECT_EQ(paths[1].d, "M0 0L20 0L20 20L0 20L0 0Z");
}

TEST(HqTracer, DiscIsAClosedSplineOfFewSegments) {
  Picture p(64, 64, 0xffffff);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      if ((x + 0.5 - 32) * (x + 0.5 - 32) + (y + 0.5 - 32) * (y + 0.5 - 32) <= 20 * 20) p.set(x, y, 0x000000);
  const std::vector<TracedPath> paths = trace_hq(p, hq());
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[0].fill, "#ffffff");  // the larger shape first: the disc is drawn over it
  const std::string& disc = paths[1].d;
  EXPECT_EQ(paths[1].fill, "#000000");
  EXPECT_EQ(disc.back(), 'Z');
  const int curves = count_of(disc, 'C'), lines = count_of(disc, 'L');
  EXPECT_GE(curves, 2) << disc;
  // An upper limit on the pieces shows that the outline was fitted as a curve and not copied from
  // the pixel steps.
  EXPECT_LE(curves + lines, 10) << disc;
  // Polygons and pixel outlines trace the same disc with straight sides only.
  for (std::uint8_t mode : {std::uint8_t(1), std::uint8_t(2)}) {
    TraceOptions o = hq();
    o.curveMode = mode;
    const std::vector<TracedPath> flat = trace_hq(p, o);
    ASSERT_EQ(flat.size(), 2u);
    EXPECT_EQ(count_of(flat[1].d, 'C'), 0);
    EXPECT_GT(count_of(flat[1].d, 'L'), mode == 2 ? 40 : 8);
  }
}

TEST(HqTracer, SpecksBelowTheDenoiseSizeAreDropped) {
  Picture p(40, 40, 0xffffff);
  p.fill(10, 10, 11, 12, 0x000000);  // two pixels
  p.fill(20, 20, 26, 26, 0x000000);  // thirty-six
  // The table fits a limit on the area of speckle times speckle. At 1 the two-pixel speck stays,
  // as 2 is not below 1; at 2 it goes, as 2 < 4. The square of 36 survives 4 (limit 16) and falls
  // at 7 (limit 49).
  const struct {
    std::int32_t speckle;
    std::size_t shapes;
  } cases[] = {{0, 3}, {1, 3}, {2, 2}, {4, 2}, {7, 1}};
  for (const auto& c : cases) {
    TraceOptions o = hq();
    o.filterSpeckle = c.speckle;
    EXPECT_EQ(trace_hq(p, o).size(), c.shapes) << "speckle " << c.speckle;
  }
  // A speck takes the colour of the larger patch beside it.
  p.fill(25, 20, 26, 22, 0xff0000);
  TraceOptions outlines = hq();
  outlines.curveMode = 2;
  const std::vector<TracedPath> joined = trace_hq(p, outlines);
  ASSERT_EQ(joined.size(), 2u);
  EXPECT_EQ(joined[1].fill, "#000000");
  EXPECT_EQ(joined[1].d, "M0 0L5 0L5 2L6 2L6 6L0 6Z");
}

TEST(HqTracer, GreyAndBlackAndWhiteModes) {
  Picture p(30, 10, 0xff0000);
  p.fill(10, 0, 20, 10, 0x00c000);
  p.fill(20, 0, 30, 10, 0xf0f0f0);
  const std::vector<TracedPath> grey = trace_hq(p, hq(1));
  ASSERT_EQ(grey.size(), 3u);
  for (const TracedPath& path : grey) {
    ASSERT_EQ(path.fill.size(), 7u);
    // In #rrggbb the channel pairs start at 1, 3 and 5; a grey has all three equal.
    EXPECT_EQ(path.fill.substr(1, 2), path.fill.substr(3, 2)) << path.fill;
    EXPECT_EQ(path.fill.substr(3, 2), path.fill.substr(5, 2)) << path.fill;
  }
  // Red (luma 54) is dark; green (luma 137) and the light grey are not.
  const std::vector<TracedPath> bw = trace_hq(p, hq(2));
  // Light areas produce no path in this mode, so the red third is the one shape left.
  ASSERT_EQ(bw.size(), 1u);
  EXPECT_EQ(bw[0].fill, "#000000");
  EXPECT_EQ(bw[0].d, "M0 0L10 0L10 10L0 10L0 0Z");
}

TEST(HqTracer, TransparentPixelsAreNotTracedAndBadInputIsRefused) {
  Picture p(10, 10, 0x336699);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x)
      if (x >= 5) p.set(x, y, 0xff0000, 0);
  // The right half is red but fully transparent, so a second shape here would mean that hidden
  // colour was traced.
  EXPECT_EQ(trace_hq(p, hq()).size(), 1u);
  // The 40000 by 2 case passes a buffer of just 400 bytes, so the size has to be refused before a
  // pixel is read.
  const struct {
    const std::uint8_t* px;
    std::int64_t w, h;
    const char* error;
  } bad[] = {{nullptr, 10, 10, "empty RGBA"}, {p.px.data(), 0, 10, "empty RGBA"},
             {p.px.data(), 10, -1, "empty RGBA"}, {p.px.data(), 40000, 2, "image too large"}};
  for (const auto& b : bad) {
    const TraceResult r = trace_with_library(b.px, b.w, b.h, hq());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, b.error);
  }
  KorviTraceConfig config{};
  // The C interface reports a missing configuration by a null result. Text it does return belongs
  // to the caller and goes back through korvi_trace_free, which also accepts null.
  EXPECT_EQ(korvi_trace_rgba(p.px.data(), 10, 10, nullptr), nullptr);
  EXPECT_EQ(korvi_trace_free(nullptr), 0);
  char* text = korvi_trace_rgba(p.px.data(), 10, 10, &config);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text).rfind("<?xml", 0), 0u);
  EXPECT_EQ(korvi_trace_free(text), 0);
}

// Nonzero winding of a traced outline path (moves and lines only, as pixel
// outlines are written) around the point (px, py) of the picture.
int winding_at(const TracedPath& path, double px, double py) {
  double ox = 0, oy = 0;
  // A path without a transform leaves both offsets at zero.
  std::sscanf(path.transform.c_str(), "translate(%lf,%lf)", &ox, &oy);
  std::vector<std::vector<std::pair<double, double>>> rings;
  const char* s = path.d.c_str();
  while (*s != '\0') {
    const char op = *s++;
    if (op == 'Z') continue;
    double x = 0, y = 0;
    int used = 0;
    // %n stores how many characters the two numbers took, so that s can be moved on to the next
    // command letter.
    EXPECT_EQ(std::sscanf(s, "%lf %lf%n", &x, &y, &used), 2) << path.d;
    // Without progress the loop would go on reading the middle of a number as a command, so it
    // gives up; the failed expectation above has already reported the path.
    if (used == 0) break;
    s += used;
    // A move starts a new ring. The path has to begin with one, or rings.back() below would have
    // no ring to return.
    if (op == 'M') rings.emplace_back();
    EXPECT_TRUE(op == 'M' || op == 'L') << path.d;
    rings.back().push_back({x + ox, y + oy});
  }
  int winding = 0;
  for (const auto& ring : rings) {
    for (std::size_t i = 0; i < ring.size(); ++i) {
      const auto [x0, y0] = ring[i];
      // The remainder joins the last point to the first, which closes the ring, as pixel outlines
      // do not repeat their starting point.
      const auto [x1, y1] = ring[(i + 1) % ring.size()];
      const double cross = (x1 - x0) * (py - y0) - (px - x0) * (y1 - y0);
      // Counts edges to the right of the point: +1 where they run down the picture, -1 where they
      // run up. For the square 0 0, 10 0, 10 10, 0 10 and the point (5, 5) the right side has
      // cross = 50 and counts 1, while the left side counts nothing. A hole drawn the other way
      // round adds -1 and brings the sum to 0. Including one end of an edge and excluding the
      // other keeps a shared corner from counting twice.
      if (y0 <= py && y1 > py && cross > 0) ++winding;
      else if (y0 > py && y1 <= py && cross < 0) --winding;
    }
  }
  return winding;
}

TEST(HqTracer, CutOutShapesCoverOnlyTheirOwnPixels) {
  // A square in a square; two squares touching at a corner inside a third,
  // so that a hole's outline passes one pixel corner twice; a ring round a
  // core, a hole holding a shape with a hole of its own.
  Picture nested(20, 20, 0xff0000);
  nested.fill(6, 6, 14, 14, 0x0000ff);
  Picture pinched(16, 16, 0xff0000);
  pinched.fill(4, 8, 8, 12, 0x0000ff);
  pinched.fill(8, 4, 12, 8, 0x00c000);
  Picture rings(30, 30, 0xff0000);
  rings.fill(5, 5, 25, 25, 0x0000ff);
  rings.fill(10, 10, 20, 20, 0x00c000);
  for (const Picture* p : {&nested, &pinched, &rings}) {
    for (std::uint8_t layering : {std::uint8_t(0), std::uint8_t(1)}) {
      TraceOptions o = hq();
      o.curveMode = 2;
      o.layering = layering;
      const std::vector<TracedPath> paths = trace_hq(*p, o);
      // The comparison is worth 1 for the nested picture, which has two colours and so two shapes;
      // the others have three.
      ASSERT_EQ(paths.size(), 3u - (p == &nested));
      int stacked = 0;
      for (int y = 0; y < p->h; ++y) {
        for (int x = 0; x < p->w; ++x) {
          const std::uint8_t* px = p->px.data() + 4 * (std::size_t(y) * p->w + x);
          // Room for # and six hex digits plus the closing zero.
          char own[8];
          std::snprintf(own, sizeof own, "#%02x%02x%02x", px[0], px[1], px[2]);
          int covering = 0;
          for (const TracedPath& path : paths) {
            const int winding = winding_at(path, x + 0.5, y + 0.5);
            if (winding == 0) continue;
            ++covering;
            // Exactly 1 also excludes an outline running backwards and one that wraps the same
            // area twice.
            EXPECT_EQ(winding, 1) << path.d;
            // Cut out, only its own colour's shape lies on a pixel; stacked,
            // its own is the last drawn there.
            if (layering == 1 || &path == &paths.back()) {
              EXPECT_EQ(path.fill, own) << x << "," << y;
            }
          }
          ASSERT_GE(covering, 1) << x << "," << y;
          if (layering == 1) {
            EXPECT_EQ(covering, 1) << x << "," << y;
          }
          // Counts the pixels that lie under more than one shape. Stacking must give some, since
          // shapes underneath are not cut; without this check a tracer that ignored the layering
          // option would pass.
          stacked += covering > 1;
        }
      }
      if (layering == 0) {
        EXPECT_GT(stacked, 0);
      }
    }
  }
  // Smooth curves cut the same hole: the outer square gets a second subpath.
  TraceOptions o = hq();
  o.layering = 1;
  const std::vector<TracedPath> cut = trace_hq(nested, o);
  ASSERT_EQ(cut.size(), 2u);
  // The outer square runs clockwise and the hole anticlockwise, so their windings cancel inside
  // the hole and the nonzero fill rule leaves it open.
  EXPECT_EQ(cut[0].d, "M0 0L20 0L20 20L0 20L0 0ZM6 14L14 14L14 6L6 6L6 14Z");
  EXPECT_EQ(trace_hq(nested, hq())[0].d, "M0 0L20 0L20 20L0 20L0 0Z");
}

TEST(HqTracer, JoinAngleAndFitIterationsShapeTheCurves) {
  // Corners meeting below the join angle are rounded off into one run.
  Picture square(40, 40, 0xffffff);
  square.fill(10, 10, 30, 30, 0x000000);
  // The corners of the square turn by 90 degrees. A join angle of 89 still leaves them sharp, and
  // one of 91 takes them into a smooth run, which shows up as C commands.
  const struct {
    std::int32_t join;
    bool rounded;
  } joins[] = {{0, false}, {45, false}, {89, false}, {91, true}, {180, true}};
  for (const auto& c : joins) {
    TraceOptions o = hq();
    o.joinAngle = c.join;
    const std::vector<TracedPath> paths = trace_hq(square, o);
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(count_of(paths[1].d, 'C') > 0, c.rounded) << c.join << ": " << paths[1].d;
  }
  // Fewer reparameterisation passes leave more pieces to split.
  Picture blob(80, 80, 0xffffff);
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 80; ++x)
      if (std::hypot((x + 0.5 - 40) / 30, (y + 0.5 - 40) / 18) <= 1 + 0.25 * std::sin(3 * std::atan2(y - 40, x - 40)))
        blob.set(x, y, 0x000000);
  std::vector<int> pieces;
  for (std::int32_t passes : {1, 10, 100}) {
    TraceOptions o = hq();
    o.fitIterations = passes;
    const std::vector<TracedPath> paths = trace_hq(blob, o);
    ASSERT_EQ(paths.size(), 2u);
    pieces.push_back(count_of(paths[1].d, 'C') + count_of(paths[1].d, 'L'));
  }
  // One pass must cost pieces compared with ten. From ten to a hundred the count may stay the
  // same, because the fit can already have settled.
  EXPECT_GT(pieces[0], pieces[1]);
  EXPECT_GE(pieces[1], pieces[2]);
}

TEST(TraceOptionsText, JsonAndNumbers) {
  TraceOptions o;
  EXPECT_EQ(trace_options_json(o), R"({"mode":"color","colors":16,"ltres":1,"qtres":1,"pathomit":8,"blur":0})");
  o.mode = 2, o.colors = 4, o.ltres = 0.1, o.qtres = 10, o.pathomit = 0, o.blur = 2;
  EXPECT_EQ(trace_options_json(o), R"({"mode":"bw","colors":4,"ltres":0.1,"qtres":10,"pathomit":0,"blur":2})");
  o.mode = 1;
  EXPECT_NE(trace_options_json(o).find(R"("mode":"gray")"), std::string::npos);
  // Numbers keep up to ten significant digits and drop trailing zeros, so whole values have no
  // decimal point and a third ends after ten digits. Very large and very small values switch to
  // exponent form.
  const struct {
    double v;
    const char* text;
  } numbers[] = {{3, "3"}, {-2, "-2"}, {0.25, "0.25"}, {1.0 / 3, "0.3333333333"}, {1e15, "1e+15"},
                 {2.5e-7, "2.5e-07"}};
  for (const auto& n : numbers) EXPECT_EQ(format_trace_number(n.v), n.text);
}

TEST(ImageDecoding, DataUrisAndTheirFailures) {
  Picture p(3, 2, 0x808080);
  p.set(0, 0, 0xff00ff, 0);
  p.set(1, 0, 0x808080, 128);
  const std::string uri = p.data_uri();
  const DecodedImage plain = decode_data_uri(uri);
  ASSERT_TRUE(plain.ok) << plain.error;
  EXPECT_EQ(plain.width, 3u);
  EXPECT_EQ(plain.height, 2u);
  // A fully transparent pixel loses its colour and comes out as four zeros, although magenta was
  // stored.
  EXPECT_EQ(std::vector<std::uint8_t>(plain.rgba.begin(), plain.rgba.begin() + 4),
            (std::vector<std::uint8_t>{0, 0, 0, 0}));
  // Colours are not multiplied by alpha: the half transparent grey stays near 128, where
  // multiplied it would be about 64. The tolerance of 1 allows for rounding.
  EXPECT_NEAR(plain.rgba[4], 128, 1);
  EXPECT_EQ(plain.rgba[7], 128);
  // The payload broken over lines decodes the same.
  std::string broken = uri;
  // Each step of 12 covers the two characters just inserted and ten of the payload, so the loop
  // still reaches the end although the string grows.
  for (std::size_t at = broken.find(',') + 10; at < broken.size(); at += 12) broken.insert(at, "\n ");
  const DecodedImage wrapped = decode_data_uri(broken);
  ASSERT_TRUE(wrapped.ok) << wrapped.error;
  EXPECT_EQ(wrapped.rgba, plain.rgba);

  const struct {
    std::string ref;
    std::string error;
  } cases[] = {{"data:image/svg+xml,<svg/>", "non-base64 data URI unsupported"},
               {"data:image/png;base64", "malformed data URI"},
               {"data:image/png;base64,!!!!", "base64 decode failed"},
               {"DATA:image/png;base64,AAAA", "cannot read DATA:image/png;base64,AAAA"},
               {"http://example.com/a.png", "cannot read http://example.com/a.png"},
               {"data:;base64,aGVsbG8gd29ybGQ=", "not a picture the decoder reads"}};
  for (const auto& c : cases) {
    const DecodedImage d = decode_data_uri(c.ref);
    EXPECT_FALSE(d.ok) << c.ref;
    EXPECT_EQ(d.error, c.error) << c.ref;
    EXPECT_TRUE(d.rgba.empty());
    EXPECT_EQ(d.width, 0u);
  }
  EXPECT_EQ(decode_image_bytes(nullptr, 4).error, "empty data");
}

// The checksum that PNG chunks carry, worked out bit by bit. Subtracting the lowest bit from zero
// gives a mask of all ones or all zeros, so the polynomial is applied only when that bit is set.
std::uint32_t crc32(const std::string& bytes) {
  std::uint32_t c = 0xffffffffu;
  for (unsigned char b : bytes) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
  }
  return c ^ 0xffffffffu;
}

// PNG stores its integers with the highest byte first.
std::string be32(std::uint32_t v) {
  return {char(v >> 24), char((v >> 16) & 255), char((v >> 8) & 255), char(v & 255)};
}

TEST(ImageDecoding, AHeaderClaimingAHugePictureIsRefusedBeforeDecoding) {
  Picture p(2, 2, 0x102030);
  std::string png = encode_png_rgba(p.w, p.h, p.px.data());
  ASSERT_GT(png.size(), 33u);
  // Rewrite the header chunk's size and its checksum.
  std::string ihdr = png.substr(12, 17);
  ihdr.replace(4, 8, be32(100000) + be32(100000));
  png.replace(12, 17, ihdr);
  // The checksum must match the new header, or the file could be refused as damaged and the size
  // limit would go untested. Decoded, 100000 by 100000 pixels would need 40,000,000,000 bytes.
  png.replace(29, 4, be32(crc32(ihdr)));
  const DecodedImage d = decode_image_bytes(png.data(), png.size());
  EXPECT_FALSE(d.ok);
  EXPECT_EQ(d.error, "image too large");
}

TEST(ImageDecoding, FilesOnlyInsideTheDocumentFolderOrByFileUrl) {
  // The process id in the name keeps test runs at the same time out of each other's files.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("trace-decode-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "doc");
  Picture p(4, 4, 0x00ff00);
  const std::string png = encode_png_rgba(p.w, p.h, p.px.data());
  for (const char* name : {"doc/in.png", "out.png"}) std::ofstream(dir / name, std::ios::binary) << png;
  const std::string folder = (dir / "doc").string();
  EXPECT_TRUE(decode_data_uri("in.png", folder).ok);
  EXPECT_TRUE(decode_data_uri((dir / "doc/in.png").string(), folder).ok);
  EXPECT_EQ(decode_data_uri("../out.png", folder).error, "cannot read ../out.png");
  EXPECT_FALSE(decode_data_uri((dir / "out.png").string(), folder).ok);
  EXPECT_TRUE(decode_data_uri("file://" + (dir / "out.png").string(), folder).ok);
  EXPECT_EQ(decode_data_uri("file://" + folder, folder).error, "cannot read file://" + folder);
  EXPECT_TRUE(load_file_bytes(folder).empty());
  std::filesystem::remove_all(dir);
}

// Gives each test a fresh scene with an image between a rectangle and a circle. The picture has 20
// by 10 pixels, black on the left and white on the right, and is shown at 40 by 30, so its scale
// differs across and down.
class ConvertToVector : public ::testing::Test {
 protected:
  void SetUp() override {
    Picture p(20, 10, 0xffffff);
    p.fill(0, 0, 10, 10, 0x000000);
    const std::string text = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">"
                             "<g id=\"layer\"><rect width=\"5\" height=\"5\"/><image id=\"img\" x=\"100\" y=\"50\" "
                             "width=\"40\" height=\"30\" transform=\"rotate(10)\" xlink:href=\"" +
                             p.data_uri() + "\"/><circle r=\"3\"/></g><text id=\"t\">x</text></svg>";
    scene = std::make_unique<Scene>(parse_svg(text));
    image = id_of("img");
  }
  // Finds a node's number by its id attribute, depth first, and returns 0 when there is no such
  // element.
  std::uint64_t id_of(const std::string& element_id) const {
    std::function<std::uint64_t(const Node&)> walk = [&](const Node& n) -> std::uint64_t {
      if (n.type == NodeType::element && n.attr("id") == element_id) return n.id;
      for (const Node& c : n.children)
        if (std::uint64_t id = walk(c)) return id;
      return 0;
    };
    return walk(scene->root);
  }
  std::unique_ptr<Scene> scene;
  std::uint64_t image = 0;
};

TEST_F(ConvertToVector, ReplacesTheImageInPlaceAsOneUndoStep) {
  const std::string before = scene->to_xml();
  const ImageTraceResult r = trace_selected_image(*scene, image, hq(), nullptr);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.paths, 2);
  EXPECT_NE(r.svg.find("<svg"), std::string::npos);
  const Node* group = scene->find(r.group);
  ASSERT_NE(group, nullptr);
  // The image's own transform comes first, then its position, then the scale from pixels to shown
  // size: 40 / 20 = 2 and 30 / 10 = 3.
  EXPECT_EQ(group->attr("transform"), "rotate(10) translate(100,50) scale(2,3)");
  EXPECT_EQ(scene->find(image), nullptr);
  std::uint64_t parent = 0;
  std::size_t index = 0;
  ASSERT_TRUE(scene->find_parent_index(r.group, &parent, &index));
  EXPECT_EQ(parent, id_of("layer"));
  // The group takes the image's place between the rectangle and the circle, so the drawing order
  // is kept.
  EXPECT_EQ(index, 1u);
  EXPECT_EQ(scene->selection, std::vector<std::uint64_t>{r.group});
  ASSERT_EQ(scene->history.size(), 1u);
  EXPECT_EQ(scene->history.back().label, "Convert to Vector");
  const std::string after = scene->to_xml();
  scene->undo();
  // Comparing the whole text shows that undo restores the image with its attributes and place, and
  // that redo gives the same result without differences.
  EXPECT_EQ(scene->to_xml(), before);
  scene->redo();
  EXPECT_EQ(scene->to_xml(), after);
}

TEST_F(ConvertToVector, FailuresLeaveTheDocumentAlone) {
  const std::string before = scene->to_xml();
  // Three replacement tracers, one for each way a trace can go wrong: it reports an error, it
  // returns something other than SVG, or it returns an SVG without shapes.
  const PixelTracer failing = [](const std::uint8_t*, std::int64_t, std::int64_t, const TraceOptions&) {
    return TraceResult{false, "", "run: boom"};
  };
  const PixelTracer no_svg = [](const std::uint8_t*, std::int64_t, std::int64_t, const TraceOptions&) {
    return TraceResult{true, "<html/>", ""};
  };
  const PixelTracer empty = [](const std::uint8_t*, std::int64_t, std::int64_t, const TraceOptions&) {
    return TraceResult{true, "<svg xmlns=\"http://www.w3.org/2000/svg\"><!-- none --></svg>", ""};
  };
  const struct {
    std::uint64_t id;
    PixelTracer tracer;
    std::string error;
  } cases[] = {{id_of("t"), nullptr, "node is not an <image>"},
               {999999, nullptr, "node is not an <image>"},
               {image, failing, "trace: run: boom"},
               {image, no_svg, "tracer produced no <svg>"},
               {image, empty, "the trace found no shapes"},
               {image, nullptr, "trace: the script tracer is not available"}};
  for (const auto& c : cases) {
    // The default options do not choose the library tracer, so the tracer passed in is used, and a
    // null one is an error. In the earlier test a null tracer was fine because hq() had chosen the
    // library.
    const ImageTraceResult r = trace_selected_image(*scene, c.id, TraceOptions{}, c.tracer);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.group, 0u);
  }
  // Checked after the whole table, so none of the failures may have left a step or a changed node
  // behind.
  EXPECT_TRUE(scene->history.empty());
  EXPECT_EQ(scene->to_xml(), before);
}

TEST(ConvertToVectorReference, ImagesWithoutAUsableReference) {
  // The first image has no reference at all; the second has a data URI without a comma, so it
  // fails in decoding and its error carries the decode: prefix.
  for (const char* image : {"<image id=\"i\" width=\"4\" height=\"4\"/>", "<image id=\"i\" href=\"data:x\"/>"}) {
    Scene scene(parse_svg(std::string("<svg xmlns=\"http://www.w3.org/2000/svg\">") + image + "</svg>"));
    // The SVG text has no white space before the image, so it is the root's first child.
    const ImageTraceResult r = trace_selected_image(scene, scene.svg_root()->children[0].id, hq(), nullptr);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error == "image has no href" || r.error == "decode: malformed data URI") << r.error;
    EXPECT_TRUE(scene.history.empty());
  }
}

}  // namespace
}  // namespace svgscene
