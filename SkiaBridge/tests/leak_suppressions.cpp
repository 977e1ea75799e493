// fontconfig keeps its default configuration for the life of the process;
// the canvas's text measuring loads it the first time a text is selected.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
