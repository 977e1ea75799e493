// Layered TIFF files: the layers, profile and image resources of the extra
// tags written and read back, and the notes an unusable tag leaves.

#include <gtest/gtest.h>

#include "raster-engine/document/group_layer.h"
#include "raster-formats/psd/document_data_block.h"
#include "raster-formats/tests/tiff_fixtures.h"
#include "raster-formats/tests/tiff_directory.h"
#include "raster-formats/tiff/tiff_reader.h"
#include "raster-formats/tiff/tiff_writer.h"

namespace {

using photodoc::DivuzDocument;
using photodoc::GroupLayer;
using photodoc::Mode;
using photodoc::PixelLayer;
using photodoc::Plane8;
using phototiff::Bytes;

std::unique_ptr<DivuzDocument> layered() {
  auto doc = DivuzDocument::create(Mode::RGB, 20, 30, false);
  auto group = std::make_unique<GroupLayer>();
  group->name = "Group";
  // The pointer is moved into the tree, so the returned id is what links the pixel layer below to
  // this group. Parent 0 stands for the top level: the group comes back among the roots.
  const std::uint64_t g = doc->layers.insert(std::move(group), 0, -1);
  auto inside = std::make_unique<PixelLayer>();
  inside->name = "Inside";
  // The bounds give planes of 10 x 10 inside the 20 x 30 document, and 128 is the alpha value
  // looked for after reopening.
  EXPECT_TRUE(inside->allocate_planes({2, 3, 12, 13}, 3, true, 200, 128));
  photodoc::LayerMask mask;
  // The mask is 5 x 5 with bounds other than the layer's, and its fill of 33 differs from the
  // layer's 200 and 128, so mixed-up planes would show.
  mask.plane = Plane8::allocate(5, 5, 33);
  mask.bounds = {0, 0, 5, 5};
  inside->mask = std::move(mask);
  doc->layers.insert(std::move(inside), g, -1);
  doc->icc_profile = {9, 8, 7};
  doc->guides = {{true, 4}};
  return doc;
}

// Uses EXPECT because gtest's ASSERT macros need a function that returns void. After a failed
// write the test is marked failed but goes on with whatever out holds.
Bytes written(const DivuzDocument& doc, const phototiff::TiffWriteOptions& options = {}) {
  Bytes out;
  std::string error;
  EXPECT_TRUE(phototiff::write_tiff(doc, out, options, &error)) << error;
  return out;
}

bool has_tag(const Bytes& file, std::uint16_t tag) {
  fixtures::TiffBytes view{file.data(), file.size()};
  fixtures::TiffIfd ifd;
  // The && chain stops at the first failure, so a file whose header or directory can't be read
  // also answers false, just like one without the tag.
  return fixtures::check_tiff_header(view) && fixtures::read_ifd(view, view.first_ifd, ifd) &&
         fixtures::find_entry(ifd, tag) != nullptr;
}

TEST(TiffExtraTags, a_layered_document_reopens_with_its_tree_profile_and_guides) {
  auto doc = layered();
  const Bytes file = written(*doc);
  EXPECT_TRUE(has_tag(file, 37724));
  EXPECT_TRUE(has_tag(file, 34675));
  EXPECT_TRUE(has_tag(file, 34377));
  EXPECT_TRUE(has_tag(file, 65001)) << "every written file carries the private block";
  // Preset to a word the reader wouldn't produce: still finding "none" afterwards shows that a
  // read without complaints leaves the string untouched.
  std::string notes = "none";
  phototiff::TiffReadExtras extras;
  auto back = phototiff::read_divuz_tiff_bytes(file.data(), file.size(), &notes, &extras);
  ASSERT_TRUE(back);
  EXPECT_EQ(notes, "none");
  EXPECT_FALSE(extras.photoshop_layers.empty());
  // The roots run from bottom to top, with the document's own Background first and the inserted
  // group second.
  ASSERT_EQ(back->layers.roots.size(), 2u);
  EXPECT_EQ(back->layers.roots[0]->name, "Background");
  ASSERT_TRUE(back->layers.roots[1]->is_group());
  const auto& group = static_cast<GroupLayer&>(*back->layers.roots[1]);
  EXPECT_EQ(group.name, "Group");
  ASSERT_EQ(group.children.size(), 1u);
  const auto& inside = static_cast<PixelLayer&>(*group.children[0]);
  EXPECT_EQ(inside.bounds, (photodoc::IRect{2, 3, 12, 13}));
  // Row and column count from the layer's own corner, not the document's, so [4] in row 4 lies
  // well inside the 10 x 10 plane.
  EXPECT_EQ(inside.alpha->row(4)[4], 128);
  ASSERT_TRUE(inside.mask);
  EXPECT_EQ(inside.mask->plane.row(1)[1], 33);
  EXPECT_EQ(back->icc_profile, (Bytes{9, 8, 7}));
  ASSERT_EQ(back->guides.size(), 1u);
  std::string why;
  EXPECT_TRUE(back->validate(&why)) << why;
}

TEST(TiffExtraTags, discarding_layers_keeps_the_resources_and_flat_modes_never_carry_layers) {
  auto doc = layered();
  phototiff::TiffWriteOptions flat;
  // Drops tag 37724 alone; the image resources in 34377 don't depend on it.
  flat.write_layers = false;
  const Bytes file = written(*doc, flat);
  EXPECT_FALSE(has_tag(file, 37724));
  EXPECT_TRUE(has_tag(file, 34377));
  // Written with the default options, which do write layers for the RGB document in the test
  // above, so here it is the Indexed mode that keeps the tag out.
  auto indexed = DivuzDocument::create(Mode::Indexed, 4, 4, false);
  EXPECT_FALSE(has_tag(written(*indexed), 37724));
}

// A one-pixel grey or Bitmap TIFF carrying a layer payload of our choice.
Bytes with_layer_payload(int photometric, const Bytes& payload, const Bytes& resources = {}) {
  fixtures::TiffMaker t(true);
  // The single pixel is either a byte whose top bit is set, for Bitmap, or a grey byte of value 9.
  const std::uint32_t at = t.data({photometric == 0 ? std::uint8_t{0x80} : std::uint8_t{9}});
  t.entry(256, 4, {1}), t.entry(257, 4, {1}), t.entry(262, 3, {static_cast<std::uint32_t>(photometric)});
  t.entry(273, 4, {at});
  // Without this entry BitsPerSample takes the TIFF default of 1, which is what makes the
  // photometric 0 file a Bitmap.
  if (photometric != 0) t.entry(258, 3, {8});
  t.raw_entry(37724, 7, static_cast<std::uint32_t>(payload.size()), payload);
  if (!resources.empty()) t.raw_entry(34377, 1, static_cast<std::uint32_t>(resources.size()), resources);
  return t.finish();
}

TEST(TiffExtraTags, unusable_tags_leave_notes_in_order_and_the_composite_layer) {
  struct Case {
    const char* name;
    int photometric;
    Bytes layers;
    Bytes resources;
    const char* notes;
  };
  const Bytes junk_resources = {'8', 'B', 'I', 'X', 0, 0, 0, 0, 0, 0, 0, 0};
  const Bytes bad_layers = phototiff::write_document_data_block(Bytes{0, 0}, 8);  // declares no layers
  // The first and third cases carry the same bad layers and differ in photometric alone: the
  // Bitmap file gives no note, the grey one does. When both tags are bad, the notes are joined by
  // "; " with the layers first.
  const Case cases[] = {
      {"Bitmap ignores layers quietly", 0, bad_layers, {}, ""},
      {"not a data block", 1, Bytes(40, 'x'), {}, "layers (37724) ignored: not a PSD Document Data Block"},
      {"no layers", 1, bad_layers, {}, "layers (37724) ignored: layer info block declares no layers"},
      {"layers then resources", 1, bad_layers, junk_resources,
       "layers (37724) ignored: layer info block declares no layers; "
       "image resources (34377) ignored: image resources: unknown block signature at 0"},
  };
  for (const Case& c : cases) {
    const Bytes file = with_layer_payload(c.photometric, c.layers, c.resources);
    std::string notes;
    auto doc = phototiff::read_divuz_tiff_bytes(file.data(), file.size(), &notes);
    // A bad extra tag must not cost the user the image: the read still succeeds, and the file's
    // own pixel becomes the one background layer.
    ASSERT_TRUE(doc) << c.name << ": " << notes;
    EXPECT_EQ(notes, c.notes) << c.name;
    ASSERT_EQ(doc->layers.roots.size(), 1u) << c.name;
    EXPECT_TRUE(static_cast<PixelLayer&>(*doc->layers.roots[0]).background) << c.name;
  }
}

TEST(TiffExtraTags, jpeg_tiled_and_big_files_get_their_layers_over_their_own_pixels) {
  auto doc = layered();
  const Bytes layered_file = written(*doc);
  fixtures::TiffBytes view{layered_file.data(), layered_file.size()};
  fixtures::TiffIfd ifd;
  ASSERT_TRUE(fixtures::check_tiff_header(view));
  ASSERT_TRUE(fixtures::read_ifd(view, view.first_ifd, ifd));
  // Copies the payload out of the directory, so it can be put unchanged into files that another
  // writer makes.
  const Bytes payload = *fixtures::find_payload(ifd, 37724);
  struct Case {
    const char* name;
    fixtures::LibtiffFile file;
  };
  // The payload is copied as it stands, so the new files take the byte order of the file it was
  // written for.
  const bool big = view.big_endian;
  const Case cases[] = {
      {"JPEG strips", {.compression = 7, .big_endian = big, .layers = payload}},
      {"Deflate tiles", {.compression = 8, .tiled = true, .big_endian = big, .layers = payload}},
      {"BigTIFF LZW tiles", {.compression = 5, .tiled = true, .big_tiff = true, .big_endian = big, .layers = payload}},
  };
  for (const Case& c : cases) {
    const Bytes file = fixtures::libtiff_rgb(c.file);
    ASSERT_FALSE(file.empty()) << c.name;
    std::string notes;
    phototiff::TiffReadExtras extras;
    auto back = phototiff::read_divuz_tiff_bytes(file.data(), file.size(), &notes, &extras);
    ASSERT_TRUE(back) << c.name << ": " << notes;
    // All three files must open through the built-in reader, without the foreign decoder standing
    // in.
    EXPECT_FALSE(extras.used_foreign_decoder) << c.name;
    EXPECT_EQ(extras.photoshop_layers, payload) << c.name;
    // The two roots are the flat image from the file's own strips or tiles and, above it, the
    // group from the payload.
    ASSERT_EQ(back->layers.roots.size(), 2u) << c.name << ": " << notes;
    EXPECT_TRUE(back->layers.roots[1]->is_group()) << c.name;
  }
}

}  // namespace
