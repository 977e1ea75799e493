#pragma once

// A small document with every kind of layer, for the change record tests:
// a Background, a pixel layer with alpha and a mask, a group with a mask
// holding a pixel layer, a smart object and an adjustment layer; two alpha
// channels, a selection with a mask and an embedded profile. In 16 bits the
// twins hold noise in their low bytes, so only exact restores compare equal.

#include <memory>

#include "raster-engine/document/adjustment_layer.h"
#include "raster-engine/document/bit_depth.h"
#include "raster-engine/document/divuz_document.h"
#include "raster-engine/document/smart_object_layer.h"
#include "raster-engine/tests/history_test_support.h"

namespace photodoc::testing {

// Every 8-bit plane allocation fails while the guard lives.
struct FailingPlaneAllocator {
  FailingPlaneAllocator() {
    set_plane_allocator([](std::int32_t, std::int32_t, std::int32_t, PlaneBlock*) { return false; },
                        [](PlaneBlock*) {});
  }
  ~FailingPlaneAllocator() { set_plane_allocator(nullptr, nullptr); }
  FailingPlaneAllocator(const FailingPlaneAllocator&) = delete;
  FailingPlaneAllocator& operator=(const FailingPlaneAllocator&) = delete;
};

struct RecordScene {
  std::unique_ptr<DivuzDocument> doc;
  std::uint64_t background = 0, paint = 0, group = 0, inner = 0, smart = 0, adjustment = 0;

  explicit RecordScene(std::int32_t depth = 8) {
    doc = DivuzDocument::create(Mode::RGB, 40, 30, false);
    background = doc->background_layer()->id;

    PixelLayer* p = add_empty_pixel_layer(*doc, "Paint", {5, 4, 25, 20}, 0);
    paint = p->id;
    p->mask.emplace();
    p->mask->default_value = 0;
    p->mask->ensure_covers({6, 6, 16, 16});
    p->mask->plane.fill_rect({2, 2, 6, 8}, 200);
    p->alpha->fill_rect({0, 0, 5, 5}, 250);

    auto g = std::make_unique<GroupLayer>();
    g->name = "Group";
    g->mask.emplace();
    g->mask->ensure_covers({0, 0, 10, 12});
    g->mask->plane.fill_rect({0, 0, 5, 5}, 17);
    group = doc->layers.insert(std::move(g), 0, -1);
    inner = add_empty_pixel_layer(*doc, "Inner", {10, 10, 30, 28}, 0)->id;
    doc->layers.move(inner, group, 0);

    auto s = std::make_unique<SmartObjectLayer>();
    s->name = "Placed";
    s->source_bytes = {'<', 's', 'v', 'g', '/', '>'};
    s->source_name = "logo.svg";
    s->source_kind = 0;
    s->placement_matrix = {0.5, 0, 0, 0.5, 3, 4};
    s->placement_bounds = {4, 3, 14, 13};
    smart = doc->layers.insert(std::move(s), 0, -1);

    auto a = std::make_unique<AdjustmentLayer>();
    a->name = "Levels 1";
    a->adjustment_kind = "levels";
    a->params = {'{', '}'};
    adjustment = doc->layers.insert(std::move(a), 0, -1);

    doc->alpha_channels.push_back({"Alpha 1", Plane8::allocate(40, 30, 33), 0xFF0000, 128, false});
    doc->alpha_channels.push_back({"Alpha 2", Plane8::allocate(40, 30, 77), 0x00FF00, 64, false});
    doc->selection.bounds = {2, 3, 12, 13};
    doc->selection.mask = Plane8::allocate(10, 10, 255);
    doc->selection.mask->fill_rect({0, 0, 3, 3}, 90);
    doc->icc_profile = {1, 2, 3, 4};
    doc->icc_name = "Test RGB";
    doc->active_layer = background;

    if (depth == 16) convert_depth(*doc, 16);
    std::uint32_t seed = 1;
    doc->layers.for_each([&](Layer& layer) {
      if (layer.is_pixel()) fill_with_noise(static_cast<PixelLayer&>(layer), seed++);
    });
  }

  PixelLayer& pixels(std::uint64_t id) { return static_cast<PixelLayer&>(*doc->layers.find(id)); }
  Layer& layer(std::uint64_t id) { return *doc->layers.find(id); }
};

// The storage of a layer's planes and twins, as undo records count it.
inline std::uint64_t plane_bytes_of(const PixelLayer& layer) {
  std::uint64_t bytes = 0;
  for (const Plane8& plane : layer.planes) bytes += plane.byte_size();
  if (layer.alpha) bytes += layer.alpha->byte_size();
  for (const Plane16& twin : layer.deep_planes) bytes += twin.sample_count() * 2;
  if (layer.deep_alpha) bytes += layer.deep_alpha->sample_count() * 2;
  return bytes;
}

}  // namespace photodoc::testing
