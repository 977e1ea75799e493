/*
 * Edits path text by tokenizing it into coded commands, changing their numbers in place and
 * writing the same commands back. A role table tells which arguments of a command are x and which
 * are y, so translation and scaling share one loop shape. Both treat the first command as
 * absolute; later relative ones are skipped when translating and lose only the offset when
 * scaling. Arcs under a scale also pass through the ellipse mapping, which reworks radii and
 * rotation and reports whether the sweep flag must flip.
 */
#include "vector-engine/geometry/path_rewrite.h"

#include <cmath>
#include <vector>

#include "vector-engine/geometry/coded_path_commands.h"

namespace svgscene {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Which numbers of a command are x and which are y coordinates (arc radii,
// rotation and flags are neither).
struct CoordRoles {
  int x[3];
  int y[3];
  int count_x;
  int count_y;
};

CoordRoles coord_roles(int code) {
  switch (code) {
    case kCodedMoveAbs: case kCodedMoveRel: case kCodedLineAbs: case kCodedLineRel:
    case kCodedSmoothQuadAbs: case kCodedSmoothQuadRel:
      return {{0}, {1}, 1, 1};
    case kCodedCubicAbs: case kCodedCubicRel:
      return {{0, 2, 4}, {1, 3, 5}, 3, 3};
    case kCodedQuadAbs: case kCodedQuadRel: case kCodedSmoothAbs: case kCodedSmoothRel:
      return {{0, 2}, {1, 3}, 2, 2};
    // An arc holds radii, rotation and two flags in arguments 0 to 4, so its end point sits at 5
    // and 6.
    case kCodedArcAbs: case kCodedArcRel:
      return {{5}, {6}, 1, 1};
    case kCodedHorizAbs: case kCodedHorizRel:
      return {{0}, {0}, 1, 0};
    case kCodedVertAbs: case kCodedVertRel:
      return {{0}, {0}, 0, 1};
    default:
      return {{0}, {0}, 0, 0};
  }
}

// Relative commands after the first one move with the points before them.
bool moves_with_predecessor(int code, std::size_t index) {
  // Odd codes are the relative ones, so this test depends on how the command constants are
  // numbered. Close has no coordinates and is ruled out whatever its code.
  return index > 0 && code != kCodedClose && code % 2 == 1;
}

// Brings an angle into (-180, 180]: 270 becomes -90 and -180 becomes 180.
double normalized_degrees(double deg) {
  double r = std::fmod(deg, 360.0);
  if (r > 180) r -= 360;
  if (r <= -180) r += 360;
  return r;
}

}  // namespace

std::string translate_path_data(std::string_view text, double dx, double dy) {
  std::vector<CodedPathCmd> cmds;
  if (!tokenize_coded_path(text, cmds)) return std::string();
  for (std::size_t i = 0; i < cmds.size(); ++i) {
    CodedPathCmd& cmd = cmds[i];
    if (moves_with_predecessor(cmd.code, i)) continue;
    const CoordRoles roles = coord_roles(cmd.code);
    for (int k = 0; k < roles.count_x; ++k) cmd.args[static_cast<std::size_t>(roles.x[k])] += dx;
    for (int k = 0; k < roles.count_y; ++k) cmd.args[static_cast<std::size_t>(roles.y[k])] += dy;
  }
  return write_coded_path(cmds);
}

void map_arc_ellipse(double a, double b, double c, double d, double* rx, double* ry, double* rotation,
                     bool* mirrored) {
  const double r1 = std::fabs(*rx);
  const double r2 = std::fabs(*ry);
  const double phi = *rotation;
  *mirrored = a * d - b * c < 0;
  if (b == 0 && c == 0) {
    // Exact answers for the axis-aligned scales that moves and resizes produce.
    const double rem = std::fmod(std::fabs(phi), 180.0);
    if (rem == 0) {
      *rx = std::fabs(a) * r1;
      *ry = std::fabs(d) * r2;
      return;
    }
    // At a quarter turn the rx axis lies along y, so the factors swap: radii 2 and 1 under a = 3,
    // d = 1 become 2 and 3.
    if (rem == 90) {
      *rx = std::fabs(d) * r1;
      *ry = std::fabs(a) * r2;
      return;
    }
    // An even scale keeps the ellipse's proportions, and a mirror in one axis only negates its
    // angle.
    if (std::fabs(a) == std::fabs(d)) {
      *rx = std::fabs(a) * r1;
      *ry = std::fabs(a) * r2;
      if (*mirrored) *rotation = -phi;
      return;
    }
  }
  // The ellipse is the image of the unit circle under L = M·R(phi)·diag(r1, r2);
  // its semi-axes and their direction come from the singular value
  // decomposition of L.
  const double t = phi * kPi / 180.0;
  const double cs = std::cos(t);
  const double sn = std::sin(t);
  const double l00 = (a * cs + c * sn) * r1;
  const double l10 = (b * cs + d * sn) * r1;
  const double l01 = (-a * sn + c * cs) * r2;
  const double l11 = (-b * sn + d * cs) * r2;
  // Closed form for two by two matrices: the singular values are q + r and |q - r|. For diag(3,
  // 1), e = 2 and f = 1, giving radii 3 and 1.
  const double e = (l00 + l11) / 2;
  const double f = (l00 - l11) / 2;
  const double g = (l10 + l01) / 2;
  const double h = (l10 - l01) / 2;
  const double q = std::hypot(e, h);
  const double r = std::hypot(f, g);
  *rx = q + r;
  *ry = std::fabs(q - r);
  // This is the direction of the longer axis, which is why rx receives the larger value q + r.
  const double theta = (std::atan2(g, f) + std::atan2(h, e)) / 2;
  *rotation = normalized_degrees(theta * 180.0 / kPi);
}

std::string scale_path_data(std::string_view text, const Mat3& m) {
  if (m.b != 0 || m.c != 0) return std::string();
  std::vector<CodedPathCmd> cmds;
  if (!tokenize_coded_path(text, cmds)) return std::string();
  for (std::size_t i = 0; i < cmds.size(); ++i) {
    CodedPathCmd& cmd = cmds[i];
    const bool relative = moves_with_predecessor(cmd.code, i);
    // Relative coordinates are differences between points, so the offset cancels out of them.
    const double ex = relative ? 0 : m.e;
    const double fy = relative ? 0 : m.f;
    const CoordRoles roles = coord_roles(cmd.code);
    for (int k = 0; k < roles.count_x; ++k) {
      double& x = cmd.args[static_cast<std::size_t>(roles.x[k])];
      x = m.a * x + ex;
    }
    for (int k = 0; k < roles.count_y; ++k) {
      double& y = cmd.args[static_cast<std::size_t>(roles.y[k])];
      y = m.d * y + fy;
    }
    if (cmd.code == kCodedArcAbs || cmd.code == kCodedArcRel) {
      bool mirrored = false;
      map_arc_ellipse(m.a, 0, 0, m.d, &cmd.args[0], &cmd.args[1], &cmd.args[2], &mirrored);
      // Argument 4 is the sweep flag. The large-arc flag stays, since mirroring does not change
      // how far the arc turns.
      if (mirrored) cmd.args[4] = cmd.args[4] != 0 ? 0 : 1;
    }
  }
  return write_coded_path(cmds);
}

}  // namespace svgscene
