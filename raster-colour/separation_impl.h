#pragma once

// The inside of a `Separation`: press model, decode tables, seed grid, the
// inverse solve and the lookup table. Everything but the table group is
// written by the constructor only; the table group only under `lut_once`.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "raster-colour/press_model.h"
#include "raster-colour/separation.h"
#include "raster-colour/separation_setup.h"
#include "raster-colour/solved_colours.h"

namespace photodoc::color {

// A starting point and decisions taken from a nearby colour; each hint is
// used only when its mark is exactly 1.
struct SolveHints {
  std::uint8_t use_black0 = 0;
  std::uint8_t use_first = 0;
  std::uint8_t use_path = 0;
  std::uint8_t use_final = 0;
  double cmy_black0[3] = {};
  double cmy_first[3] = {};
  std::uint32_t path = 0;
  double cmy_final[3] = {};
};

// What one solve found, in the form the hints take.
struct SolveTrace {
  double cmy_black0[3] = {};  // the black-free solution before clamping
  double cmy_first[3] = {};   // at the generated black, before any search
  // Where the black search's bisection ended, before clamping: the replay of
  // a hint's path starts there, and refines the black after it as the solve does.
  double cmy_final[3] = {};
  // Bits 2s..2s+1: status of search step s (0 too dark, 1 too light, 2 in
  // range, 3 both); 16-19 steps run; 20-23 best step (1-based, 0 none);
  // 24 the search went towards more black.
  std::uint32_t path = 0;
  std::uint8_t first_out_of_range = 0;
};

inline constexpr int kBlackSearchSteps = 8;

// Where the bisection left the black search: an accepted black with its
// in-range solution, and the nearest black beyond it towards the generated
// black whose solution is past the one bound the search is about (above the
// range for a search towards more black, below it otherwise).
struct BlackBracket {
  bool more_black = false;
  double k_in = 0.0, x_in[3] = {};
  double k_out = 0.0, x_out[3] = {};
};

// The bisection of the black search between the generated black and full (or
// no) black: where the next step goes, and what the steps found. The caller
// solves at `mid()` and records the solution until `done()`.
class BlackSearch {
 public:
  BlackSearch() = default;
  // `x1`: the solution at the generated black `k`, out of range.
  BlackSearch(double k, const double x1[3]);
  bool done() const { return step_ >= limit_; }
  double mid() const { return (lo_ + hi_) / 2.0; }
  void record(const double x[3]);
  // The accepted step's solution, else the one nearest the range; the path
  // code of `SolveTrace::path`, direction bit included.
  void result(double x_out[3], double* k_out, std::uint32_t* path_out) const;
  // The accepted black and the bracket end beyond it; false when no step was
  // accepted, or when the bound was not clearly crossed once between them.
  bool bracket(BlackBracket* out) const;

 private:
  double k_ = 0.0, lo_ = 0.0, hi_ = 0.0;
  double best_[3] = {}, best_k_ = 0.0, best_excess_ = 0.0;
  double accepted_[3] = {}, accepted_k_ = 0.0;
  // The bracket end towards the generated black, and whether its solution is
  // past the search's bound alone.
  double far_[3] = {}, far_k_ = 0.0;
  bool far_past_ = false;
  bool any_accepted_ = false;
  int step_ = 0, limit_ = kBlackSearchSteps, best_step_ = 0;
  std::uint32_t path_ = 0, direction_ = 0;
};

// The black at which the limiting ink meets its bound of the range, found
// between the two ends of a `BlackBracket` by regula falsi (Illinois). The
// bisection stops up to 1/256 of the black's range short of it, and in dark
// colours the coloured inks trade steeply against black: a gradient across
// the bisection's steps would print as bands of hard edges. The caller solves
// at `next()` from `start()` and records the solution until `done()`.
class BlackBoundary {
 public:
  BlackBoundary() = default;
  explicit BlackBoundary(const BlackBracket& bracket);
  bool done() const { return done_; }
  double next() const;
  void start(double x[3]) const;
  void record(const double x[3]);
  // The in-range end: its solution and black.
  void result(double x_out[3], double* k_out) const;

