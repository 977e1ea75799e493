/*
 * Lets plug-ins get raw memory from the host; blocks from memoryAlloc must go back through
 * memoryFree.
 */
#ifndef KORVI_OFX_MEMORY_H
#define KORVI_OFX_MEMORY_H
/* The OpenFX memory suite, version 1. */
#include "ofxCore.h"
#ifdef __cplusplus
extern "C" {
#endif

#define kOfxMemorySuite "OfxMemorySuite"

typedef struct OfxMemorySuiteV1 {
  OfxStatus (*memoryAlloc)(void *handle, size_t nBytes, void **allocatedData);
  OfxStatus (*memoryFree)(void *allocatedData);
} OfxMemorySuiteV1;

#ifdef __cplusplus
}
#endif
#endif
