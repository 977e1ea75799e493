/*
 * Builds inputs for the layered-format tests, and searches and compares the layer trees that come
 * out of them. The lookups by name share one recursive search over the document's roots. Archives
 * and images from outside programs are made by running GIMP or Python on a script held here; an
 * empty result then tells the caller that none could be made. Patterns and noise come from fixed
 * formulas and seeds, so the same depth and worker count give the same document, which
 * largest_difference can then hold against a copy that went through a file.
 */
#include "raster-formats/tests/layered_fixtures.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>

#include <gtest/gtest.h>

#include "platform/worker_pool.h"
#include "raster-engine/document/bit_depth.h"
#include "raster-engine/document/group_layer.h"
#include "testing/shared_fixtures.h"

namespace fixtures {

namespace {

// Walks the tree depth first in list order. `found_parent` is written on a match alone, so the
// caller's starting value stays when the name is not found, and a match at the top level reports
// the `parent` passed in.
const photodoc::Layer* find_in(const photodoc::LayerList& list, const std::string& name,
                               const photodoc::Layer* parent, const photodoc::Layer** found_parent) {
  for (const auto& layer : list) {
    // A group's own name is tested before its children, so a group wins over a layer of the same
    // name inside it.
    if (layer->name == name) {
      if (found_parent) *found_parent = parent;
      return layer.get();
    }
    if (layer->is_group()) {
      const auto& group = static_cast<const photodoc::GroupLayer&>(*layer);
      // The group becomes the parent for the deeper search, so a nested match reports the group
      // directly around it, not the outermost one.
      if (const photodoc::Layer* inner = find_in(group.children, name, layer.get(), found_parent)) return inner;
    }
  }
  return nullptr;
}

// The test image: a plasma background, a group at 80 % holding a screen
// layer with a mask, a multiply layer at 60 % partly off the canvas with a
// cleared corner, a hidden layer and a channel. A linear image is exported
// after GIMP's own conversion to the sRGB curve, as documents hold it.
constexpr const char* kGimpScript = R"((define (korvi-xcf precision out dir)
  (let* ((image (car (gimp-image-new-with-precision 64 48 RGB precision)))
         (bg (car (gimp-layer-new image 64 48 RGB-IMAGE "Background" 100 LAYER-MODE-NORMAL)))
         (group (car (gimp-layer-group-new image)))
         (inner (car (gimp-layer-new image 40 30 RGBA-IMAGE "Inner" 100 LAYER-MODE-SCREEN)))
         (top (car (gimp-layer-new image 30 20 RGBA-IMAGE "Top" 60 LAYER-MODE-MULTIPLY)))
         (hidden (car (gimp-layer-new image 16 16 RGBA-IMAGE "Hidden" 100 LAYER-MODE-NORMAL)))
         (spot (car (gimp-channel-new image 64 48 "Spot" 50 '(255 0 0)))))
    (gimp-image-insert-layer image bg 0 0)
    (plug-in-plasma RUN-NONINTERACTIVE image bg 7 2.0)
    (gimp-image-insert-layer image group 0 0)
    (gimp-item-set-name group "Group")
    (gimp-layer-set-opacity group 80)
    (gimp-image-insert-layer image inner group 0)
    (gimp-layer-set-offsets inner 10 8)
    (plug-in-plasma RUN-NONINTERACTIVE image inner 11 1.0)
    (let ((mask (car (gimp-layer-create-mask inner ADD-MASK-WHITE))))
      (gimp-layer-add-mask inner mask)
      (gimp-image-select-rectangle image CHANNEL-OP-REPLACE 12 10 20 15)
      (gimp-context-set-foreground '(0 0 0))
      (gimp-drawable-edit-fill mask FILL-FOREGROUND)
      (gimp-selection-none image))
    (gimp-image-insert-layer image top 0 0)
    (gimp-layer-set-offsets top -5 30)
    (plug-in-plasma RUN-NONINTERACTIVE image top 3 1.5)
    (gimp-image-select-rectangle image CHANNEL-OP-REPLACE 0 35 10 5)
    (gimp-drawable-edit-clear top)
    (gimp-selection-none image)
    (gimp-image-insert-layer image hidden 0 0)
    (gimp-layer-set-offsets hidden 40 2)
    (gimp-context-set-foreground '(20 200 90))
    (gimp-drawable-edit-fill hidden FILL-FOREGROUND)
    (gimp-item-set-visible hidden FALSE)
    (gimp-image-insert-channel image spot 0 0)
    (gimp-image-select-rectangle image CHANNEL-OP-REPLACE 5 5 30 20)
    (gimp-drawable-edit-fill spot FILL-WHITE)
    (gimp-selection-none image)
    (gimp-xcf-save RUN-NONINTERACTIVE image bg out out)
    (if (= precision PRECISION-FLOAT-LINEAR) (gimp-image-convert-precision image PRECISION-U16-GAMMA))
    (file-png-save-defaults RUN-NONINTERACTIVE image bg (string-append dir "/bg.png") "bg.png")
    (file-png-save-defaults RUN-NONINTERACTIVE image inner (string-append dir "/inner.png") "inner.png")
    (file-png-save-defaults RUN-NONINTERACTIVE image top (string-append dir "/top.png") "top.png")
    (file-png-save-defaults RUN-NONINTERACTIVE image (car (gimp-layer-get-mask inner))
                            (string-append dir "/mask.png") "mask.png")
    (file-png-save-defaults RUN-NONINTERACTIVE image spot (string-append dir "/spot.png") "spot.png"))))";

}  // namespace

const photodoc::Layer* find_layer(const photodoc::DivuzDocument& document, const std::string& name) {
  return find_in(document.layers.roots, name, nullptr, nullptr);
}

// The name is settled first and the kind afterwards: if the first layer of that name is a group,
// the result is null even when a pixel layer further on shares the name.
const photodoc::PixelLayer* find_pixel_layer(const photodoc::DivuzDocument& document, const std::string& name) {
  const photodoc::Layer* layer = find_layer(document, name);
  return layer && layer->is_pixel() ? static_cast<const photodoc::PixelLayer*>(layer) : nullptr;
}

// A name that is not in the tree also gives an empty string, as `parent` then stays null. A test
// that needs to tell this from a layer at the root has to look the layer up as well.
std::string parent_name(const photodoc::DivuzDocument& document, const std::string& name) {
  const photodoc::Layer* parent = nullptr;
  find_in(document.layers.roots, name, nullptr, &parent);
  return parent ? parent->name : std::string();
}

std::filesystem::path gimp_xcf_fixtures(std::string* why) {
  if (!korvi::testing::program_on_path("gimp")) {
    if (why) *why = "GIMP is not installed";
    return {};
  }
  // Made once for the whole test run; a change of the script makes them anew.
  const std::filesystem::path dir = korvi::testing::shared_fixture_folder("gimp-xcf", kGimpScript);
  const bool made = korvi::testing::make_fixture_once(dir, "xcf", [&](std::string* failure) {
    // The definition and its three calls are wrapped in one `begin` form, so that a single batch
    // argument carries them all; the closing bracket is added after the loop.
    std::string body = std::string("(begin ") + kGimpScript;
    for (const char* folder : {"u8", "u16", "f32"}) {
      // The folder has to stand before GIMP starts, since the script saves into it and does not
      // create it.
      std::filesystem::create_directory(dir / folder);
      // For "u16" the call appended below reads (korvi-xcf PRECISION-U16-GAMMA "<dir>/u16/x.xcf"
      // "<dir>/u16"). A folder name added to the list without a case here would be made in linear
      // float.
      const std::string precision = std::string(folder) == "u8"    ? "PRECISION-U8-GAMMA"
                                    : std::string(folder) == "u16" ? "PRECISION-U16-GAMMA"
                                                                   : "PRECISION-FLOAT-LINEAR";
      const std::string out = (dir / folder).string();
      body += " (korvi-xcf " + precision + " \"" + out + "/x.xcf\" \"" + out + "\")";
    }
    body += ")";
    // The quit stands apart so that GIMP ends even when the script fails.
    std::string error;
    // The separate quit ends GIMP with status 0 even after a script error, so the exit status
    // alone proves little. f32/spot.png is the last file of the last call; its presence shows that
    // the script ran to its end. A new export at the end of the script should take its place here.
    if (!korvi::testing::run_program({"gimp", "-i", "-b", body, "-b", "(gimp-quit 0)"}, {}, &error) ||
        !std::filesystem::exists(dir / "f32" / "spot.png")) {
      *failure = "GIMP did not make the XCF fixtures: " + error;
      return false;
    }
    return true;
  }, why);
  return made ? dir : std::filesystem::path();
}

void keep_for_fuzzing(const std::string& name, const Bytes& bytes) {
  const char* keep = std::getenv("KORVI_REAL_FILES_DIR");
  // An empty variable counts as unset; otherwise the path would be the bare name and the file
  // would land in the working directory.
  if (keep && *keep) write(std::filesystem::path(keep) / name, bytes);
}

Bytes incompressible(std::size_t size) {
  Bytes out(size);
  // The state must not start at zero, because shifts and XORs would keep it there and give nothing
  // but zero bytes. As the seed is fixed, a shorter result is the beginning of a longer one.
  std::uint64_t state = 0x9E3779B97F4A7C15u;
  for (std::uint8_t& byte : out) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    byte = static_cast<std::uint8_t>(state >> 32);
  }
  return out;
}

Bytes python_zip(const std::vector<ZipItem>& items, std::string* why) {
  if (!std::filesystem::exists("/usr/bin/python3")) {
    if (why) *why = "Debian's python3 is not installed";
    return {};
  }
  korvi::testing::TempDir dir;
  // Under "-c" Python sees the archive's path as sys.argv[1], and the entries follow in threes of
  // name, source file and flag: the first at 2, 3 and 4, the second at 5, 6 and 7. The script's
  // loop and the pushes below must keep the same step.
  std::vector<std::string> argv = {"/usr/bin/python3", "-c",
                                   "import sys, zipfile\n"
                                   "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                   "    for i in range(2, len(sys.argv), 3):\n"
                                   "        method = zipfile.ZIP_DEFLATED if sys.argv[i + 2] == '1' else zipfile.ZIP_STORED\n"
                                   "        z.write(sys.argv[i + 1], sys.argv[i], compress_type=method)\n",
                                   (dir / "out.zip").string()};
  for (std::size_t k = 0; k < items.size(); ++k) {
    // Sources are numbered rather than named after their entries, since an entry name such as
    // "data/a.png" would need a folder of its own.
    const std::filesystem::path source = dir / ("item" + std::to_string(k));
    write(source, items[k].bytes);
    argv.push_back(items[k].name);
    argv.push_back(source.string());
    argv.push_back(items[k].deflate ? "1" : "0");
  }
  std::string error;
  if (!korvi::testing::run_program(argv, {}, &error)) {
    // Python and its zipfile are there: their failure is the test's.
    ADD_FAILURE() << "python zipfile failed: " << error;
    // Callers skip on empty bytes, but the failure recorded above still stands: gtest reports a
    // test that both failed and skipped as failed.
    if (why) *why = "python zipfile failed: " + error;
    return {};
  }
  return read(dir / "out.zip");
}

namespace {

// A layer of diagonal stripes in colour and transparency.
std::unique_ptr<photodoc::PixelLayer> patterned_layer(const std::string& name, const photodoc::IRect& rect, int seed) {
  // Coordinates count from the layer's own corner, so moving `rect` moves the pattern with it.
  // With seed 70 the first pixel is 70, 130, 190, and at row 62 the first plane wraps from 253 to
  // 0. Transparency leaves the seed out and repeats after 64 rows.
  auto layer = std::make_unique<photodoc::PixelLayer>();
  layer->name = name;
  if (!layer->allocate_planes(rect, 3, true, 0, 0)) return nullptr;
  for (std::int32_t y = 0; y < rect.height(); ++y) {
    for (std::int32_t x = 0; x < rect.width(); ++x) {
      for (std::size_t c = 0; c < 3; ++c)
        layer->planes[c].row(y)[x] = static_cast<std::uint8_t>((x * 5 + y * 3 + static_cast<int>(c) * 60 + seed) % 256);
      layer->alpha->row(y)[x] = static_cast<std::uint8_t>((x * 9 + y * 4) % 256);
    }
  }
  return layer;
}

}  // namespace

// Names, opacity and blend modes are not compared. `depth` chooses between the 16-bit and the
// 8-bit colour planes, while transparency and masks are read from the same members at both depths.
// Two empty lists differ by 0.
int largest_difference(const photodoc::LayerList& a, const photodoc::LayerList& b, int depth) {
  if (a.size() != b.size()) return -1;
  int worst = 0;
  for (std::size_t i = 0; i < a.size() && worst >= 0; ++i) {
    if (a[i]->is_group() != b[i]->is_group()) return -1;
    if (a[i]->is_group()) {
      const int inner = largest_difference(static_cast<const photodoc::GroupLayer&>(*a[i]).children,
                                           static_cast<const photodoc::GroupLayer&>(*b[i]).children, depth);
      // A mismatch replaces `worst` instead of going through max, which would turn a -1 after an
      // earlier 3 back into 3. The loop condition then ends the walk.
      worst = inner < 0 ? -1 : std::max(worst, inner);
      continue;
    }
    // Whatever is not a group is taken for a pixel layer. The number of planes comes from `p`, so
    // `q` must have at least as many.
    const auto& p = static_cast<const photodoc::PixelLayer&>(*a[i]);
    const auto& q = static_cast<const photodoc::PixelLayer&>(*b[i]);
    if (p.bounds != q.bounds || p.alpha.has_value() != q.alpha.has_value() || p.mask.has_value() != q.mask.has_value())
      return -1;
    for (std::int32_t y = 0; y < p.bounds.height(); ++y) {
      for (std::int32_t x = 0; x < p.bounds.width(); ++x) {
        for (std::size_t c = 0; c < p.planes.size(); ++c) {
          const int s = depth == 16 ? p.deep_planes[c].row(y)[x] : p.planes[c].row(y)[x];
          const int t = depth == 16 ? q.deep_planes[c].row(y)[x] : q.planes[c].row(y)[x];
          worst = std::max(worst, std::abs(s - t));
        }
        if (p.alpha) worst = std::max(worst, std::abs(p.alpha->row(y)[x] - q.alpha->row(y)[x]));
      }
    }
    if (p.mask) {
      if (p.mask->bounds != q.mask->bounds) return -1;
      for (std::int32_t y = 0; y < p.mask->bounds.height(); ++y)
        for (std::int32_t x = 0; x < p.mask->bounds.width(); ++x)
          worst = std::max(worst, std::abs(p.mask->plane.row(y)[x] - q.mask->plane.row(y)[x]));
    }
  }
  return worst;
}

std::unique_ptr<photodoc::DivuzDocument> tall_layered_document(int depth) {
  // Four workers give 64 * 2 * 4 * 2 + 45 = 1069 rows, one worker 301. The extra 45 keep the
  // height from being a multiple of 64, so the last band is a short one.
  const std::int32_t rows = 64 * 2 * std::max(1, platform::worker_count()) * 2 + 45, cols = 24;
  auto doc = photodoc::DivuzDocument::create(photodoc::Mode::RGB, rows, cols, false);
  auto* background = doc->background_layer();
  // Nine rows in turn share a value: rows 0 to 8 of the first plane hold 0, rows 9 to 17 hold 3,
  // and the next planes lie 40 and 80 higher.
  for (int c = 0; c < 3; ++c)
    for (std::int32_t y = 0; y < rows; ++y)
      background->planes[static_cast<std::size_t>(c)].fill_rect({y, 0, y + 1, cols}, static_cast<std::uint8_t>((y / 9 * 3 + c * 40) % 256));
  auto noise = std::make_unique<photodoc::PixelLayer>();
  noise->name = "Noise";
  if (!noise->allocate_planes({30, 3, rows - 20, 21}, 3, true, 0, 0)) return nullptr;
  std::uint32_t state = 5;
  for (auto& plane : noise->planes)
    for (std::int32_t y = 0; y < plane.rows; ++y)
      for (std::int32_t x = 0; x < plane.cols; ++x) {
        // The state wraps at 32 bits and runs on through all three planes, so they do not repeat
        // one another. The top byte is taken because the low bits of such a generator repeat after
        // short periods.
        state = state * 1664525u + 1013904223u;
        plane.row(y)[x] = static_cast<std::uint8_t>(state >> 24);
      }
  noise->alpha->fill(200);
  doc->layers.insert(std::move(noise), 0, -1);
  auto masked = patterned_layer("Masked", {-7, 10, rows + 9, 30}, 70);
  auto inside = patterned_layer("Inside", {rows / 3, 0, rows - 3, cols}, 9);
  if (!masked || !inside) return nullptr;
  masked->opacity = 150;
  photodoc::LayerMask mask;
  // Plane and bounds must agree in size: from 50 to rows - 50 is rows - 100 rows, and from 12 to
  // 20 is 8 columns.
  mask.plane = photodoc::Plane8::allocate(rows - 100, 8, 90);
  mask.bounds = {50, 12, rows - 50, 20};
  masked->mask = std::move(mask);
  doc->layers.insert(std::move(masked), 0, -1);
  auto group = std::make_unique<photodoc::GroupLayer>();
  group->name = "Group";
  // The group goes in first because its id is needed to place "Inside" in it.
  const std::uint64_t g = doc->layers.insert(std::move(group), 0, -1);
  doc->layers.insert(std::move(inside), g, -1);
  // Conversion waits until the tree is complete, so that it finds all the layers. The XOR below
  // then changes low bytes alone: 0x4646 at column 1 of row 0 becomes 0x4663.
  if (depth == 16) {
    if (!photodoc::convert_depth(*doc, 16)) return nullptr;
    doc->layers.for_each([](photodoc::Layer& any) {
      if (!any.is_pixel()) return;
      auto& layer = static_cast<photodoc::PixelLayer&>(any);
      for (auto& plane : layer.deep_planes)
        for (std::int32_t y = 0; y < plane.rows; ++y)
          for (std::int32_t x = 0; x < plane.cols; ++x) plane.row(y)[x] ^= static_cast<std::uint16_t>((x * 37 + y * 11) & 0xFF);
      // Called after the samples are changed, so that it works from their final values.
      layer.proxy_from_deep(layer.bounds);
    });
  }
  return doc;
}

}  // namespace fixtures
