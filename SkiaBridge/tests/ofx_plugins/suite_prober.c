/* A test plug-in that calls every entry of every served suite with null
   handles and bad indexes while it is described, and reports in one message
   which answers differed from what the host promises. */
#include <stdio.h>
#include <string.h>

#include "ofxDialog.h"
#include "ofxImageEffect.h"
#include "ofxMemory.h"
#include "ofxMessage.h"
#include "ofxMultiThread.h"
#include "ofxParametricParam.h"
#include "ofxProgress.h"
#include "ofxProperty.h"
#include "ofxTimeLine.h"

/* Filled by set_host; until then main_entry answers kOfxStatErrMissingHostFeature. */
static OfxHost *host;
/* Static storage starts zeroed, so this begins as an empty string, and an empty first byte at the
   end of the probe means that every answer matched. */
static char mismatches[2048];
/* Counts matching and differing answers alike. Neither this nor mismatches is reset, so a second
   probe in the same process adds to the first. */
static int checks;

/* Notes a differing answer and carries on, so that one run can report several. Statuses, flags and
   comparison results all pass through as plain ints. */
static void expect(const char *what, int got, int wanted) {
  checks++;
  /* The 32 covers the text around the label: 10 fixed characters plus two ints of up to 11
     characters each. The strict comparison leaves the byte for the terminator. A mismatch that no
     longer fits is left out of the text but still counted. */
  if (got != wanted && strlen(mismatches) + strlen(what) + 32 < sizeof mismatches) {
    /* Holds a label of up to 95 characters: 95 + 32 + 1 for the terminator = 128. */
    char line[128];
    sprintf(line, "%s=%d(want %d); ", what, got, wanted);
    strcat(mismatches, line);
  }
}

/* Does nothing; it only gives multiThread a valid function to run. */
static void thread_body(unsigned int index, unsigned int count, void *arg) {
  (void)index;
  (void)count;
  (void)arg;
}

/* Runs inside describe-in-context because it needs a live effect on which parameters can still be
   defined. Most calls break just one argument, so the status shows which check answered. The
   wanted values are this host's own choices, so a deliberate change of an answer there needs the
   same change here. */
