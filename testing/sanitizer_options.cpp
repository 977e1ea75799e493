// The sanitizer settings every test program and fuzzer starts with; the
// ASAN_OPTIONS of the environment still override them.
//
// The leak check's tracking of __tls_get_addr takes a dynamic TLS block that
// starts 16 bytes past a page for the old glibc layout and reads its bounds
// from the allocator's chunk header before it: a library loaded at run time
// (the OpenImageIO reader module) whose block lands there, one time in a
// hundred or so, makes the exit check fault in its tracer and fail a run
// that found nothing. Off, dynamic TLS is not scanned for pointers.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
  return "intercept_tls_get_addr=0";
}
