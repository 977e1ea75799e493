// fontconfig's default configuration keeps a few blocks it never frees; the
// paragraph engine's Pango loads it. Loading it here first, with leak
// checking off, keeps those blocks out of the report without hiding leaks of
// the fontconfig objects our own code makes.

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

#endif
