/*
 * Turns the window's develop state into the record the raw engine renders from. Each optional part
 * is switched on only when its lookup image could be made, so a failed bake leaves that part off
 * and the develop goes on.
 */
#include "Brenlow/camera-raw/HeskDevelopValues.h"

#include <algorithm>
#include <vector>

#include "SkiaBridge/camera-raw/camera_raw_framing.h"

namespace brenlow {

std::string HeskLUTToApply(const HeskDevelopState& state) {
  return state.lutEnabled ? state.lutResolvedPath : std::string();
}

korvi::raw::HeskAdjustValues HeskDevelopValues(const HeskDevelopState& state, int cmykDebug, bool withLUT) {
  korvi::raw::HeskAdjustValues v;
  v.cmykDebug = cmykDebug;
  std::copy(state.adjust.begin(), state.adjust.end(), v.adjust.begin());
  // preserveHighlights is not part of this copy; HeskSaveDeveloped takes it as an argument of its
  // own.
  v.preserveColors = state.preserveColors;
  v.printSimulation = state.printSimulation;
  v.cmykSimulation = state.cmykSimulation;
  v.sectionsBypassed = state.sectionsBypassed;
  const std::vector<float>& curve = state.curve;
  if (HeskToneCurveOn(curve)) {
    std::vector<float> xs, ys;
    // Splits the interleaved pairs: {0, 0, 0.5, 0.6, 1, 1} gives xs {0, 0.5, 1} and ys {0, 0.6,
    // 1}.
    for (std::size_t i = 0; i < curve.size() / 2; ++i) {
      xs.push_back(curve[i * 2]);
      ys.push_back(curve[i * 2 + 1]);
    }
    v.curveImage = korvi::raw::HeskCurveLUTImage(xs.data(), ys.data(), int(xs.size()));
    v.curveOn = v.curveImage != nullptr;
  }
  if (withLUT) skiabridge::camera_raw_attach_lut(v, HeskLUTToApply(state), state.lutDomain);
  if (state.wheelsEnabled) korvi::raw::HeskColorWheelsFromArray(state.wheels.data(), int(state.wheels.size()), &v.wheels);
  if (state.hslEnabled && !state.hslPoints.empty()) {
    std::vector<float> table(6144);
    if (korvi::raw::HeskBakeHSLCurves(state.hslPoints.data(), int(state.hslPoints.size()), table.data())) {
      v.hslImage = korvi::raw::HeskHSLCurvesLUTImage(table.data());
      v.hslOn = v.hslImage != nullptr;
    }
  }
  return v;
}

}  // namespace brenlow