static void probe(OfxImageEffectHandle effect) {
  const OfxPropertySuiteV1 *props = host->fetchSuite(host->host, kOfxPropertySuite, 1);
  const OfxParameterSuiteV1 *params = host->fetchSuite(host->host, kOfxParameterSuite, 1);
  const OfxImageEffectSuiteV1 *fx = host->fetchSuite(host->host, kOfxImageEffectSuite, 1);
  const OfxMemorySuiteV1 *memory = host->fetchSuite(host->host, kOfxMemorySuite, 1);
  const OfxMultiThreadSuiteV1 *threads = host->fetchSuite(host->host, kOfxMultiThreadSuite, 1);
  const OfxMessageSuiteV2 *messages = host->fetchSuite(host->host, kOfxMessageSuite, 2);
  const OfxProgressSuiteV1 *progress1 = host->fetchSuite(host->host, kOfxProgressSuite, 1);
  const OfxProgressSuiteV2 *progress2 = host->fetchSuite(host->host, kOfxProgressSuite, 2);
  const OfxTimeLineSuiteV1 *timeline = host->fetchSuite(host->host, kOfxTimeLineSuite, 1);
  const OfxDialogSuiteV1 *dialog = host->fetchSuite(host->host, kOfxDialogSuite, 1);
  const OfxParametricParameterSuiteV1 *curves = host->fetchSuite(host->host, kOfxParametricParameterSuite, 1);
  OfxPropertySetHandle set = NULL, param_props = NULL;
  OfxParamSetHandle param_set = NULL;
  OfxParamHandle curve = NULL, number = NULL;
  OfxMutexHandle mutex = NULL;
  void *block = NULL;
  char *text = NULL;
  double d = 1, d2 = 1;
  int i = 1;
  unsigned int u = 1;

  /* The fetched pointer is turned into 0 or 1, since expect compares ints. */
  expect("unknown suite served", host->fetchSuite(host->host, "OfxNoSuchSuite", 1) != NULL, 0);
  expect("null suite name served", host->fetchSuite(host->host, NULL, 1) != NULL, 0);
  /* Everything below calls through these tables, so a single null one has to end the probe here. */
  if (!props || !params || !fx || !memory || !threads || !messages || !progress1 || !progress2 || !timeline ||
      !dialog || !curves) {
    strcat(mismatches, "a served suite is missing; ");
    return;
  }

  /* property suite */
  expect("propSetPointer null", props->propSetPointer(NULL, "a", 0, NULL), kOfxStatErrBadHandle);
  /* Setters of a single value refuse a null set, whereas the N forms further down ignore it and
     answer OK. */
  expect("propSetString null", props->propSetString(NULL, "a", 0, "x"), kOfxStatErrBadHandle);
  /* The effect's handle stands in for a property set so that the handle is not null and the
     missing name is what must be refused. */
  expect("propSetDouble null name", props->propSetDouble(fx ? (OfxPropertySetHandle)effect : NULL, NULL, 0, 1),
         kOfxStatErrBadHandle);
  expect("propSetInt null", props->propSetInt(NULL, "a", 0, 1), kOfxStatErrBadHandle);
  expect("propSetPointerN null", props->propSetPointerN(NULL, "a", 2, NULL), kOfxStatOK);
  expect("propSetStringN null", props->propSetStringN(NULL, "a", 2, NULL), kOfxStatOK);
  expect("propSetDoubleN null", props->propSetDoubleN(NULL, "a", 2, NULL), kOfxStatOK);
  expect("propSetIntN null", props->propSetIntN(NULL, "a", 2, NULL), kOfxStatOK);
  expect("propGetPointer null out", props->propGetPointer((OfxPropertySetHandle)effect, "a", 0, NULL),
         kOfxStatErrBadHandle);
  /* The out pointers are valid from here on, which leaves the null handle as the only thing wrong. */
  expect("propGetString null", props->propGetString(NULL, "a", 0, &text), kOfxStatErrBadHandle);
  expect("propGetDouble null", props->propGetDouble(NULL, "a", 0, &d), kOfxStatErrBadHandle);
  expect("propGetInt null", props->propGetInt(NULL, "a", 0, &i), kOfxStatErrBadHandle);
  expect("propGetPointerN null", props->propGetPointerN(NULL, "a", 2, NULL), kOfxStatOK);
  expect("propGetStringN null", props->propGetStringN(NULL, "a", 2, NULL), kOfxStatOK);
  expect("propGetDoubleN null", props->propGetDoubleN(NULL, "a", 2, NULL), kOfxStatOK);
  expect("propGetIntN null", props->propGetIntN(NULL, "a", 2, NULL), kOfxStatOK);
  expect("propReset null", props->propReset(NULL, "a"), kOfxStatErrBadHandle);
  expect("propGetDimension null", props->propGetDimension(NULL, "a", &i), kOfxStatErrBadHandle);
  /* Reading index 99 of a property that was never set succeeds and hands back an empty string
     instead of an error. */
  expect("propGetString past end", props->propGetString((OfxPropertySetHandle)effect, "nothing", 99, &text),
         kOfxStatOK);
  /* text began as NULL, so a host that answered OK without writing it fails here; the null test
     also guards the read of text[0]. */
  expect("propGetString past end gives empty", text != NULL && text[0] == 0, 1);
  /* A negative index is treated like one past the end: OK, not kOfxStatErrBadIndex. */
  expect("propGetInt negative index", props->propGetInt((OfxPropertySetHandle)effect, "nothing", -5, &i),
         kOfxStatOK);

  /* image effect suite */
  expect("getPropertySet null", fx->getPropertySet(NULL, &set), kOfxStatErrBadHandle);
  expect("getParamSet null", fx->getParamSet(NULL, &param_set), kOfxStatErrBadHandle);
  expect("clipDefine null", fx->clipDefine(NULL, "Source", &set), kOfxStatErrBadHandle);
  expect("clipGetHandle null", fx->clipGetHandle(NULL, "Source", NULL, NULL), kOfxStatErrBadHandle);
  /* With a valid effect, a wrong clip name gives kOfxStatErrUnknown, which tells it apart from the
     bad handle above. */
  expect("clipGetHandle unknown", fx->clipGetHandle(effect, "NoSuchClip", NULL, NULL), kOfxStatErrUnknown);
  expect("clipGetPropertySet null", fx->clipGetPropertySet(NULL, &set), kOfxStatErrBadHandle);
  expect("clipGetImage null", fx->clipGetImage(NULL, 0, NULL, &set), kOfxStatErrBadHandle);
  /* Releasing or freeing null counts as nothing to do, so it is OK here and for imageMemoryFree
     and memoryFree below. */
  expect("clipReleaseImage null", fx->clipReleaseImage(NULL), kOfxStatOK);
  expect("clipGetRegionOfDefinition null", fx->clipGetRegionOfDefinition(NULL, 0, NULL), kOfxStatErrBadHandle);
  /* abort returns a flag, not a status; 0 means carry on rendering. */
  expect("abort null", fx->abort(NULL), 0);
  expect("imageMemoryAlloc null out", fx->imageMemoryAlloc(NULL, 16, NULL), kOfxStatErrBadHandle);
  expect("imageMemoryFree null", fx->imageMemoryFree(NULL), kOfxStatOK);
  expect("imageMemoryLock null", fx->imageMemoryLock(NULL, NULL), kOfxStatOK);
  expect("imageMemoryUnlock null", fx->imageMemoryUnlock(NULL), kOfxStatOK);

  /* parameter suite */
  fx->getParamSet(effect, &param_set);
  expect("paramDefine null", params->paramDefine(NULL, kOfxParamTypeDouble, "x", NULL), kOfxStatErrBadHandle);
  expect("paramGetHandle null", params->paramGetHandle(NULL, "x", NULL, NULL), kOfxStatErrBadHandle);
  /* Needs the real parameter set fetched just above; with a null one the answer would be
     kOfxStatErrBadHandle, as in the previous check. */
  expect("paramGetHandle unknown", params->paramGetHandle(param_set, "nothing", &number, NULL), kOfxStatErrUnknown);
  expect("paramSetGetPropertySet null", params->paramSetGetPropertySet(NULL, &set), kOfxStatErrBadHandle);
  expect("paramGetPropertySet null", params->paramGetPropertySet(NULL, &set), kOfxStatErrBadHandle);
  expect("paramGetValue null", params->paramGetValue(NULL, &d), kOfxStatErrBadHandle);
  expect("paramGetValueAtTime null", params->paramGetValueAtTime(NULL, 0.0, &d), kOfxStatErrBadHandle);
  expect("paramGetDerivative null", params->paramGetDerivative(NULL, 0.0, &d), kOfxStatErrBadHandle);
  /* The wanted answer is unsupported even though the handle is null, as it is for
     paramSetValueAtTime and paramCopy below. */
  expect("paramGetIntegral null", params->paramGetIntegral(NULL, 0.0, 1.0, &d), kOfxStatErrUnsupported);
  expect("paramSetValue null", params->paramSetValue(NULL, 1.0), kOfxStatErrBadHandle);
  expect("paramSetValueAtTime null", params->paramSetValueAtTime(NULL, 0.0, 1.0), kOfxStatErrUnsupported);
  /* With no keys to be found, counting and deleting them succeed, while asking for a particular
     key gives kOfxStatErrUnknown. The null out pointers must be tolerated too. */
  expect("paramGetNumKeys null", params->paramGetNumKeys(NULL, NULL), kOfxStatOK);
  expect("paramGetKeyTime null", params->paramGetKeyTime(NULL, 3, NULL), kOfxStatErrUnknown);
  expect("paramGetKeyIndex null", params->paramGetKeyIndex(NULL, 0.0, 0, NULL), kOfxStatErrUnknown);
  expect("paramDeleteKey null", params->paramDeleteKey(NULL, 0.0), kOfxStatOK);
  expect("paramDeleteAllKeys null", params->paramDeleteAllKeys(NULL), kOfxStatOK);
  expect("paramCopy null", params->paramCopy(NULL, NULL, 0.0, NULL), kOfxStatErrUnsupported);
  expect("paramEditBegin null", params->paramEditBegin(NULL, NULL), kOfxStatOK);
  expect("paramEditEnd null", params->paramEditEnd(NULL), kOfxStatOK);

  /* parametric parameter suite */
  params->paramDefine(param_set, kOfxParamTypeDouble, "amount", &param_props);
  /* A plain double, kept to show that the curve calls refuse a valid parameter of the wrong type. */
  params->paramGetHandle(param_set, "amount", &number, NULL);
  params->paramDefine(param_set, kOfxParamTypeParametric, "curve", &param_props);
  /* Two curves make 0 and 1 the valid curve indexes, so 2 is the first bad one below. */
  props->propSetInt(param_props, kOfxParamPropParametricDimension, 0, 2);
  params->paramGetHandle(param_set, "curve", &curve, NULL);
  expect("parametricParamGetValue null", curves->parametricParamGetValue(NULL, 0, 0, 0.5, &d), kOfxStatErrBadHandle);
  expect("parametricParamGetValue not parametric", curves->parametricParamGetValue(number, 0, 0, 0.5, &d),
         kOfxStatErrBadHandle);
  /* Both the curve index 9 and the out pointer are wrong; the bad handle answer must win over the
     bad index. */
  expect("parametricParamGetValue null out", curves->parametricParamGetValue(curve, 9, 0, 0.5, NULL),
         kOfxStatErrBadHandle);
  expect("parametricParamGetValue bad curve", curves->parametricParamGetValue(curve, 2, 0, 0.5, &d),
         kOfxStatErrBadIndex);
  expect("parametricParamGetNControlPoints negative", curves->parametricParamGetNControlPoints(curve, -1, 0, &i),
         kOfxStatErrBadIndex);
  /* Curve 1 exists but has been given no control points, so even point 0 is out of range. */
  expect("parametricParamGetNthControlPoint bad nth",
         curves->parametricParamGetNthControlPoint(curve, 1, 0, 0, &d, &d2), kOfxStatErrBadIndex);
  /* Here the curve index 0 is good and the point index 4 is the bad one. */
  expect("parametricParamSetNthControlPoint bad nth",
         curves->parametricParamSetNthControlPoint(curve, 0, 0, 4, 0.5, 0.5, 0), kOfxStatErrBadIndex);
  expect("parametricParamAddControlPoint null", curves->parametricParamAddControlPoint(NULL, 0, 0, 0.5, 0.5, 0),
         kOfxStatErrBadHandle);
  /* The last argument is the point index, so -1 tests the lower bound on a valid curve. */
  expect("parametricParamDeleteControlPoint bad nth", curves->parametricParamDeleteControlPoint(curve, 0, -1),
         kOfxStatErrBadIndex);
  expect("parametricParamDeleteAllControlPoints bad curve",
         curves->parametricParamDeleteAllControlPoints(curve, 5), kOfxStatErrBadIndex);

  /* memory and multithread suites */
  expect("memoryAlloc null out", memory->memoryAlloc(NULL, 8, NULL), kOfxStatErrBadHandle);
  expect("memoryAlloc", memory->memoryAlloc(NULL, 8, &block), kOfxStatOK);
  expect("memoryFree", memory->memoryFree(block), kOfxStatOK);
  expect("memoryFree null", memory->memoryFree(NULL), kOfxStatOK);
  /* A null function is refused before the count of 4 matters. */
  expect("multiThread null", threads->multiThread(NULL, 4, NULL), kOfxStatErrBadHandle);
  expect("multiThread zero", threads->multiThread(thread_body, 0, NULL), kOfxStatOK);
  expect("multiThreadNumCPUs null", threads->multiThreadNumCPUs(NULL), kOfxStatOK);
  expect("multiThreadIndex null", threads->multiThreadIndex(NULL), kOfxStatOK);
  /* Asking for the index outside any multiThread call is still OK; the value itself is not
     checked. */
  expect("multiThreadIndex", threads->multiThreadIndex(&u), kOfxStatOK);
  /* The host must describe plug-ins on a thread that multiThread did not start, or this answer
     would be 1. */
  expect("multiThreadIsSpawnedThread", threads->multiThreadIsSpawnedThread(), 0);
  expect("mutexCreate null", threads->mutexCreate(NULL, 0), kOfxStatErrBadHandle);
  /* Any status but OK will do for these three: the comparison gives 0 for each kind of failure.
     Destroying null, in contrast, must succeed. */
  expect("mutexLock null", threads->mutexLock(NULL) == kOfxStatOK, 0);
  expect("mutexUnLock null", threads->mutexUnLock(NULL) == kOfxStatOK, 0);
  expect("mutexTryLock null", threads->mutexTryLock(NULL) == kOfxStatOK, 0);
  expect("mutexDestroy null", threads->mutexDestroy(NULL), kOfxStatOK);
  threads->mutexCreate(&mutex, 0);
  expect("mutexLock", threads->mutexLock(mutex), kOfxStatOK);
  /* The mutex is recursive, so the holder can take it again. That makes two holds, which the two
     unlocks below release before the mutex is destroyed. */
  expect("mutexTryLock held by this thread", threads->mutexTryLock(mutex), kOfxStatOK);
  threads->mutexUnLock(mutex);
  threads->mutexUnLock(mutex);
  threads->mutexDestroy(mutex);

  /* message, progress, timeline and dialog suites */
  expect("clearPersistentMessage null", messages->clearPersistentMessage(NULL), kOfxStatOK);
  /* With no type and no format there is nothing to show, and the host must cope without reading
     either string. */
  expect("message null type and format", messages->message(NULL, NULL, NULL, NULL), kOfxStatOK);
  expect("progressStart v1 null", progress1->progressStart(NULL, NULL), kOfxStatOK);
  /* Version 2 adds a message id after the label, hence the third NULL. */
  expect("progressStart v2 null", progress2->progressStart(NULL, NULL, NULL), kOfxStatOK);
  expect("progressUpdate null", progress1->progressUpdate(NULL, 0.5), kOfxStatOK);
  expect("progressEnd null", progress1->progressEnd(NULL), kOfxStatOK);
  expect("getTime null out", timeline->getTime(NULL, NULL), kOfxStatErrBadHandle);
  expect("gotoTime 1", timeline->gotoTime(NULL, 1.0), kOfxStatFailed);
  /* One null out pointer is enough for a refusal, although the other is valid. */
  expect("getTimeBounds null out", timeline->getTimeBounds(NULL, NULL, &d), kOfxStatErrBadHandle);
  /* The one call here whose wanted answer is kOfxStatReplyDefault rather than OK or an error. */
  expect("notifyRedrawPending", dialog->NotifyRedrawPending(), kOfxStatReplyDefault);
  expect("requestDialog null", dialog->RequestDialog(NULL), kOfxStatOK);

  /* The mismatch text goes in as an argument for %s, not as the format, so a percent sign in it
     would print as it is. */
  if (mismatches[0] == 0)
    messages->message(effect, kOfxMessageLog, "probe", "suite probe: %d answers as expected", checks);
  else
    messages->message(effect, kOfxMessageError, "probe", "suite probe mismatches: %s", mismatches);
}

