/*
 * Lets a plug-in ask the host to call it back with OfxActionDialog when it can show a dialog.
 */
#ifndef KORVI_OFX_DIALOG_H
#define KORVI_OFX_DIALOG_H
/* The OpenFX dialog suite, version 1. */
#include "ofxCore.h"
#ifdef __cplusplus
extern "C" {
#endif

#define kOfxDialogSuite "OfxDialogSuite"
#define kOfxActionDialog "OfxActionDialog"

typedef struct OfxDialogSuiteV1 {
  OfxStatus (*RequestDialog)(void *user_data);
  OfxStatus (*NotifyRedrawPending)(void);
} OfxDialogSuiteV1;

#ifdef __cplusplus
}
#endif
#endif
