// The fast path of rows and plane separation: in the table's smooth cells the
// inks are interpolated from the nodes (within a plate level of the solve);
// elsewhere, where black searches, gamut clipping and the ink limit bend or
// break the inks, each colour takes the hinted solve. Solved 8-bit colours are
// kept, so a colour is solved once per separation.

#include "raster-engine/colour/separation_impl.h"

namespace photodoc::color {

void Separation::Impl::lut_cell_u8(std::uint32_t r, std::uint32_t g, std::uint32_t b, LutCell* out) const {
  constexpr int n = kLutSide;
  constexpr int stride[3] = {n * n, n, 1};
  const std::uint32_t v[3] = {r, g, b};
  double frac[3];
  int cell[3];
  for (int i = 0; i < 3; ++i) {
    cell[i] = code_cell[v[i]];
    frac[i] = code_fraction[v[i]];
  }
  int order[3];
  order_descending(frac, order);
  out->node[0] = stride[0] * cell[0] + stride[1] * cell[1] + cell[2];
  out->node[1] = out->node[0] + stride[order[0]];
  out->node[2] = out->node[1] + stride[order[1]];
  out->node[3] = out->node[2] + stride[order[2]];
  const double f1 = frac[order[0]], f2 = frac[order[1]], f3 = frac[order[2]];
  out->weight[0] = 1.0 - f1;
  out->weight[1] = f1 - f2;
  out->weight[2] = f2 - f3;
  out->weight[3] = f3;
  out->cell = cell[2] + (n - 1) * (cell[1] + (n - 1) * cell[0]);
}

void Separation::Impl::separate_fast(const double encoded[3], const double linear[3], double cmyk_out[4]) {
  LutCell cell;
  lut_cell(encoded, &cell);
  if (cell_is_smooth(cell.cell)) interpolate_cell(cell, cmyk_out);
  else solve_hinted(encoded, linear, cmyk_out, nullptr, nullptr);
}

std::uint32_t Separation::Impl::separate_fast_u8(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  LutCell cell;
  lut_cell_u8(r, g, b, &cell);
  double cmyk[4];
  if (cell_is_smooth(cell.cell)) {
    interpolate_cell(cell, cmyk);
    return pack_cmyk_u8(cmyk);
  }
  const std::uint32_t key = r << 16 | g << 8 | b;
  std::uint32_t packed = 0;
  if (solved_u8->find(key, &packed)) return packed;
  const double encoded[3] = {r / 255.0, g / 255.0, b / 255.0};
  const double linear[3] = {decode8[r], decode8[g], decode8[b]};
  solve_hinted(encoded, linear, cmyk, nullptr, nullptr);
  packed = pack_cmyk_u8(cmyk);
  solved_u8->store(key, packed);
  return packed;
}

}  // namespace photodoc::color
