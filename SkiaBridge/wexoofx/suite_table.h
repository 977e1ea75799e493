#pragma once

// Which suites the host serves at which versions, the names of the OpenFX
// statuses, and the memory and multithread suites.

#include <string_view>

#include "SkiaBridge/wexoofx/openfx/ofxCore.h"
#include "SkiaBridge/wexoofx/openfx/ofxMemory.h"
#include "SkiaBridge/wexoofx/openfx/ofxMultiThread.h"

namespace wexoofx {

// The fetchSuite entry of the host structure; null for a suite not served.
const void* fetch_suite(OfxPropertySetHandle host, const char* name, int version);
// "kOfxStatFailed" … "kOfxStatErrImageFormat"; "an unnamed status" otherwise.
std::string_view status_name(int status);

extern const OfxMemorySuiteV1 memory_suite;
extern const OfxMultiThreadSuiteV1 multithread_suite;

}  // namespace wexoofx
