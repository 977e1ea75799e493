// A library with a small thread-local block, which a test loads at run time:
// each thread that first reaches the block has it allocated from the heap.
namespace {
thread_local char block[16];
}

extern "C" __attribute__((visibility("default"))) char* korvi_dynamic_tls_block() { return block; }
