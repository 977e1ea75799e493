// fontconfig keeps its default configuration for the life of the process,
// with patterns it links by offsets the leak checker cannot follow; the font
// catalogue's family facts load it. Not Korvi's blocks.
// JavaScriptCore keeps per-thread tables of script runs it never frees.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libjavascriptcoregtk-4.1.so\n";
}
