/*
 * Calls the OpenFX property suite through its function table, as a plug-in does, and checks the
 * statuses, the values and the trace. Sets made on the stack supply the handles, and their maps
 * are read directly to see what a store left behind. The trace test switches on tracing for the
 * whole process, names the plug-in in charge with a scope and reads that plug-in's log back from
 * the trace folder.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "SkiaBridge/wexoofx/property_set.h"
#include "SkiaBridge/wexoofx/trace.h"

namespace {

const OfxPropertySuiteV1& suite = wexoofx::property_suite;

// Tracing on for the scope of a test, into the trace folder of this run.
struct Tracing {
  Tracing() { wexoofx::set_trace_enabled(true); }
  // Runs on an early return from a failed ASSERT too, so tracing does not stay on for later tests.
  ~Tracing() { wexoofx::set_trace_enabled(false); }
  // Each plug-in has its own log, named by its identifier. A log that does not exist reads as
  // empty text.
  static std::string file(const std::string& key) {
    std::ifstream in(wexoofx::trace_folder() / (key + ".log"));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

}  // namespace

TEST(OfxPropertySuite, reads_of_unset_values_are_zero_and_stores_grow_the_list) {
  wexoofx::PropertySet set("props");
  OfxPropertySetHandle h = set.handle();
  char* text = nullptr;
  // The outputs start out different from zero and null, so a read that returns OK without writing
  // its output is caught.
  int i = 9;
  double d = 9;
  void* p = &i;
  EXPECT_EQ(suite.propGetString(h, "nothing", 0, &text), kOfxStatOK);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(suite.propGetPointer(h, "nothing", 0, &p), kOfxStatOK);
  EXPECT_EQ(p, nullptr);

  // A store at index 3 of an empty list fills 0 to 2 with zeros, which makes the dimension 4.
  EXPECT_EQ(suite.propSetInt(h, "n", 3, 7), kOfxStatOK);
  EXPECT_EQ(set.ints["n"], (std::vector<int>{0, 0, 0, 7}));
  int dimension = 0;
  suite.propGetDimension(h, "n", &dimension);
  EXPECT_EQ(dimension, 4);
  EXPECT_EQ(suite.propGetInt(h, "n", 4, &i), kOfxStatOK);
  EXPECT_EQ(i, 0);

  // Kinds are independent: one name as one int and two doubles.
  wexoofx::PropertySet both;
  suite.propSetInt(both.handle(), "k", 0, 5);
  const double two[] = {1.5, 2.5};
  suite.propSetDoubleN(both.handle(), "k", 2, two);
  suite.propGetDimension(both.handle(), "k", &dimension);
  // The dimension is that of the longer list, two doubles against one int; the reset below empties
  // both.
  EXPECT_EQ(dimension, 2);
  EXPECT_EQ(suite.propGetInt(both.handle(), "k", 1, &i), kOfxStatOK);
  EXPECT_EQ(i, 0);
  EXPECT_EQ(suite.propGetDouble(both.handle(), "k", 1, &d), kOfxStatOK);
  EXPECT_EQ(d, 2.5);
  EXPECT_EQ(suite.propReset(both.handle(), "k"), kOfxStatOK);
  suite.propGetDimension(both.handle(), "k", &dimension);
  EXPECT_EQ(dimension, 0);

  EXPECT_EQ(suite.propSetString(h, "s", 0, nullptr), kOfxStatOK);
  EXPECT_EQ(set.strings["s"][0], "");
  // A negative index is refused for a store but answered with OK for a read.
  EXPECT_EQ(suite.propSetInt(h, "n", -1, 1), kOfxStatErrBadIndex);
  EXPECT_EQ(suite.propGetInt(h, "n", -1, &i), kOfxStatOK);
}

TEST(OfxPropertySuite, null_sets_and_names_are_bad_handles_except_in_the_n_forms) {
  int i = 0;
  EXPECT_EQ(suite.propSetPointer(nullptr, "a", 0, nullptr), kOfxStatErrBadHandle);
  EXPECT_EQ(suite.propSetPointerN(nullptr, "a", 1, nullptr), kOfxStatOK);
  EXPECT_EQ(suite.propGetInt(nullptr, "a", 0, &i), kOfxStatErrBadHandle);
  EXPECT_EQ(suite.propGetIntN(nullptr, "a", 1, &i), kOfxStatOK);
  EXPECT_EQ(suite.propReset(nullptr, "a"), kOfxStatErrBadHandle);
  EXPECT_EQ(suite.propGetDimension(nullptr, "a", &i), kOfxStatErrBadHandle);
}

TEST(OfxPropertySuite, traces_each_miss_and_unread_set_once_per_plugin) {
  Tracing tracing;
  wexoofx::PropertySet out("outArgs");
  int i = 0;
  {
    wexoofx::TracePluginScope scope("org.korvi.test.TraceA");
    suite.propSetInt(out.handle(), "OfxTestUnread", 0, 1);
    // The second store has another value and still adds no line: a name is reported once, whatever
    // is stored.
    suite.propSetInt(out.handle(), "OfxTestUnread", 0, 2);
    suite.propGetInt(out.handle(), "OfxTestMissing", 2, &i);
    suite.propGetInt(out.handle(), "OfxTestMissing", 2, &i);
  }
  {
    wexoofx::TracePluginScope scope("org.korvi.test.TraceB");
    // TraceA has already missed this name, but misses are remembered for each plug-in, so TraceB
    // gets its own line.
    suite.propGetInt(out.handle(), "OfxTestMissing", 0, &i);
  }
  const std::string a = Tracing::file("org.korvi.test.TraceA");
  EXPECT_NE(a.find("# OFX trace — "), std::string::npos);
  EXPECT_NE(a.find("prop SET    outArgs  OfxTestUnread (int) — a name this host does not read back"),
            std::string::npos);
  EXPECT_EQ(a.find("OfxTestUnread", a.find("OfxTestUnread") + 1), std::string::npos);
  EXPECT_NE(a.find("prop MISS   outArgs  OfxTestMissing[2] read as int"), std::string::npos);
  EXPECT_NE(Tracing::file("org.korvi.test.TraceB").find("OfxTestMissing[0]"), std::string::npos);
  const auto features = wexoofx::missing_features("org.korvi.test.TraceA");
  ASSERT_EQ(features.size(), 2u);
  EXPECT_EQ(features[0].first, "unread-set outArgs.OfxTestUnread");
  EXPECT_EQ(features[1].first, "prop outArgs.OfxTestMissing");
}
