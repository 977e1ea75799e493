// libheif 1.15 leaks a small block when it gives up on a damaged file.
extern "C" const char* __lsan_default_suppressions() { return "leak:libheif.so\n"; }
