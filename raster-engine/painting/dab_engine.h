#pragma once

// One brush stroke of the dab tools (pencil to clone stamp) as dabs of a
// tip composited into the planes of a paint target. The engine knows no
// document or History: it gets plane views, an optional transparency plane,
// an optional selection mask, a clip and a callback that hears each
// rectangle before any pixel in it changes. Main thread; the only parallel
// work (the 3 x 3 filters of blur and sharpen) ends before a call returns.
//
// Points are (row, column) in plane coordinates; times are milliseconds.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "raster-engine/document/irect.h"
#include "raster-engine/painting/brush_tip.h"
#include "raster-engine/painting/paint_tool.h"

namespace photodoc {

struct BrushParams {
  PaintTool tool = PaintTool::paintbrush;  // 0 to 7
  BrushPaintMode mode = BrushPaintMode::normal;
  BrushTip tip;
  TipRecipe recipe;
  std::int32_t spacing = 1;  // pixels, at least 1
  std::uint8_t strength = 255;
  std::int32_t fade = 0;  // dabs; 0 off
  bool fade_to_background = false;
  std::int32_t airbrush_rate = 10;  // dabs a second while resting
  bool pressure = false;
  bool erase_to_transparency = true;
  bool finger_painting = false;
  bool rgb_planes = false;  // the three planes of an RGB document
  std::int32_t clone_row_offset = 0;  // source minus destination
  std::int32_t clone_col_offset = 0;
  bool pixel_stepping = false;
  bool hard_edge = false;
};

// One target plane and its optional 16-bit twin (stride in samples), with
// this plane's foreground and background bytes. Owned by the caller, valid
// from begin to end.
struct PaintPlane {
  std::uint8_t* data = nullptr;
  std::int32_t rows = 0;
  std::int32_t cols = 0;
  std::int32_t stride = 0;
  std::uint16_t* data16 = nullptr;
  std::int32_t rows16 = 0;
  std::int32_t cols16 = 0;
  std::int32_t stride16 = 0;
  std::uint8_t foreground = 0;
  std::uint8_t background = 255;
};

// One dab of the painting tools.
struct DabParams {
  std::int32_t dab_alpha = 255;
  std::uint8_t opacity = 255;
  std::uint8_t threshold = 1;
  std::uint8_t colour[8] = {};
};

inline constexpr std::int32_t kMaxPaintPlanes = 8;
inline constexpr std::int32_t kSnapshotBandRows = 32;
// The stroke's coverage and snapshots are kept in cells of 32 rows by this
// many columns, each made when a dab first reaches it.
inline constexpr std::int32_t kSnapshotCellCols = 256;

class DabEngine {
 public:
  using DirtyFn = std::function<void(const IRect&)>;

  static std::unique_ptr<DabEngine> create();
  ~DabEngine();
  DabEngine(const DabEngine&) = delete;
  DabEngine& operator=(const DabEngine&) = delete;

  // The transparency plane is `alpha` (data null for none) with its twin
  // in `alpha16`'s 16-bit fields; the mask covers `mask_rect` (plane
  // coordinates) with `mask_stride` bytes a row, null for none.
  bool begin(const BrushParams& params, const std::vector<PaintPlane>& planes, const PaintPlane& alpha,
             const std::uint8_t* mask, std::int32_t mask_stride, const IRect& mask_rect, const IRect& clip,
             DirtyFn dirty, std::string* error = nullptr);
  void first_point(std::int32_t row, std::int32_t col, std::uint64_t time, float pressure);
  void stroke_to(std::int32_t row, std::int32_t col, std::uint64_t time, float pressure);
  void end();

  bool active() const { return active_; }
  // Every plane (and the transparency plane) has a twin of its size.
  bool has_deep_planes() const { return deep_; }
  // Set when a band's buffers could not be had; the stroke's later dabs are
  // dropped and `failure()` says why.
  bool out_of_memory() const { return out_of_memory_; }
  const std::string& failure() const { return failure_; }

  // Stroke buffer cells made so far (for tests).
  std::int64_t captured_cells() const;

  // Stroke state, for the owner and for tests.
  std::int32_t dab_count() const { return dab_counter_; }
  double carried_distance() const { return carried_; }
  const BrushParams& params() const { return params_; }
  // The clip after begin, in plane coordinates.
  const IRect& clip() const { return clip_; }

  // Compositors of one dab, called by the flush (public for tests).
  void dab_paint(const IRect& rect, const BrushTip& tip, std::int32_t row0, std::int32_t col0, const DabParams& dab);
  void dab_retouch(const IRect& rect, const BrushTip& tip, std::int32_t row0, std::int32_t col0);
  void smudge_pickup(std::int32_t row, std::int32_t col);
  void dab_smudge(const IRect& rect, std::int32_t row, std::int32_t col);
  DabParams dab_params(float pressure) const;
  const BrushTip& tip_for_pressure(float pressure);

