// JavaScriptCore keeps per-thread tables it never frees; fontconfig keeps
// its configuration.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libjavascriptcoregtk-4.1.so\nleak:libfontconfig.so\n";
}
