#pragma once

// The parameter suite and the parametric parameter suite. The host has no
// animation: one current value per component, keyframe queries answer as if
// there were none, and what needs animation is refused.

#include "SkiaBridge/wexoofx/effect.h"
#include "SkiaBridge/wexoofx/openfx/ofxParametricParam.h"

namespace wexoofx {

// Value 0 of "OfxParamPropParametricDimension"; 1 when absent or below 2.
int parametric_dimension(const Param& param);
// Traces a refusal and notes the missing feature; only while tracing.
void report_unsupported(const char* function, const Param* param, int status);

extern const OfxParameterSuiteV1 parameter_suite;
extern const OfxParametricParameterSuiteV1 parametric_suite;

}  // namespace wexoofx
