// fontconfig's default configuration is loaded here first, before Pango's
// font map starts a thread whose own FcInit would race the tests' first font
// look-up.
//
// Pango matches and sorts fonts on threads it never joins; a pattern in flight
// when its font map goes away is lost. Such blocks are reported with frames
// inside fontconfig only (it has no frame pointers to unwind past), appear
// only when a run is slow enough to leave a match in flight, and are not
// Korvi's: they are suppressed, as the other test programs that reach
// fontconfig do.

#if defined(__SANITIZE_ADDRESS__)

#include <fontconfig/fontconfig.h>
#include <sanitizer/lsan_interface.h>

namespace {

const bool default_config_loaded = [] {
  __lsan_disable();
  const bool loaded = FcInit() == FcTrue;
  __lsan_enable();
  return loaded;
}();

}  // namespace

extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

#endif
