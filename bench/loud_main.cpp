// The main of every benchmark program: a run that reported an error ends
// the program non-zero.

#include "bench/platform/loud_failures.h"

int main(int argc, char** argv) { return korvi::bench::run_benchmarks_failing_loudly(argc, argv); }