 private:
  // How far the solution is past the bound; at most 0 in range.
  double past(const double x[3]) const;
  bool more_black_ = false, done_ = true;
  double k_in_ = 0.0, k_out_ = 0.0, past_in_ = 0.0, past_out_ = 0.0;
  double x_in_[3] = {}, x_out_[3] = {};
  int steps_ = 0, last_end_ = 0;
};

// Solve result code bits.
inline constexpr std::int32_t kSolvePathReplayed = 1;
inline constexpr std::int32_t kSolveFullSearch = 2;
inline constexpr std::int32_t kSolveHintRejected = 4;

struct LutNode {
  float black0[3];
  float first[3];
  float final[3];
};

// A tetrahedron of the table: four node indices, their weights, and the cell.
struct LutCell {
  std::int32_t node[4];
  double weight[4];
  std::int32_t cell;
};

// Node status bits of `lut_node_status`.
inline constexpr std::uint8_t kNodeBlack0Usable = 1;
inline constexpr std::uint8_t kNodeFirstUsable = 2;
inline constexpr std::uint8_t kNodeFinalUsable = 4;
inline constexpr std::uint8_t kNodeSearched = 8;
inline constexpr std::uint8_t kNodeFlagged = 16;

// Cell flag bits of `cell_flags`; bits 0-2 mirror the node bits.
inline constexpr std::uint8_t kCellPathUniform = 8;
inline constexpr std::uint8_t kCellRefinePending = 16;

inline constexpr int kSeedGridSide = 33;
inline constexpr int kLutSide = 65;
inline constexpr int kLutNodeCount = kLutSide * kLutSide * kLutSide;
inline constexpr int kLutCellSide = kLutSide - 1;
inline constexpr int kLutCellCount = kLutCellSide * kLutCellSide * kLutCellSide;

// Largest second difference of any ink between neighbouring table nodes for
// which a cell still counts as smooth: tetrahedral interpolation inside it
// then stays within a plate level of the solve.
inline constexpr double kSmoothCurvature = 2.0 / 255.0;

// The axes of three fractions from the largest fraction down; equal
// fractions keep the order R, G, B.
inline void order_descending(const double frac[3], int order[3]) {
  // Each axis's place counts the axes before it, from three comparisons and
  // without branches: a photograph's colours come in any order, and branches
  // on it mispredict.
  const int g10 = frac[1] > frac[0], g20 = frac[2] > frac[0], g21 = frac[2] > frac[1];
  order[g10 + g20] = 0;
  order[1 - g10 + g21] = 1;
  order[2 - g20 - g21] = 2;
}

// A nominal ink as an inverted plane sample: below 0 is no ink (the maximum).
inline std::uint8_t ink_to_u8(double v) {
  if (v < 0.0) return 255;
  return static_cast<std::uint8_t>((1.0 - (v < 1.0 ? v : 1.0)) * 255.0 + 0.5);
}
inline std::uint16_t ink_to_u16(double v) {
  if (v < 0.0) return 65535;
  return static_cast<std::uint16_t>((1.0 - (v < 1.0 ? v : 1.0)) * 65535.0 + 0.5);
}

// Four inks as plane bytes packed C, M, Y, K from the low byte up.
inline std::uint32_t pack_cmyk_u8(const double cmyk[4]) {
  return static_cast<std::uint32_t>(ink_to_u8(cmyk[0])) | static_cast<std::uint32_t>(ink_to_u8(cmyk[1])) << 8 |
         static_cast<std::uint32_t>(ink_to_u8(cmyk[2])) << 16 | static_cast<std::uint32_t>(ink_to_u8(cmyk[3])) << 24;
}

// Writes a packed value into four planes at one offset.
inline void unpack_cmyk_u8(std::uint32_t packed, std::uint8_t* c, std::uint8_t* m, std::uint8_t* y, std::uint8_t* k,
                           std::ptrdiff_t at) {
  c[at] = static_cast<std::uint8_t>(packed);
  m[at] = static_cast<std::uint8_t>(packed >> 8);
  y[at] = static_cast<std::uint8_t>(packed >> 16);
  k[at] = static_cast<std::uint8_t>(packed >> 24);
}

struct Separation::Impl {
  explicit Impl(const mode_ops::SeparationSetup& setup);

  mode_ops::SeparationSetup setup;
  PressModel model;
  PressCube cube_black0;
  PressCube cube_black_delta;      // primary n+8 − primary n: change per unit of black
  std::vector<float> decode8;      // srgb_decode(i/255)
  std::vector<float> decode16;     // srgb_decode(i/65535)
  std::vector<float> seed_grid;    // 33³ × (C, M, Y) at black 0 over encoded RGB
  // Per 8-bit code: the table cell along one axis and the fraction within it.
  std::uint8_t code_cell[256] = {};
  double code_fraction[256] = {};

  // The lookup-table group, filled once by `build_lut`.
  std::int32_t lut_size = 0;
  std::vector<LutNode> lut_nodes;
  std::vector<float> lut_cmyk;
  std::vector<std::uint32_t> lut_paths;
  std::vector<std::uint8_t> lut_node_status;
  std::unique_ptr<std::uint8_t[]> cell_flags;
  std::size_t cell_flag_count = 0;
  // Bit per cell: interpolation may stand in for the solve there.
  std::vector<std::uint64_t> smooth_cells;
  // Solved 8-bit colours of the cells that are not smooth.
  std::unique_ptr<SolvedColours> solved_u8;
  double lut_build_ms = 0.0;
  std::once_flag lut_once;

  std::int64_t serial = 0;

