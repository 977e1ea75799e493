// libheif 1.15 and dav1d leak small blocks when they give up on a damaged file.
extern "C" const char* __lsan_default_suppressions() { return "leak:libheif.so\nleak:libdav1d.so\n"; }
