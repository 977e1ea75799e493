#pragma once

// The lens-correction program's mapping: where an output pixel reads the
// distorted picture, per channel, and the vignetting gain there.

#include "raw/raw_engine.h"

namespace korvi::raw {

struct LensProgramUniforms {
  float uCenter[2];
  float uInvHalf;  // 1 / half-diagonal
  float uRScale;
  // Pixels to distortion radii: 1 at half the shorter side of the lens's
  // calibration frame, brought to this picture's aspect and crop.
  float uDistInvUnit;
  float uFill;
  float uK[3];
  float uModel;
  float uDistAmt;
  float uTcaR[3], uTcaB[3];
  float uTcaAmt;
  float uVig[3];
  float uVigAmt;
};

// The uniforms of `correction` for a width x height picture, the fill zoom
// included; false when the pass has nothing to do.
bool lens_program_uniforms(const HeskLensCorrection& correction, int width, int height, LensProgramUniforms* out);

// Source points of the red, green and blue channels for the output point
// (px, py) (pixel centres at .5), and the gain of the colour.
struct LensSourcePoints {
  float red[2], green[2], blue[2];
  float gain;
};
LensSourcePoints lens_source_points(const LensProgramUniforms& u, float px, float py);

}  // namespace korvi::raw
