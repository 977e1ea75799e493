#pragma once

// A compositor that keeps one flattened ARGB32 image of the document: the
// visible pixel layers in stacking order with their opacity and transparency
// (normal blending; masks, effects, adjustment and smart-object layers are not
// drawn). Changed rectangles are flattened again on the next draw.

#include <cairo.h>

#include <cstdint>

#include "SkiaBridge/divuz_compositor.h"

class FlattenCompositor : public DivuzCompositor {
 public:
  FlattenCompositor() = default;
  ~FlattenCompositor() override;

  void structure_changed() override;
  void selection_changed() override;
  void layer_props_changed() override;
  void layer_visit(std::uint64_t layer_id, const photodoc::IRect& rect) override;
  void prune_layer_surfaces(const photodoc::DivuzDocument& document) override;
  std::uint64_t generation() const override { return generation_; }
  void draw(cairo_t* cr, const photodoc::DivuzDocument& document, bool nearest) override;

  // The composite brought up to date, or null when it cannot be allocated;
  // owned by the compositor.
  cairo_surface_t* composite(const photodoc::DivuzDocument& document);

 private:
  void mark_all_dirty();

  cairo_surface_t* flat_ = nullptr;
  bool all_dirty_ = true;
  photodoc::IRect dirty_;
  std::uint64_t generation_ = 0;
};

// Flattens `rect` (document pixels, inside the canvas) of `document` into
// `surface`, a premultiplied ARGB32 image of the canvas size.
void flatten_document_rect(const photodoc::DivuzDocument& document, const photodoc::IRect& rect,
                           cairo_surface_t* surface);
