/*
 * Rebuilds three colours per pixel from a mosaic that measured one, at full size or by reducing
 * each 2x2 block to a pixel. The full-size road cuts the area into tiles, copies each with a ring
 * of neighbours into scratch planes, balances the samples, interpolates and divides the balance
 * out again. Interpolation has a fixed order, as each stage reads what earlier ones wrote:
 * direction maps, low-pass, green, red and blue at each other's sites, then both at green sites.
 * Tiles share only the mosaic, which is read and not changed, and write separate parts of the
 * output.
 */
#include "raw/decode/bayer_demosaic.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/worker_pool.h"

namespace korvi::raw {

namespace {

// Interior of one tile, and the ring of neighbours each tile reads around it:
// every stage below widens the footprint (green 4, red and blue at blue and
// red sites 6, red and blue at green sites 9).
constexpr int kTile = 176;
constexpr int kBorder = 10;
// Keeps gradient sums and divisors above zero, so flat areas average evenly instead of dividing 0
// by 0.
constexpr float kEps = 1e-5f;
constexpr float kEpsSquared = 1e-10f;

// The black table repeats over the mosaic, so a 2x2 table gives one level per site of the pattern.
// Samples below black become 0; values above 1 pass through.
float scaled_sample(const BayerMosaic& m, int row, int col) {
  const float black = m.blacks[(row % m.black_rows) * m.black_cols + col % m.black_cols];
  const float v = (float(m.samples[std::size_t(row) * m.stride + std::size_t(col)]) - black) * m.inverse_range;
  return v > 0.0f ? v : 0.0f;
}

// Mirrors a coordinate into 0..n-1 keeping its parity, so that the mosaic
// colour of a mirrored neighbour is the colour it stands in for.
int mirror(int v, int n) {
  if (n < 2) return 0;
  // Each reflection changes the coordinate by an even amount. With n = 10, -3 becomes 3 and 11
  // becomes 18 - 11 = 7. A picture smaller than the ring may need several; after four, parity
  // alone picks 0 or 1.
  for (int i = 0; i < 4 && (v < 0 || v >= n); ++i) v = v < 0 ? -v : 2 * (n - 1) - v;
  if (v < 0 || v >= n) v = (v & 1) == 0 ? 0 : 1;
  return v;
}

// Scratch planes of one tile, sized for the padded tile.
struct TilePlanes {
  int pw = 0, ph = 0;
  std::vector<float> cfa, vh, pq, lpf, r, g, b, t0, t1;
  std::vector<std::uint8_t> col;
  // Called only when the tile size changes; otherwise the planes still hold the previous tile's
  // values. The loop margins in interpolate_tile therefore have to keep each stage to positions
  // already written for the current tile.
  void size(int w, int h) {
    pw = w;
    ph = h;
    const std::size_t n = std::size_t(w) * std::size_t(h);
    for (auto* p : {&cfa, &vh, &pq, &lpf, &r, &g, &b, &t0, &t1}) p->assign(n, 0.0f);
    col.assign(n, 0);
  }
};

inline float sq(float v) { return v * v; }

// Directional interpolation of one tile. Positions are indices into the
// padded planes; `w` is the padded width.
void interpolate_tile(TilePlanes& t) {
  const int w = t.pw, h = t.ph;
  const float* c = t.cfa.data();
  const std::uint8_t* col = t.col.data();
  // t0 and t1 serve three times: for the vertical and horizontal energies, for the diagonal ones,
  // and last for the refined maps. Each reuse must wait until the previous contents have been
  // folded into vh or pq.
  float* fv = t.t0.data();
  float* fh = t.t1.data();

  // Vertical and horizontal discrimination: local gradient energy along each
  // direction, summed over three positions along it.
  for (int y = 2; y < h - 2; ++y)
    for (int x = 2; x < w - 2; ++x) {
      const int i = y * w + x;
      // Samples two apart share a colour, so both terms compare like with like: a slope across the
      // site and a curvature at it.
      fv[i] = std::fabs(c[i - w] - c[i + w]) + std::fabs(2.0f * c[i] - c[i - 2 * w] - c[i + 2 * w]);
      fh[i] = std::fabs(c[i - 1] - c[i + 1]) + std::fabs(2.0f * c[i] - c[i - 2] - c[i + 2]);
    }
  float* vh = t.vh.data();
  for (int y = 3; y < h - 3; ++y)
    for (int x = 3; x < w - 3; ++x) {
      const int i = y * w + x;
      const float vs = std::max(kEpsSquared, sq(fv[i - w]) + sq(fv[i]) + sq(fv[i + w]));
      const float hs = std::max(kEpsSquared, sq(fh[i - 1]) + sq(fh[i]) + sq(fh[i + 1]));
      // Near 0 when the picture changes little vertically, near 1 when it changes little
      // horizontally, and 0.5 in flat areas, where both energies sit at the floor.
      vh[i] = vs / (vs + hs);
    }

  // Diagonal discrimination, for red and blue at blue and red sites.
  for (int y = 2; y < h - 2; ++y)
    for (int x = 2; x < w - 2; ++x) {
      const int i = y * w + x;
      const int d1 = w + 1, d2 = w - 1;
      fv[i] = std::fabs(c[i - d1] - c[i + d1]) + std::fabs(2.0f * c[i] - c[i - 2 * d1] - c[i + 2 * d1]);
      fh[i] = std::fabs(c[i - d2] - c[i + d2]) + std::fabs(2.0f * c[i] - c[i - 2 * d2] - c[i + 2 * d2]);
    }
  float* pq = t.pq.data();
  for (int y = 3; y < h - 3; ++y)
    for (int x = 3; x < w - 3; ++x) {
      const int i = y * w + x;
      const float ps = std::max(kEpsSquared, sq(fv[i - w - 1]) + sq(fv[i]) + sq(fv[i + w + 1]));
      const float qs = std::max(kEpsSquared, sq(fh[i - w + 1]) + sq(fh[i]) + sq(fh[i + w - 1]));
      // The same scale for the diagonals: near 0 when the down-right one is smooth, near 1 when
      // the down-left one is.
      pq[i] = ps / (ps + qs);
    }

  // A low-pass of the mosaic, the local level the green estimates are
  // corrected by.
  float* lpf = t.lpf.data();
  for (int y = 1; y < h - 1; ++y)
    for (int x = 1; x < w - 1; ++x) {
      const int i = y * w + x;
      // The weights add up red, green and blue as 1:2:1 at every site, so levels at sites of
      // different colour can be compared. The sum is four times a mean, a factor that cancels in
      // the green ratios.
      lpf[i] = c[i] + 0.5f * (c[i - w] + c[i + w] + c[i - 1] + c[i + 1]) +
               0.25f * (c[i - w - 1] + c[i - w + 1] + c[i + w - 1] + c[i + w + 1]);
    }

  // Refined discriminations (the neighbourhood wins where it is more decided).
  float* vhd = t.t0.data();
  float* pqd = t.t1.data();
  for (int y = 4; y < h - 4; ++y)
    for (int x = 4; x < w - 4; ++x) {
      const int i = y * w + x;
      const float vn = 0.25f * (vh[i - w - 1] + vh[i - w + 1] + vh[i + w - 1] + vh[i + w + 1]);
      // With vh = 0.55 and a neighbourhood mean of 0.8, the distances from 0.5 are 0.05 and 0.3,
      // so 0.8 is taken.
      vhd[i] = std::fabs(0.5f - vh[i]) < std::fabs(0.5f - vn) ? vn : vh[i];
      const float pn = 0.25f * (pq[i - w - 1] + pq[i - w + 1] + pq[i + w - 1] + pq[i + w + 1]);
      pqd[i] = std::fabs(0.5f - pq[i]) < std::fabs(0.5f - pn) ? pn : pq[i];
    }

  // Green at red and blue sites: ratio-corrected estimates from the four
  // neighbours, weighted by the inverse gradients, blended by direction.
  float* g = t.g.data();
  for (int y = 4; y < h - 4; ++y)
    for (int x = 4; x < w - 4; ++x) {
      const int i = y * w + x;
      if (col[i] == 1) {
        g[i] = c[i];
        continue;
      }
      const int w2 = 2 * w, w3 = 3 * w, w4 = 4 * w;
      const float ng = kEps + std::fabs(c[i - w] - c[i + w]) + std::fabs(c[i] - c[i - w2]) +
                       std::fabs(c[i - w] - c[i - w3]) + std::fabs(c[i - w2] - c[i - w4]);
      const float sg = kEps + std::fabs(c[i + w] - c[i - w]) + std::fabs(c[i] - c[i + w2]) +
                       std::fabs(c[i + w] - c[i + w3]) + std::fabs(c[i + w2] - c[i + w4]);
      const float wg = kEps + std::fabs(c[i - 1] - c[i + 1]) + std::fabs(c[i] - c[i - 2]) +
                       std::fabs(c[i - 1] - c[i - 3]) + std::fabs(c[i - 2] - c[i - 4]);
      const float eg = kEps + std::fabs(c[i + 1] - c[i - 1]) + std::fabs(c[i] - c[i + 2]) +
                       std::fabs(c[i + 1] - c[i + 3]) + std::fabs(c[i + 2] - c[i + 4]);
      // The neighbour lies between this site and the one two steps on, so it is scaled by the
      // level here over the mean of those two levels. A neighbour of 0.2 with levels 1.2 and 0.8
      // gives 0.2 * 2.4 / 2.0 = 0.24.
      const float ne = c[i - w] * 2.0f * lpf[i] / (kEps + lpf[i] + lpf[i - w2]);
      const float se = c[i + w] * 2.0f * lpf[i] / (kEps + lpf[i] + lpf[i + w2]);
      const float we = c[i - 1] * 2.0f * lpf[i] / (kEps + lpf[i] + lpf[i - 2]);
      const float ee = c[i + 1] * 2.0f * lpf[i] / (kEps + lpf[i] + lpf[i + 2]);
      // Each estimate is multiplied by the opposite side's gradient, so the smoother side counts
      // more: with ng = 0.1 and sg = 0.3, north gets 0.3 / 0.4 = 0.75.
      const float ve = (sg * ne + ng * se) / (ng + sg);
      const float he = (wg * ee + eg * we) / (eg + wg);
      g[i] = std::max(vhd[i] * he + (1.0f - vhd[i]) * ve, 0.0f);
    }

  // Red and blue at each other's sites, from the colour differences of the
  // four diagonal neighbours.
  float* planes[3] = {t.r.data(), g, t.b.data()};
  for (int y = 4; y < h - 4; ++y)
    for (int x = 4; x < w - 4; ++x) {
      const int i = y * w + x;
      // Measured red and blue go in first, because the green-site stage reads them side by side
      // with the interpolated ones.
      if (col[i] != 1) planes[col[i]][i] = c[i];
    }
  for (int y = 6; y < h - 6; ++y)
    for (int x = 6; x < w - 6; ++x) {
      const int i = y * w + x;
      if (col[i] == 1) continue;
      // 2 - col swaps red and blue; the diagonal neighbours of such a site carry just that missing
      // colour in the mosaic.
      float* xp = planes[2 - col[i]];
      const int a = w + 1, b = w - 1;
      const float nwg = kEps + std::fabs(c[i - a] - c[i + a]) + std::fabs(c[i - a] - c[i - 3 * a]) +
                        std::fabs(g[i] - g[i - 2 * a]);
      const float seg = kEps + std::fabs(c[i + a] - c[i - a]) + std::fabs(c[i + a] - c[i + 3 * a]) +
                        std::fabs(g[i] - g[i + 2 * a]);
      const float neg = kEps + std::fabs(c[i - b] - c[i + b]) + std::fabs(c[i - b] - c[i - 3 * b]) +
                        std::fabs(g[i] - g[i - 2 * b]);
      const float swg = kEps + std::fabs(c[i + b] - c[i - b]) + std::fabs(c[i + b] - c[i + 3 * b]) +
                        std::fabs(g[i] - g[i + 2 * b]);
      // Colour differences usually vary more slowly than the colours themselves, so they are
      // averaged here and added back to green. The gradients are crossed as in the green stage.
      const float pe = (nwg * (c[i + a] - g[i + a]) + seg * (c[i - a] - g[i - a])) / (nwg + seg);
      const float qe = (neg * (c[i + b] - g[i + b]) + swg * (c[i - b] - g[i - b])) / (neg + swg);
      xp[i] = std::max(g[i] + (1.0f - pqd[i]) * pe + pqd[i] * qe, 0.0f);
    }

  // Red and blue at green sites, from the colour differences of the four
  // neighbours, blended by the green direction.
  for (int k : {0, 2}) {
    // Steps of one or three from a green site land on red or blue sites, where this plane is
    // already filled. Results go only to green sites, so the visiting order does not matter.
    float* xp = planes[k];
    // Starts at 9 because the reads reach three sites back, to row and column 6, the first that
    // the diagonal stage filled.
    for (int y = kBorder - 1; y < h - kBorder + 1; ++y)
      for (int x = kBorder - 1; x < w - kBorder + 1; ++x) {
        const int i = y * w + x;
        if (col[i] != 1) continue;
        const int w3 = 3 * w;
        const float ng = kEps + std::fabs(xp[i - w] - xp[i + w]) + std::fabs(xp[i - w] - xp[i - w3]) +
                         std::fabs(g[i] - g[i - 2 * w]);
        const float sg = kEps + std::fabs(xp[i + w] - xp[i - w]) + std::fabs(xp[i + w] - xp[i + w3]) +
                         std::fabs(g[i] - g[i + 2 * w]);
        const float wg = kEps + std::fabs(xp[i - 1] - xp[i + 1]) + std::fabs(xp[i - 1] - xp[i - 3]) +
                         std::fabs(g[i] - g[i - 2]);
        const float eg = kEps + std::fabs(xp[i + 1] - xp[i - 1]) + std::fabs(xp[i + 1] - xp[i + 3]) +
                         std::fabs(g[i] - g[i + 2]);
        const float ve = (sg * (xp[i - w] - g[i - w]) + ng * (xp[i + w] - g[i + w])) / (ng + sg);
        const float he = (eg * (xp[i - 1] - g[i - 1]) + wg * (xp[i + 1] - g[i + 1])) / (eg + wg);
        xp[i] = std::max(g[i] + vhd[i] * he + (1.0f - vhd[i]) * ve, 0.0f);
      }
  }
}

}  // namespace

void demosaic_bayer(const BayerMosaic& m, const PixelRect& area, float* out) {
  if (area.width <= 0 || area.height <= 0) return;
  // Rounds up: a width of 400 gives tiles 176, 176 and 48 wide.
  const int tiles_x = (area.width + kTile - 1) / kTile;
  const int tiles_y = (area.height + kTile - 1) / kTile;
  platform::parallel_for(0, tiles_x * tiles_y, [&](int t0, int t1) {
    // One set of planes per range of tiles, so ranges running at the same time share no scratch
    // memory.
    TilePlanes t;
    for (int tile = t0; tile < t1; ++tile) {
      const int oy = (tile / tiles_x) * kTile, ox = (tile % tiles_x) * kTile;
      const int th = std::min(kTile, area.height - oy), tw = std::min(kTile, area.width - ox);
      const int ph = th + 2 * kBorder, pw = tw + 2 * kBorder;
      if (t.pw != pw || t.ph != ph) t.size(pw, ph);
      const float balance[3] = {m.balance[0], m.balance[1], m.balance[2]};
      for (int y = 0; y < ph; ++y) {
        // Mirroring acts only at the edge of the active area. Elsewhere the ring holds real
        // samples, even from outside `area`, so a pixel's result does not depend on where the
        // tiles are cut.
        const int ay = area.y + oy + y - kBorder;
        const int sy = mirror(ay, m.height);
        for (int x = 0; x < pw; ++x) {
          const int ax = area.x + ox + x - kBorder;
          const int sx = mirror(ax, m.width);
          const int colour = m.colour[sy & 1][sx & 1];
          const int i = y * pw + x;
          t.col[std::size_t(i)] = static_cast<std::uint8_t>(colour);
          t.cfa[std::size_t(i)] = scaled_sample(m, sy, sx) * balance[colour];
        }
      }
      interpolate_tile(t);
      const float unbalance[3] = {1.0f / balance[0], 1.0f / balance[1], 1.0f / balance[2]};
      for (int y = 0; y < th; ++y) {
        float* row = out + (std::size_t(oy + y) * std::size_t(area.width) + std::size_t(ox)) * 3;
        // Skips the ring, so only the tile's interior is copied out.
        const std::size_t base = std::size_t(y + kBorder) * std::size_t(pw) + kBorder;
        for (int x = 0; x < tw; ++x) {
          row[x * 3] = t.r[base + std::size_t(x)] * unbalance[0];
          row[x * 3 + 1] = t.g[base + std::size_t(x)] * unbalance[1];
          row[x * 3 + 2] = t.b[base + std::size_t(x)] * unbalance[2];
        }
      }
    }
  });
}

void superpixel_bayer(const BayerMosaic& m, const PixelRect& blocks, float* out) {
  const int ow = blocks.width, oh = blocks.height;
  if (ow <= 0 || oh <= 0) return;
  platform::parallel_for(
      0, oh,
      [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
          float* row = out + std::size_t(y) * std::size_t(ow) * 3;
          // Doubling a block coordinate gives an even row and column, so dy and dx index the
          // colour pattern directly.
          const int sy = 2 * (blocks.y + y);
          for (int x = 0; x < ow; ++x) {
            const int sx = 2 * (blocks.x + x);
            float sum[3] = {0, 0, 0};
            for (int dy = 0; dy < 2; ++dy)
              for (int dx = 0; dx < 2; ++dx)
                sum[m.colour[dy][dx]] += scaled_sample(m, sy + dy, sx + dx);
            row[x * 3] = sum[0];
            // Both greens fall into one sum: 0.2 and 0.4 give 0.6, halved to 0.3.
            row[x * 3 + 1] = sum[1] * 0.5f;
            row[x * 3 + 2] = sum[2];
          }
        }
      },
      16);
}

}  // namespace korvi::raw
