#pragma once

// Copies of a pixel layer's planes as the bounds and geometry records hold
// them: colour planes, alpha, and their 16-bit twins. Exchanging them with a
// layer trades contents, so the same call serves apply and unapply.

#include <cstdint>
#include <optional>
#include <vector>

#include "raster-engine/document/pixel_layer.h"
#include "raster-engine/history/raster_change.h"

namespace photodoc {

// Copies the layer's 16-bit twins into `planes` and `alpha`, only when they
// are consistent with the proxies and the plane cache is current; otherwise
// nothing is copied and the result is true. False (both emptied) when a copy
// fails.
bool copy_deep_planes(const PixelLayer& layer, std::vector<Plane16>& planes, std::optional<Plane16>& alpha);

struct LayerPlaneCopies {
  std::vector<Plane8> planes;
  std::optional<Plane8> alpha;
  std::vector<Plane16> deep_planes;
  std::optional<Plane16> deep_alpha;
  // The 8-bit copies are empty and stand for their twins narrowed; the
  // exchange makes them again. Counts and presence stay as they were.
  bool proxies_derived = false;

  // Copies the layer's planes and alpha, then its twins (copy_deep_planes).
  // False when a copy of a plane with data failed; what was copied stays.
  bool copy_from(const PixelLayer& layer);
  // As copy_from, but a layer whose 8-bit planes, alpha included, are its
  // twins narrowed sample for sample gives its twins alone
  // (proxies_derived): a 16-bit record then holds two bytes a sample
  // instead of three.
  bool copy_twins_alone_from(const PixelLayer& layer);
  // Takes what copy_twins_alone_from would copy out of the layer instead of
  // copying it, when the layer is 8-bit only or its proxies are its twins
  // narrowed; the layer is then left without planes, alpha or twins (its
  // proxies freed), for the caller to fill. False, nothing moved, for any
  // other layer.
  bool take_from(PixelLayer& layer);
  // Frees the 8-bit copies when they are their twins narrowed, as
  // copy_twins_alone_from leaves them out. Nothing changes otherwise.
  void drop_derived_proxies();
  // Trades planes, alpha and twins (presence included) with the layer,
  // making left-out 8-bit copies again from their twins. In a 16-bit
  // document twins that no longer fit their proxies are rebuilt. False when
  // memory for a remade copy ran out (the layer then has the twins and
  // empty planes, as it would after a failed allocation anywhere).
  bool exchange_with(PixelLayer& layer, std::int32_t document_depth);

  // Storage of the 8-bit copies (stride included).
  std::uint64_t proxy_bytes() const;
  // Of the 16-bit copies with data: two bytes a sample.
  std::uint64_t twin_bytes() const;
  // Frees every copy's storage; counts and presence stay.
  void release();

  // Colour copies then alpha in the 8-bit plane format; twins then the
  // alpha twin in the 16-bit format.
  bool write_proxies(SpillSink& sink) const;
  bool write_twins(SpillSink& sink) const;
  // Read into `out` what the write calls wrote for copies of this shape.
  bool read_proxies(SpillSource& source, LayerPlaneCopies& out) const;
  bool read_twins(SpillSource& source, LayerPlaneCopies& out) const;
};

}  // namespace photodoc