/* The host has to call this before main_entry, which fetches its suites through the stored
   pointer. */
static void set_host(OfxHost *h) { host = h; }

/* Describe fills in the effect's properties, describe-in-context defines the clips and runs the
   probe, and load and unload have nothing to do. Other actions get kOfxStatReplyDefault, which
   leaves the host to its default behaviour. */
static OfxStatus main_entry(const char *action, const void *handle, OfxPropertySetHandle in,
                            OfxPropertySetHandle out) {
  const OfxPropertySuiteV1 *props;
  const OfxImageEffectSuiteV1 *fx;
  OfxPropertySetHandle effect_props = NULL;
  (void)in;
  (void)out;
  /* Comes before the action is looked at, so even load fails without a host. */
  if (!host) return kOfxStatErrMissingHostFeature;
  props = host->fetchSuite(host->host, kOfxPropertySuite, 1);
  fx = host->fetchSuite(host->host, kOfxImageEffectSuite, 1);
  if (strcmp(action, kOfxActionDescribe) == 0) {
    fx->getPropertySet((OfxImageEffectHandle)handle, &effect_props);
    props->propSetString(effect_props, kOfxPropLabel, 0, "Suite Prober");
    props->propSetString(effect_props, kOfxImageEffectPluginPropGrouping, 0, "Korvi Tests");
    /* Indexes 0 and 1 build a list of two supported contexts. */
    props->propSetString(effect_props, kOfxImageEffectPropSupportedContexts, 0, kOfxImageEffectContextFilter);
    props->propSetString(effect_props, kOfxImageEffectPropSupportedContexts, 1, kOfxImageEffectContextGeneral);
    return kOfxStatOK;
  }
  if (strcmp(action, kOfxImageEffectActionDescribeInContext) == 0) {
    /* The null out pointer says that the clip's property set is not wanted. Both clips are defined
       before the probe starts. */
    fx->clipDefine((OfxImageEffectHandle)handle, kOfxImageEffectSimpleSourceClipName, NULL);
    fx->clipDefine((OfxImageEffectHandle)handle, kOfxImageEffectOutputClipName, NULL);
    /* Mismatches leave the status untouched: the action still answers OK and the result travels
       only in the message. */
    probe((OfxImageEffectHandle)handle);
    return kOfxStatOK;
  }
  if (strcmp(action, kOfxActionLoad) == 0 || strcmp(action, kOfxActionUnload) == 0) return kOfxStatOK;
  return kOfxStatReplyDefault;
}

/* Plug-in version 1.2 for image effect API version 1; setHost comes before the main entry in this
   struct. */
static OfxPlugin plugin = {kOfxImageEffectPluginApi, 1, "org.korvi.test.SuiteProber", 1, 2, set_host, main_entry};

OfxExport int OfxGetNumberOfPlugins(void) { return 1; }
/* Only index 0 exists. The struct is static, so the pointer stays valid for as long as the library
   is loaded. */
OfxExport OfxPlugin *OfxGetPlugin(int nth) { return nth == 0 ? &plugin : NULL; }
