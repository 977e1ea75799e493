#pragma once

// The paint session's state, shared by its dab route and its retouch
// route (the toning and healing tools).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "raster-engine/document/divuz_document.h"
#include "raster-engine/history/edit_target.h"
#include "raster-engine/history/pixel_tx.h"
#include "raster-engine/history/raster_history.h"
#include "raster-engine/painting/banded_plane.h"
#include "raster-engine/painting/dab_engine.h"
#include "raster-engine/painting/paint_session.h"

namespace photodoc {

struct PaintSession::Impl {
  Impl(DivuzDocument& d, History& h) : document(d), history(h) {}

  DivuzDocument& document;
  History& history;
  std::uint64_t layer_id = 0;
  PaintOptions options;

  std::string error;
  bool ready = false;
  bool active = false;

  bool block_eraser = false;
  bool retouch = false;  // dodge, burn, sponge
  bool healing = false;  // healing brush, spot healing
  bool spot = false;

  BrushTip retouch_tip;
  std::int32_t retouch_spacing = 1;
  BrushTip engine_tip;
  TipRecipe recipe;
  std::int32_t engine_spacing = 1;
  std::unique_ptr<DabEngine> engine;

  std::unique_ptr<PixelTx> tx;

  IRect target;  // document pixels
  std::int32_t height = 0;
  std::int32_t width = 0;
  std::int32_t colour_planes = 0;
  bool has_alpha = false;
  IRect clip;  // target coordinates
  std::int32_t anchor_row = 0, anchor_col = 0;
  std::int32_t last_row = 0, last_col = 0;
  bool free_rows = true;  // Shift: the row may still move
  bool free_cols = true;
  bool empty_stroke = false;
  bool engine_route = false;

  IRect dirty;   // document pixels, since the last take
  IRect stroke;  // document pixels, whole stroke
  IRect reported;  // target coordinates, the engine's last call

  std::int32_t end_x = -1;
  std::int32_t end_y = -1;

  bool channel = false;
  EditTarget plane_key = 0;

  // Retouch route.
  struct RetouchPlane {
    std::uint8_t* data = nullptr;
    std::int32_t stride = 0;
  };
  std::vector<RetouchPlane> planes;
  bool luma = false;
  std::uint8_t* alpha_data = nullptr;  // the layer's transparency plane, or null
  std::int32_t alpha_stride = 0;
  std::int32_t countdown = 0;
  std::vector<BandedPlane> source_copies;  // healing brush: list planes, then alpha
  bool source_alpha = false;
  std::int32_t heal_row_offset = 0;
  std::int32_t heal_col_offset = 0;
  std::int32_t heal_radius = 1;
  BandedPlane spot_plane;
  IRect spot_rect;  // target coordinates

  bool check(std::uint64_t id);
  bool fail(std::string sentence) {
    error = std::move(sentence);
    return false;
  }
  bool open_step();
  void drop_step();
  PixelLayer* pixel_layer() const;
  // The targeted mask or alpha channel plane and its document rectangle.
  Plane8* channel_plane(IRect* rect) const;
  bool make_clip(const IRect& document_rect);
  bool layer_route(std::int32_t x, std::int32_t y, std::uint64_t time, bool shift, float pressure);
  bool channel_route(std::int32_t x, std::int32_t y, std::uint64_t time, bool shift, float pressure);
  bool retouch_route(std::int32_t x, std::int32_t y, bool shift);
  bool begin_engine(Plane8* channel, std::int32_t x, std::int32_t y, std::uint64_t time, bool shift, float pressure);
  void fail_engine();
  void record(const IRect& target_rect);
  void bitmap_step();
  bool selection_mask(const std::uint8_t** data, std::int32_t* stride, IRect* rect) const;
  std::uint8_t selection_weight(std::int32_t row, std::int32_t col) const;
  void constrain(std::int32_t& row, std::int32_t& col, bool shift);

  // Retouch route (retouch_tools.cpp).
  bool build_plane_list();
  void setup_heal_source(std::int32_t x, std::int32_t y);
  bool retouch_dab(std::int32_t row, std::int32_t col);
  bool retouch_segment(std::int32_t r0, std::int32_t c0, std::int32_t r1, std::int32_t c1);
  IRect dab_rect(std::int32_t row, std::int32_t col) const;
  bool tone_dab(const IRect& rect, std::int32_t row0, std::int32_t col0);
  bool heal_dab(const IRect& rect, std::int32_t row0, std::int32_t col0);
  bool spot_dab(const IRect& rect, std::int32_t row0, std::int32_t col0);
  bool spot_fill();
  bool capture_sources(const IRect& rect);
};

}  // namespace photodoc
