#pragma once

// The uniform block of the develop program, float by float, and its table
// of names. The binding writes it by name; the kernel reads it as this
// record.

#include <cstddef>
#include <cstring>
#include <vector>

#include "raw/image/runtime_effect.h"

namespace korvi::raw {

struct DevelopUniforms {
  float uWB[3];
  float uExposure, uContrast, uShadows, uSaturation, uSatSmart, uSatLab, uVibrance, uDesatWhiteMax, uDesatGray;
  float uDensity, uDensitySmart, uGrain;
  float uGrainIX[3], uGrainIY[3];
  float uSrcSize[2];
  float uVigAmount, uVigMidpoint, uVigRoundness, uVigFeather, uVigHighlights;
  float uVigFrame[4];
  float uSharpAmount, uSharpRadius, uSharpDetail, uSharpMasking, uSrcPerCanvas;
  float uCurveOn;
  float uCWX[4], uCWY[4], uCWLuma[4], uCWSat[4];
  float uCWRange[3];
  float uCWOn, uHSLOn, uPreserveColors, uPrintSim, uPrintL0, uPrintL1;
  float uHasLUT, uLUTSize, uLUTDomain;
  float uLookOn;
  float uLookR[3], uLookG[3], uLookB[3];
  float uLookSat, uLookMono;
  float uLookMonoW[3];
  float uLookContrast, uLookLift, uLookGain;
  float uLookShadow[3], uLookHigh[3];
  float uCMYK, uKStart, uKGamma, uKMax, uCMYKDebug, uInkC, uInkM, uInkY, uInkK;
  float uEDRHeadroom, uOutputLinear, uPreserveHighlights, uHasMask;
};

// Children of the develop program, in binding order.
enum DevelopChild { kChildSrc = 0, kChildMask, kChildCurve, kChildHSL, kChildLUT };

// The uniform names with their offsets and sizes.
const std::vector<HeskUniformSlot>& develop_uniform_slots();

// The uniform block of a shader made on the develop effect.
inline DevelopUniforms develop_uniforms(const HeskShader& shader) {
  DevelopUniforms u;
  std::memcpy(&u, shader.uniforms(), sizeof u);
  return u;
}

// Last texel index of the tone-curve and HSL strips; the baking code's
// constants must agree.
inline constexpr int kCurveLUTMax = 1023;
inline constexpr int kHSLLUTMax = 1023;

}  // namespace korvi::raw
