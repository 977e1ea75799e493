// liblensfun, the tests' lens oracle, keeps a glib allocation for the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:liblensfun.so\nleak:libglib-2.0.so\n"; }
