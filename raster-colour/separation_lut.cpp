// The lookup table of a separation: solved nodes on a 65³ lattice over
// sRGB-encoded RGB, and per-cell flags that tell the hinted solve which node
// results it may trust inside a cell.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>

#include "raster-colour/colour_arithmetic.h"
#include "platform/worker_pool.h"
#include "raster-colour/separation_impl.h"

namespace photodoc::color {

namespace {

// Allows an overshoot of 0.2 past the ink range 0..1, since the solutions are taken before
// clamping. A value stopped at −0.25 or 1.25 fails the test, so such a node does not serve as a
// hint.
bool near_range(const double x[3]) {
  for (int i = 0; i < 3; ++i)
    if (x[i] < -0.2 || x[i] > 1.2) return false;
  return true;
}

// A node whose solve ended on the Newton clamp (−0.25 or 1.25) in some ink:
// the iteration left the cube there, and nearby colours may land anywhere.
bool newton_pinned(const LutNode& node) {
  // The bounds sit 0.0001 inside the clamp, so a value that stopped there is still caught after
  // rounding to float.
  for (const float (*triple)[3] : {&node.black0, &node.first})
    for (float v : *triple)
      if (v <= -0.2499f || v >= 1.2499f) return true;
  return false;
}

// Blue runs fastest. The index is linear in its arguments, so a direction gives the step between
// nodes: (1, 0, 1) is 4225 + 1 = 4226.
int node_index(int r, int g, int b) { return (r * kLutSide + g) * kLutSide + b; }

// AND of node status bits 0-2 over the eight corners of cell (a, b, c).
std::uint8_t corner_and(const std::vector<std::uint8_t>& status, int a, int b, int c) {
  std::uint8_t bits = 7;
  // Bit 2 of the corner number moves along red, bit 1 along green and bit 0 along blue: corner 5
  // is (a + 1, b, c + 1).
  for (int corner = 0; corner < 8; ++corner)
    bits &= status[node_index(a + (corner >> 2), b + ((corner >> 1) & 1), c + (corner & 1))];
  return bits & 7;
}

}  // namespace

// Runs in stages that depend on each other: the nodes are solved first, the cell flags then read
// all eight corners of a cell, and the smooth marks read the finished inks, paths and statuses.
// Within a stage the bands write separate elements, so they need no lock.
void Separation::Impl::build_lut() {
  auto start = std::chrono::steady_clock::now();
  lut_size = kLutSide;
  lut_nodes.assign(kLutNodeCount, LutNode{});
  lut_cmyk.assign(static_cast<std::size_t>(kLutNodeCount) * 4, 0.0f);
  lut_paths.assign(kLutNodeCount, 0);
  lut_node_status.assign(kLutNodeCount, 0);

  platform::parallel_bands(kLutSide * kLutSide, 64, 0, [this](int row0, int row1) {
    for (int row = row0; row < row1; ++row) {
      int ri = row / kLutSide, gi = row % kLutSide;
      for (int bi = 0; bi < kLutSide; ++bi) {
        // 65 nodes span 64 intervals, so index 64 lands exactly on 1.0.
        double encoded[3] = {ri / 64.0, gi / 64.0, bi / 64.0};
        double linear[3] = {srgb_decode(encoded[0]), srgb_decode(encoded[1]), srgb_decode(encoded[2])};
        double cmyk[4];
        std::uint8_t flag = 0;
        SolveTrace trace;
        // Solved without hints, because the hints are themselves interpolated from these nodes.
        solve(encoded, linear, cmyk, &flag, &trace, nullptr, nullptr);
        int n = node_index(ri, gi, bi);
        for (int i = 0; i < 4; ++i) lut_cmyk[static_cast<std::size_t>(n) * 4 + i] = static_cast<float>(cmyk[i]);
        LutNode& node = lut_nodes[n];
        for (int i = 0; i < 3; ++i) {
          node.black0[i] = static_cast<float>(trace.cmy_black0[i]);
          node.first[i] = static_cast<float>(trace.cmy_first[i]);
          node.final[i] = static_cast<float>(trace.cmy_final[i]);
        }
        lut_paths[n] = trace.path;
        std::uint8_t status = 0;
        if (near_range(trace.cmy_black0)) status |= kNodeBlack0Usable;
        if (near_range(trace.cmy_first)) status |= kNodeFirstUsable;
        if (near_range(trace.cmy_final)) status |= kNodeFinalUsable;
        if (trace.first_out_of_range == 1) status |= kNodeSearched;
        if (flag == 1) status |= kNodeFlagged;
        lut_node_status[n] = status;
      }
    }
  });

  cell_flags = std::make_unique<std::uint8_t[]>(kLutCellCount);
  cell_flag_count = kLutCellCount;
  platform::parallel_bands(kLutCellSide * kLutCellSide, 64, 0, [this](int row0, int row1) {
    for (int row = row0; row < row1; ++row) {
      int a = row / kLutCellSide, b = row % kLutCellSide;
      for (int c = 0; c < kLutCellSide; ++c) {
        std::uint8_t flags = corner_and(lut_node_status, a, b, c);
        // Refinement can only pay off where all eight corners were searched and took the same
        // path. Other cells get their final flags here, without the path bit; the rest wait for
        // `refine_cell`, which spares the build up to seven more solves per cell.
        std::uint32_t path = lut_paths[node_index(a, b, c)];
        bool pending = true;
        for (int corner = 0; corner < 8 && pending; ++corner) {
          int n = node_index(a + (corner >> 2), b + ((corner >> 1) & 1), c + (corner & 1));
          pending = lut_paths[n] == path && (lut_node_status[n] & kNodeSearched) != 0;
        }
        if (pending) flags |= kCellRefinePending;
        cell_flags[(a * kLutCellSide + b) * kLutCellSide + c] = flags;
      }
    }
  });
  mark_smooth_cells();
  solved_u8 = std::make_unique<SolvedColours>();
  lut_build_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Works in two passes: the first stores a curvature per node, the second takes the worst of a
// cell's eight corners. A cell is marked when that worst value is within `kSmoothCurvature` and
// its corners agree.
void Separation::Impl::mark_smooth_cells() {
  // A node's curvature: the largest second difference of any ink along the
  // axes, the face diagonals and the main diagonal that the tetrahedra of
  // its cells follow, taken one node inwards at the lattice's faces.
  static constexpr int kDirections[7][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0},
                                            {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
  std::vector<float> curvature(kLutNodeCount);
  platform::parallel_bands(kLutSide * kLutSide, 64, 0, [&](int row0, int row1) {
    for (int row = row0; row < row1; ++row) {
      const int ri = row / kLutSide, gi = row % kLutSide;
      for (int bi = 0; bi < kLutSide; ++bi) {
        const int at[3] = {ri, gi, bi};
        float worst = 0.0f;
        for (const auto& d : kDirections) {
          int centre[3];
          // Only the axes the direction moves along are shifted inwards. At red index 0 the red
          // difference is centred on 1 and reads nodes 0, 1 and 2, so no index leaves the lattice.
          for (int i = 0; i < 3; ++i) centre[i] = d[i] == 0 ? at[i] : std::clamp(at[i], 1, kLutSide - 2);
          const int c = node_index(centre[0], centre[1], centre[2]);
          const int step = node_index(d[0], d[1], d[2]);
          for (int ink = 0; ink < 4; ++ink) {
            // Zero where the ink changes linearly. Inks 0.50, 0.52, 0.55 give 0.50 + 0.55 − 1.04 =
            // 0.01, above the limit of about 0.0078, so the cells touching this node are not
            // smooth.
            const float v = lut_cmyk[static_cast<std::size_t>(c - step) * 4 + ink] +
                            lut_cmyk[static_cast<std::size_t>(c + step) * 4 + ink] -
                            2.0f * lut_cmyk[static_cast<std::size_t>(c) * 4 + ink];
            worst = std::max(worst, std::fabs(v));
          }
        }
        curvature[node_index(ri, gi, bi)] = worst;
      }
    }
  });
  // 64³ cells make 4096 words, one per row of blue cells. A cell index is row · 64 + c, which is
  // why `cell_is_smooth` finds the word at `cell >> 6`. Bands write whole words, so threads share
  // none.
  smooth_cells.assign(kLutCellCount / 64, 0);
  platform::parallel_bands(kLutCellSide * kLutCellSide, 64, 0, [&](int row0, int row1) {
    for (int row = row0; row < row1; ++row) {
      const int a = row / kLutCellSide, b = row % kLutCellSide;
      static_assert(kLutCellSide == 64, "one bitmap word holds a row of cells");
      std::uint64_t word = 0;
      for (int c = 0; c < kLutCellSide; ++c) {
        float worst = 0.0f;
        for (int corner = 0; corner < 8; ++corner)
          worst = std::max(worst, curvature[node_index(a + (corner >> 2), b + ((corner >> 1) & 1), c + (corner & 1))]);
        // Corners that took different decisions (search path, gamut, ink
        // limit) put a seam through the cell, however smooth the inks look.
        const int base = node_index(a, b, c);
        bool alike = true;
        for (int corner = 1; corner < 8 && alike; ++corner) {
          const int n = node_index(a + (corner >> 2), b + ((corner >> 1) & 1), c + (corner & 1));
          // Comparing the full status also separates corners that differ only in `kNodeFlagged` or
          // in a usable bit.
          alike = lut_paths[n] == lut_paths[base] && lut_node_status[n] == lut_node_status[base];
        }
        for (int corner = 0; corner < 8 && alike; ++corner)
          alike = !newton_pinned(lut_nodes[node_index(a + (corner >> 2), b + ((corner >> 1) & 1), c + (corner & 1))]);
        if (worst <= kSmoothCurvature && alike) word |= std::uint64_t{1} << c;
      }
      smooth_cells[row] = word;
    }
  });
}

// Solves the cell's centre and its six face centres without hints and compares their paths with
// the one the corners share. The first sample that differs ends the test. Expects a pending cell,
// whose corners are already known to agree.
std::uint8_t Separation::Impl::refine_cell(std::int32_t index) {
  // Undoes the packing (a · 64 + b) · 64 + c: index 4161 gives a = 1, b = 1, c = 1.
  int a = index / (kLutCellSide * kLutCellSide);
  int b = (index / kLutCellSide) % kLutCellSide;
  int c = index % kLutCellSide;
  std::uint8_t bits = corner_and(lut_node_status, a, b, c);
  std::uint32_t path = lut_paths[node_index(a, b, c)];
  static constexpr double kSamples[7][3] = {{0.5, 0.5, 0.5}, {0, 0.5, 0.5}, {1, 0.5, 0.5}, {0.5, 0, 0.5},
                                            {0.5, 1, 0.5},   {0.5, 0.5, 0}, {0.5, 0.5, 1}};
  bool uniform = true;
  for (const auto& t : kSamples) {
    double encoded[3] = {(a + t[0]) / 64.0, (b + t[1]) / 64.0, (c + t[2]) / 64.0};
    double linear[3] = {srgb_decode(encoded[0]), srgb_decode(encoded[1]), srgb_decode(encoded[2])};
    double cmyk[4];
    SolveTrace trace;
    solve(encoded, linear, cmyk, nullptr, &trace, nullptr, nullptr);
    if (trace.path != path) {
      uniform = false;
      break;
    }
  }
  // `kCellRefinePending` is left out, so once this byte is stored, later lookups skip the seven
  // solves.
  std::uint8_t refined = static_cast<std::uint8_t>(bits | (uniform ? kCellPathUniform : 0));
  // Threads refining the same cell store the same byte.
  std::atomic_ref<std::uint8_t>(cell_flags[index]).store(refined, std::memory_order_relaxed);
  return refined;
}

// Splits the cell into six tetrahedra by the order of the fractions and walks from its lowest
// corner to the opposite one, largest fraction first. Fractions 0.2, 0.7, 0.5 step along G, B, R
// with weights 0.3, 0.2, 0.3, 0.2. The weights are never negative and sum to 1.
void Separation::Impl::lut_cell(const double encoded[3], LutCell* out) const {
  const int n = lut_size;
  const int stride[3] = {n * n, n, 1};
  int cell[3];
  double frac[3];
  for (int i = 0; i < 3; ++i) {
    double v = encoded[i];
    // The comparisons are arranged so that a NaN fails the first one and becomes 0, which keeps
    // the index in bounds.
    double x = (v > 0.0 ? (v < 1.0 ? v : 1.0) : 0.0) * (n - 1);
    int c = static_cast<int>(std::floor(x));
    // At exactly 1.0 there is no cell 64: the colour goes to cell 63 with fraction 1, its upper
    // face.
    frac[i] = c < n - 1 ? x - c : 1.0;
    cell[i] = std::min(c, n - 2);
  }
  int order[3];
  order_descending(frac, order);
  int base = stride[0] * cell[0] + stride[1] * cell[1] + cell[2];
  out->node[0] = base;
  out->node[1] = out->node[0] + stride[order[0]];
  out->node[2] = out->node[1] + stride[order[1]];
  out->node[3] = out->node[2] + stride[order[2]];
  double f1 = frac[order[0]], f2 = frac[order[1]], f3 = frac[order[2]];
  out->weight[0] = 1.0 - f1;
  out->weight[1] = f1 - f2;
  out->weight[2] = f2 - f3;
  out->weight[3] = f3;
  // Cells are numbered with 64 to a side and nodes with 65, so this differs from `node[0]`.
  out->cell = cell[2] + (n - 1) * (cell[1] + (n - 1) * cell[0]);
}

// Turns the cell's flags into hints for the solve. The table must be built; the first call in a
// pending cell also pays for its refinement.
void Separation::Impl::solve_hinted(const double encoded[3], const double linear[3], double cmyk_out[4],
                                    std::uint8_t* flag_out, std::uint8_t* how_out) {
  LutCell cell;
  lut_cell(encoded, &cell);
  std::uint8_t flags = std::atomic_ref<std::uint8_t>(cell_flags[cell.cell]).load(std::memory_order_relaxed);
  if ((flags & kCellRefinePending) != 0) flags = refine_cell(cell.cell);

  auto interpolate = [&](float const (LutNode::*field)[3], double out[3]) {
    for (int i = 0; i < 3; ++i) {
      double v = 0.0;
      for (int j = 0; j < 4; ++j) v += cell.weight[j] * (lut_nodes[cell.node[j]].*field)[i];
      out[i] = v;
    }
  };
  SolveHints hints;
  if ((flags & kNodeBlack0Usable) != 0) {
    hints.use_black0 = 1;
    interpolate(&LutNode::black0, hints.cmy_black0);
  }
  if ((flags & kNodeFirstUsable) != 0) {
    hints.use_first = 1;
    interpolate(&LutNode::first, hints.cmy_first);
  }
  if ((flags & kCellPathUniform) != 0) {
    hints.use_path = 1;
    // Any corner would do, since a uniform cell has one path. The final solution is offered only
    // along with the path, because it is where the replay of that path starts.
    hints.path = lut_paths[cell.node[0]];
    if ((flags & kNodeFinalUsable) != 0) {
      hints.use_final = 1;
      interpolate(&LutNode::final, hints.cmy_final);
    }
  }
  std::int32_t code = 0;
  solve(encoded, linear, cmyk_out, flag_out, nullptr, &hints, &code);
  if (how_out != nullptr) {
    // A full search outranks a rejected hint when both bits are set. Otherwise the result is 1 for
    // a replayed path and 0 for none.
    if ((code & kSolveFullSearch) != 0) *how_out = 3;
    else if ((code & kSolveHintRejected) != 0) *how_out = 2;
    else *how_out = static_cast<std::uint8_t>(code & kSolvePathReplayed);
  }
}

// Interpolates in any cell, smooth or not, so across a seam the inks can differ from those of the
// solve.
void Separation::Impl::interpolate_lut(const double encoded[3], double cmyk_out[4]) const {
  LutCell cell;
  lut_cell(encoded, &cell);
  interpolate_cell(cell, cmyk_out);
}

void Separation::Impl::interpolate_cell(const LutCell& cell, double cmyk_out[4]) const {
  for (int ink = 0; ink < 4; ++ink) {
    double v = 0.0;
    for (int j = 0; j < 4; ++j) v += cell.weight[j] * lut_cmyk[static_cast<std::size_t>(cell.node[j]) * 4 + ink];
    cmyk_out[ink] = v;
  }
}

}  // namespace photodoc::color