 private:
  DabEngine();

  struct Dab {
    std::int32_t row;
    std::int32_t col;
    float pressure;
  };
  // Coverage and 8-bit snapshots of one cell in one block, its 16-bit
  // snapshots in another; allocated the first time a dab reaches the cell.
  struct Cell {
    std::unique_ptr<std::uint8_t[]> bytes;
    std::unique_ptr<std::uint16_t[]> deep;
    // The blend-mode targets of the cell for the dab colour `target_key`,
    // each row made when a dab in such a mode first needs it: they depend
    // on the snapshot and the colour only.
    std::unique_ptr<std::uint16_t[]> targets;
    std::uint64_t target_key = 0;
    std::uint32_t target_rows = 0;  // bit r: row r of the band is made
  };

  bool painting_tool() const;
  void flush(std::uint64_t time);
  bool snapshot_rows(const IRect& rect);
  void free_stroke_buffers();
  std::int32_t plane_count_with_alpha() const { return static_cast<std::int32_t>(planes_.size()) + (has_alpha_ ? 1 : 0); }
  // Rows of the stroke buffers; `k` is a plane index, planes_.size() the
  // transparency plane. Valid only for captured bands.
  // Sample (y, x) of the stroke buffers; the row runs on to the cell's
  // last column. Valid only for captured cells.
  std::uint8_t* coverage_at(std::int32_t y, std::int32_t x);
  std::uint8_t* snapshot_at(std::int32_t k, std::int32_t y, std::int32_t x);
  std::uint16_t* snapshot16_at(std::int32_t k, std::int32_t y, std::int32_t x);
  // Where sample (y, x) lies: its cell, the size of one of the cell's
  // planes and the sample's place in a plane.
  struct CellSpot {
    const Cell* cell;
    std::size_t plane;
    std::size_t offset;
  };
  CellSpot cell_spot(std::int32_t y, std::int32_t x) const;
  void paint_slice(const IRect& rect, const BrushTip& tip, std::int32_t row0, std::int32_t col0, const DabParams& dab,
                   bool colour_mode, bool fast);
  // The colour each plane of row `y` takes where a dab covers it fully, for
  // the modes the layer blend kernels compute: plane k's row into out[k].
  void kernel_targets(const IRect& rect, std::int32_t y, const DabParams& dab, bool src_ok, std::int32_t sy,
                      std::int32_t valid_left, std::int32_t valid_right, std::uint16_t* const* out);
  // The targets of the dab colour at (y, x) of plane 0, planes a cell's
  // area apart; null when the cell's block could not be had.
  const std::uint16_t* cell_targets(std::int32_t y, std::int32_t x, const DabParams& dab, std::size_t* plane_step);
  std::uint8_t* plane_row(std::int32_t k, std::int32_t y) const;
  std::uint16_t* plane16_row(std::int32_t k, std::int32_t y) const;
  void queue(std::int32_t row, std::int32_t col, float pressure) { queue_.push_back({row, col, pressure}); }

  BrushParams params_;
  std::vector<PaintPlane> planes_;
  PaintPlane alpha_;
  bool has_alpha_ = false;
  bool deep_ = false;
  std::int32_t rows_ = 0;
  std::int32_t cols_ = 0;
  const std::uint8_t* mask_ = nullptr;
  std::int32_t mask_stride_ = 0;
  IRect mask_rect_;
  IRect clip_;
  DirtyFn dirty_;

  std::vector<Cell> cells_;  // band by band, kSnapshotCellCols columns a cell
  std::int32_t cell_cols_ = 0;  // cells across
  bool stroke_buffers_ = false;
  std::vector<std::vector<std::int32_t>> pickup_;
  std::map<std::int32_t, BrushTip> tip_cache_;

  bool active_ = false;
  bool out_of_memory_ = false;
  std::string failure_;
  std::int32_t last_row_ = 0;
  std::int32_t last_col_ = 0;
  double carried_ = 0;
  std::int32_t countdown_ = 0;
  std::int32_t dab_counter_ = 0;
  std::uint64_t last_flush_ = 0;
  std::vector<Dab> queue_;

  bool solid_tip_ = false;
  std::int32_t colour_key_ = -1;
  std::uint8_t colour_table_[256 * 3] = {};
  std::vector<std::uint8_t> row_a_;  // alpha A
  std::vector<std::uint8_t> row_w_;  // colour weight W
  std::vector<std::uint8_t> row_c_;  // retouch coverage
  // Straight RGBA rows of one slice for the blend kernels, and the planes'
  // targets (kSnapshotCellCols a plane, in the planes' own range).
  std::vector<float> blend_src_;
  std::vector<float> blend_dst_;
  std::vector<std::uint16_t> targets_;
  std::vector<std::uint8_t> scratch8_;
  std::vector<std::uint16_t> scratch16_;
};

}  // namespace photodoc
