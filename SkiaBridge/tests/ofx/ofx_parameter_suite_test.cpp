/*
 * Calls the parameter and parametric suites through their C function tables, as a plug-in does,
 * and looks into the Param objects behind the handles to see what was stored. Parameters are
 * defined into a local ParamSet, which owns them, so a handle is good only while that set lives.
 * The value tests check that reals and ints agree and that animation is refused; the curve tests
 * build control points and read the curve between and beyond them.
 */
#include <gtest/gtest.h>

#include "SkiaBridge/wexoofx/parameter_suite.h"

namespace {

const OfxParameterSuiteV1& ps = wexoofx::parameter_suite;
const OfxParametricParameterSuiteV1& curves = wexoofx::parametric_suite;

// The handle comes from the end of the list and not from a lookup by name, which would return the
// earlier parameter when a name is defined twice.
OfxParamHandle define(wexoofx::ParamSet& set, const char* type, const char* name) {
  OfxPropertySetHandle props = nullptr;
  EXPECT_EQ(ps.paramDefine(set.handle(), type, name, &props), kOfxStatOK);
  return set.params.back()->handle();
}

}  // namespace

TEST(OfxParameterSuite, reals_and_ints_move_together_and_reads_follow_the_kind) {
  wexoofx::ParamSet set;
  OfxParamHandle amount = define(set, kOfxParamTypeDouble, "amount");
  // Halves round away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
  ps.paramSetValue(amount, 2.5);
  EXPECT_EQ(wexoofx::Param::from(amount)->ints[0], 3);
  ps.paramSetValue(amount, -2.5);
  EXPECT_EQ(wexoofx::Param::from(amount)->ints[0], -3);

  OfxParamHandle size = define(set, kOfxParamTypeInteger2D, "size");
  ps.paramSetValue(size, 4, 7);
  int x = 0, y = 0;
  EXPECT_EQ(ps.paramGetValue(size, &x, &y), kOfxStatOK);
  // One sum checks both parts and their order: 4 + 7 * 10 = 74.
  EXPECT_EQ(x + y * 10, 74);
  EXPECT_EQ(wexoofx::Param::from(size)->reals, (std::vector<double>{4.0, 7.0}));

  OfxParamHandle colour = define(set, kOfxParamTypeRGBA, "colour");
  double r = 9, g = 9, b = 9, a = 9;
  ps.paramGetValue(colour, &r, &g, &b, &a);
  EXPECT_EQ(r + g + b + a, 0.0);

  OfxParamHandle name = define(set, kOfxParamTypeString, "name");
  const char* text = nullptr;
  ps.paramGetValue(name, &text);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(ps.paramGetValue(define(set, kOfxParamTypeGroup, "group")), kOfxStatOK);

  // Values cannot vary in time: setting one at a time is refused and leaves -2.5 in place. Key
  // queries agree, with a count of 0 and an index of -1.
  EXPECT_EQ(ps.paramSetValueAtTime(amount, 1.0, 9.0), kOfxStatErrUnsupported);
  EXPECT_EQ(wexoofx::Param::from(amount)->reals[0], -2.5);
  int index = 0;
  unsigned keys = 5;
  EXPECT_EQ(ps.paramGetKeyIndex(amount, 0, 0, &index), kOfxStatErrUnknown);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(ps.paramGetNumKeys(amount, &keys), kOfxStatOK);
  EXPECT_EQ(keys, 0u);
}

TEST(OfxParameterSuite, a_name_defined_twice_finds_the_first) {
  wexoofx::ParamSet set;
  OfxParamHandle first = define(set, kOfxParamTypeDouble, "twice");
  define(set, kOfxParamTypeInteger, "twice");
  OfxParamHandle found = nullptr;
  EXPECT_EQ(ps.paramGetHandle(set.handle(), "twice", &found, nullptr), kOfxStatOK);
  EXPECT_EQ(found, first);
  EXPECT_EQ(set.params.size(), 2u);
  EXPECT_EQ(ps.paramGetHandle(set.handle(), "none", &found, nullptr), kOfxStatErrUnknown);
}

TEST(OfxParameterSuite, parametric_curves_are_piecewise_linear_with_one_point_per_key) {
  wexoofx::ParamSet set;
  OfxPropertySetHandle props = nullptr;
  ps.paramDefine(set.handle(), kOfxParamTypeParametric, "curve", &props);
  OfxParamHandle curve = set.params.back()->handle();
  double v = 0;
  // A curve without control points returns its position unchanged.
  EXPECT_EQ(curves.parametricParamGetValue(curve, 0, 0, 0.3, &v), kOfxStatOK);
  EXPECT_EQ(v, 0.3);
  EXPECT_EQ(curves.parametricParamGetValue(curve, 1, 0, 0.3, &v), kOfxStatErrBadIndex);
  // The number of curves is read from the property at the time of the call: one by default, and
  // indexes 0 to 2 once it is set to 3.
  wexoofx::put_int(*wexoofx::PropertySet::from(props), "OfxParamPropParametricDimension", 0, 3);
  EXPECT_EQ(curves.parametricParamGetValue(curve, 2, 0, 0.3, &v), kOfxStatOK);
  EXPECT_EQ(curves.parametricParamGetValue(curve, 3, 0, 0.3, &v), kOfxStatErrBadIndex);

  // The points arrive in reverse order and must be sorted by key. Between (0, 0) and (1, 2) the
  // position 0.5 gives 1; outside them the end values hold, 0 at -1 and 2 at 5.
  curves.parametricParamAddControlPoint(curve, 0, 0, 1, 2, false);
  curves.parametricParamAddControlPoint(curve, 0, 0, 0, 0, false);
  struct Case {
    double at, want;
  };
  for (Case c : {Case{0.5, 1}, Case{-1, 0}, Case{5, 2}}) {
    curves.parametricParamGetValue(curve, 0, 0, c.at, &v);
    EXPECT_EQ(v, c.want) << c.at;
  }
  // A second point at key 1 replaces the value 2 with 4, so the count stays at 2. Point 1 then
  // reads 1 * 10 + 4 = 14.
  curves.parametricParamAddControlPoint(curve, 0, 0, 1, 4, false);
  int count = 0;
  curves.parametricParamGetNControlPoints(curve, 0, 0, &count);
  EXPECT_EQ(count, 2);
  double key = 0;
  curves.parametricParamGetNthControlPoint(curve, 0, 0, 1, &key, &v);
  EXPECT_EQ(key * 10 + v, 14);
  EXPECT_EQ(curves.parametricParamDeleteControlPoint(curve, 0, 2), kOfxStatErrBadIndex);

  wexoofx::Curve points;
  // The result is the index where the point landed: 0.1 goes in front of 0.5 and moves it to index
  // 1, and 0.9 goes last.
  EXPECT_EQ(wexoofx::add_control_point(points, 0.5, 1), 0);
  EXPECT_EQ(wexoofx::add_control_point(points, 0.1, 1), 0);
  EXPECT_EQ(wexoofx::add_control_point(points, 0.9, 1), 2);
  EXPECT_EQ(points[1].first, 0.5);
}
