// x265 keeps a small allocation for the life of the process; it is not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libx265.so\n"; }
