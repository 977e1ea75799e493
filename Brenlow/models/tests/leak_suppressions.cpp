// fontconfig keeps its default configuration for the life of the process,
// with patterns it links by offsets the leak checker cannot follow; the font
// catalogue's family facts load it. Not Korvi's blocks.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