  // The whole inverse. Inputs are 0..1. `cmyk_out` gets nominal inks;
  // `flag_out`, `trace`, `hints` and `code_out` may be null.
  void solve(const double encoded[3], const double linear[3], double cmyk_out[4], std::uint8_t* flag_out,
             SolveTrace* trace, const SolveHints* hints, std::int32_t* code_out) const;
  // `solve` without hints for `count` colours at once, the Newton iterations
  // of several colours run side by side in vector lanes: the same inks.
  void solve_batch(const double (*encoded)[3], const double (*linear)[3], std::int32_t count,
                   double (*cmyk_out)[4]) const;
  void seed_from_grid(const double encoded[3], double cmy_out[3]) const;
  // How C, M, Y change per unit of black to keep the colour; false when singular.
  bool black_slope(const double cmy[3], double k, double slope_out[3]) const;
  void solve_at_black(double k, const double cmy0c[3], double grey, const double target[3], double cmy_out[3],
                      bool* too_dark, bool* too_light) const;
  // Under-colour addition, dot-gain compensation and the ink limit.
  void finish_cmyk(const double cmy[3], const double cmy0c[3], bool flag, double cmyk_out[4],
                   std::uint8_t* flag_out, double k, double grey) const;
  void cube_at(double k, PressCube* out) const;
  // The black generated for a colour whose black-free inks have this grey.
  double generated_black(const double target[3], double grey) const;
  // The CMY inks for the solution `x` at `*black`; out of range, the inks
  // and black of the nearest printable colour. True when the colour counts
  // as out of gamut.
  bool settle_inks(const double target[3], const double x[3], const double cmy0c[3], double* black,
                   bool out_of_gamut0, double cmy_out[3]) const;
  // The inks in range that print closest to `target` in encoded RGB, black
  // kept near the generated one: a colour the press cannot print takes the
  // inks of its nearest printable neighbour, which change smoothly with it.
  void nearest_printable(const double target[3], const double cmy0c[3], double grey, double cmy_out[3],
                         double* black_out) const;

  void ensure_lut();
  void build_lut();
  // Completes a cell's flags the first time it is needed; stores and returns them.
  std::uint8_t refine_cell(std::int32_t index);
  // Marks the smooth cells: node inks that bend little, corners that took
  // the same decisions, no corner whose Newton iteration ended on its clamp.
  void mark_smooth_cells();
  bool cell_is_smooth(std::int32_t cell) const { return (smooth_cells[cell >> 6] >> (cell & 63) & 1) != 0; }
  // Requires the table.
  void lut_cell(const double encoded[3], LutCell* out) const;
  // The cell of 8-bit sRGB samples, equal to `lut_cell` of v/255.
  void lut_cell_u8(std::uint32_t r, std::uint32_t g, std::uint32_t b, LutCell* out) const;
  void interpolate_cell(const LutCell& cell, double cmyk_out[4]) const;
  // `pack_cmyk_u8` of `interpolate_cell`, the same bytes.
  std::uint32_t interpolate_cell_u8(const LutCell& cell) const;
  void solve_hinted(const double encoded[3], const double linear[3], double cmyk_out[4], std::uint8_t* flag_out,
                    std::uint8_t* how_out);
  void interpolate_lut(const double encoded[3], double cmyk_out[4]) const;
  // The fast path of rows and planes for `count` colours: interpolated in
  // smooth cells, else solved exactly (`solve_batch`). Requires the table.
  void separate_fast(const double (*encoded)[3], const double (*linear)[3], std::int32_t count,
                     double (*cmyk_out)[4]) const;
  // The same for 8-bit sRGB samples as packed plane bytes; solved colours
  // are kept in `solved_u8` and found there.
  void separate_fast_u8(const std::uint8_t* r, const std::uint8_t* g, const std::uint8_t* b, std::int32_t count,
                        std::uint32_t* packed_out) const;

 private:
  // The black search of the solve: the final solution, its black and path
  // code; `*bracketed` tells whether `bracket_out` got a bracket to refine
  // the black in.
  void black_search(const double target[3], const double cmy0c[3], double grey, double k, const double x1[3],
                    const SolveHints* hints, std::int32_t* code, double x_out[3], double* k_out,
                    std::uint32_t* path_out, BlackBracket* bracket_out, bool* bracketed) const;
  bool replay_path(const double target[3], const double cmy0c[3], double grey, double k, const double x1[3],
                   double lo, double hi, const SolveHints& hints, double x_out[3], double* k_out,
                   BlackBracket* bracket_out, bool* bracketed) const;
  void full_search(const double target[3], const double cmy0c[3], double grey, double k, const double x1[3],
                   bool with_hints, double x_out[3], double* k_out, std::uint32_t* path_out,
                   BlackBracket* bracket_out, bool* bracketed) const;
  // `BlackBoundary` run to its end: the solution and black where the bound is met.
  void refine_black(const double target[3], const BlackBracket& bracket, double x_out[3], double* k_out) const;
};

}  // namespace photodoc::color
