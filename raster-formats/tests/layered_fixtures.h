#pragma once

// Helpers of the layered-format tests: finding layers in a document's tree,
// the GIMP-made XCF fixtures (made once per test run, GIMP batch mode being
// slow) and the small zip archives the tests assemble.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "raster-engine/document/divuz_document.h"
#include "raster-formats/tests/fixtures.h"

namespace fixtures {

// The first layer of that name anywhere in the tree; null when none.
const photodoc::Layer* find_layer(const photodoc::DivuzDocument& document, const std::string& name);
const photodoc::PixelLayer* find_pixel_layer(const photodoc::DivuzDocument& document, const std::string& name);
// The layer's parent group's name; empty at the root.
std::string parent_name(const photodoc::DivuzDocument& document, const std::string& name);

// The folder holding GIMP's XCFs of one test image at three precisions,
// "u8/x.xcf", "u16/x.xcf" and "f32/x.xcf", each beside PNG exports of its
// layers ("bg.png", "inner.png", "top.png"), of the inner layer's mask
// ("mask.png") and of the channel "Spot" ("spot.png"). Empty with `why` set
// when GIMP is absent or fails.
std::filesystem::path gimp_xcf_fixtures(std::string* why);

// With KORVI_REAL_FILES_DIR set, writes the bytes there under `name`, as a
// seed for the import fuzzer (raster-formats/fuzz/smoke.sh); else nothing.
void keep_for_fuzzing(const std::string& name, const Bytes& bytes);

// Bytes that deflate cannot shrink (a fixed pseudo-random sequence).
Bytes incompressible(std::size_t size);

// A zip archive as Python's zipfile writes it, of (name, bytes, deflate)
// entries in order; empty with `why` when Debian's python3 is absent.
struct ZipItem {
  std::string name;
  Bytes bytes;
  bool deflate = true;
};
Bytes python_zip(const std::vector<ZipItem>& items, std::string* why);

// Taller than two batches of the 64-row bands a save packs on the pool at
// once, so every channel is made of bands from several batches: a
// background of flat rows that packs, a layer of noise stored raw over it,
// a masked half-opaque layer running off the top and bottom, and a group
// holding a layer. At 16 bits the samples' low bytes differ from their
// high bytes. Null when memory runs out.
std::unique_ptr<photodoc::DivuzDocument> tall_layered_document(int depth);

// The largest difference between two layer lists' samples, transparency
// and masks, walking groups; -1 when their shapes or bounds differ.
int largest_difference(const photodoc::LayerList& a, const photodoc::LayerList& b, int depth);

}  // namespace fixtures
