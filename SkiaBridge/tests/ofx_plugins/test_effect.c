/* A small image-effect test plug-in whose behaviour is chosen when it is
   built: EFFECT_NAME names it; EFFECT_ASK asks a question while described,
   EFFECT_CRASH crashes there, EFFECT_REFUSE_LOAD refuses Load with a message,
   EFFECT_GENERATOR_ONLY declares no Filter or General context and
   EFFECT_NOTHING_EDITABLE defines only parameters a user cannot edit.
   EFFECT_RENDERS renders: out = gain × (1 − in) with "invert" on, gain × in
   with it off, alpha kept; EFFECT_SLOW renders row by row and stops when the
   host asks to abort, EFFECT_THREADS renders in 4 host threads that wait for
   each other, EFFECT_CHANGER copies "gain" into "echo" when gain changes and
   EFFECT_REFUSE_CREATE refuses CreateInstance. EFFECT_MAJOR sets the major
   version (2 otherwise), EFFECT_BYTES_ONLY supports only 8-bit images and
   EFFECT_GENERAL_SOURCE offers Filter and General but has a Source clip only
   in the General context. EFFECT_TWO_CLIPS offers Filter, then General, and
   in General needs a second input "B", which it mixes half and half with the
   Source; rendered in Filter it reaches for "B" anyway and crashes, as some
   shipping plug-ins do. EFFECT_OPTIONAL_INPUTS offers Filter, then General,
   and in General declares every input optional: "B", "A" and a mask; it
   renders only with both A and B given and the mask left unconnected, and
   made in Filter it asks for "B" and refuses CreateInstance without it.
   EFFECT_HELD_LOCK starts a thread of its own in Load that takes a lock
   of the plug-in's and lets it go only when a Render of that process asks
   for it, as a plug-in's worker threads hold its locks now and then.
   EFFECT_FAULT_PARAM crashes in Render while its
   "crash" parameter is on. EFFECT_CROP defines its output as the Source
   inset by its "inset" parameter (1 pixel unless set). EFFECT_EXIT_STATE
   allocates in Load what an exit handler of its own frees, as a C++
   plug-in's statics are, and aborts when Unload comes after that or while
   an instance lives; each Unload appends the identifier to the file that
   KORVI_TEST_OFX_UNLOADS names. EFFECT_MISCHIEF misbehaves in the action
   that KORVI_TEST_OFX_MISCHIEF names as "deed@action", and only there: "crash"
   faults, "junk" writes junk to every descriptor and then faults, "exit"
   ends its process with status 0, "killgroup" sends SIGTERM to its process
   group and "spin" loops for ever without asking whether to abort, first
   creating the file KORVI_TEST_OFX_SPINNING names. */
#define _POSIX_C_SOURCE 200112L
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "ofxImageEffect.h"
#include "ofxMessage.h"
#include "ofxParam.h"
#include "ofxProperty.h"
#ifdef EFFECT_THREADS
#include "ofxMultiThread.h"
#endif
#ifdef EFFECT_HELD_LOCK
#include <pthread.h>
#endif
#ifdef EFFECT_MISCHIEF
#include <unistd.h>
#endif

#ifndef EFFECT_NAME
#define EFFECT_NAME Effect
#endif
#define EFFECT_TEXT2(name) #name
#define EFFECT_TEXT(name) EFFECT_TEXT2(name)
#define EFFECT_ID "org.korvi.test." EFFECT_TEXT(EFFECT_NAME)

static OfxHost *host;
static const OfxPropertySuiteV1 *props;
static const OfxImageEffectSuiteV1 *fx;
static const OfxParameterSuiteV1 *params;
static const OfxMessageSuiteV2 *messages;
#ifdef EFFECT_THREADS
static const OfxMultiThreadSuiteV1 *threads;
#endif

static void set_host(OfxHost *h) { host = h; }

#ifdef EFFECT_HELD_LOCK
static pthread_mutex_t held = PTHREAD_MUTEX_INITIALIZER;
static volatile int lock_wanted;
static volatile int lock_taken;

static void *hold_lock(void *unused) {
  struct timespec pause = {0, 1000000};
  (void)unused;
  pthread_mutex_lock(&held);
  lock_taken = 1;
  while (!lock_wanted) nanosleep(&pause, NULL);
  pthread_mutex_unlock(&held);
  return NULL;
}

static int start_holder(void) {
  pthread_t thread;
  struct timespec pause = {0, 1000000};
  if (pthread_create(&thread, NULL, hold_lock, NULL) != 0) return 0;
  pthread_detach(thread);
  while (!lock_taken) nanosleep(&pause, NULL);
  return 1;
}
#endif

#ifdef EFFECT_EXIT_STATE
static char *exit_state;
static int live_instances;

static void release_exit_state(void) {
  free(exit_state);
  exit_state = NULL;
}

static void note_unload(void) {
  const char *path = getenv("KORVI_TEST_OFX_UNLOADS");
  FILE *file;
  if (!exit_state || live_instances != 0) abort();
  if (!path || !*path) return;
  file = fopen(path, "a");
  if (!file) return;
  fprintf(file, "%s\n", EFFECT_ID);
  fclose(file);
}
#endif

static void describe(OfxImageEffectHandle effect) {
  OfxPropertySetHandle effect_props = NULL;
  fx->getPropertySet(effect, &effect_props);
  props->propSetString(effect_props, kOfxPropLabel, 0, "Test Effect");
  props->propSetString(effect_props, kOfxImageEffectPluginPropGrouping, 0, "Korvi Tests");
#ifdef EFFECT_GENERATOR_ONLY
  props->propSetString(effect_props, kOfxImageEffectPropSupportedContexts, 0, kOfxImageEffectContextGenerator);
#else
  props->propSetString(effect_props, kOfxImageEffectPropSupportedContexts, 0, kOfxImageEffectContextGeneral);
#endif
#ifdef EFFECT_GENERAL_SOURCE
  props->propSetString(effect_props, kOfxImageEffectPropSupportedContexts, 1, kOfxImageEffectContextFilter);
#endif
#if defined(EFFECT_TWO_CLIPS) || defined(EFFECT_OPTIONAL_INPUTS)
  props->propSetString(effect_props, kOfxImageEffectPropSupportedContexts, 0, kOfxImageEffectContextFilter);
  props->propSetString(effect_props, kOfxImageEffectPropSupportedContexts, 1, kOfxImageEffectContextGeneral);
#endif
#ifdef EFFECT_BYTES_ONLY
  props->propSetString(effect_props, kOfxImageEffectPropSupportedPixelDepths, 0, "OfxBitDepthByte");
#endif
#ifdef EFFECT_ASK
  {
    int reply = messages->message(effect, kOfxMessageQuestion, "ask", "Use the %s look?", "warm");
    char label[64];
    sprintf(label, "Asker replied %d", reply);
    props->propSetString(effect_props, kOfxPropLabel, 0, label);
  }
#endif
#ifdef EFFECT_CRASH
  raise(SIGSEGV);
#endif
}

static void describe_in_context(OfxImageEffectHandle effect, OfxPropertySetHandle in) {
  OfxParamSetHandle set = NULL;
  OfxPropertySetHandle p = NULL;
  char *context = NULL;
  props->propGetString(in, kOfxImageEffectPropContext, 0, &context);
#ifdef EFFECT_GENERAL_SOURCE
  if (context && strcmp(context, kOfxImageEffectContextFilter) == 0)
    fx->clipDefine(effect, "A", NULL);
  else
#endif
#ifdef EFFECT_OPTIONAL_INPUTS
  if (context && strcmp(context, kOfxImageEffectContextGeneral) == 0) {
    const char *names[] = {"B", "A", "Mask"};
    int i;
    for (i = 0; i < 3; ++i) {
      OfxPropertySetHandle clip = NULL;
      fx->clipDefine(effect, names[i], &clip);
      props->propSetInt(clip, "OfxImageClipPropOptional", 0, 1);
      props->propSetInt(clip, "OfxImageClipPropIsMask", 0, i == 2);
    }
  } else
#endif
  fx->clipDefine(effect, kOfxImageEffectSimpleSourceClipName, NULL);
#ifdef EFFECT_TWO_CLIPS
  if (context && strcmp(context, kOfxImageEffectContextGeneral) == 0) {
    OfxPropertySetHandle b = NULL;
    fx->clipDefine(effect, "B", &b);
    props->propSetInt(b, "OfxImageClipPropOptional", 0, 0);
  }
#endif
  (void)context;
  fx->clipDefine(effect, kOfxImageEffectOutputClipName, NULL);
  fx->getParamSet(effect, &set);
  params->paramDefine(set, kOfxParamTypePushButton, "reset", &p);
  params->paramDefine(set, kOfxParamTypeBoolean, "hidden", &p);
  props->propSetInt(p, kOfxParamPropSecret, 0, 1);
#ifndef EFFECT_NOTHING_EDITABLE
  params->paramDefine(set, kOfxParamTypeGroup, "look", &p);
  props->propSetString(p, kOfxPropLabel, 0, "Look");
  params->paramDefine(set, kOfxParamTypeDouble, "amount", &p);
  props->propSetString(p, kOfxPropLabel, 0, "Amount");
  props->propSetString(p, kOfxParamPropParent, 0, "look");
  props->propSetDouble(p, kOfxParamPropDefault, 0, 0.25);
  props->propSetDouble(p, kOfxParamPropMin, 0, 0.0);
  props->propSetDouble(p, kOfxParamPropMax, 0, 1.0);
  params->paramDefine(set, kOfxParamTypeChoice, "mode", &p);
  props->propSetString(p, kOfxParamPropChoiceOption, 0, "Low");
  props->propSetString(p, kOfxParamPropChoiceOption, 1, "High");
  props->propSetInt(p, kOfxParamPropDefault, 0, 1);
#endif
#ifdef EFFECT_RENDERS
  params->paramDefine(set, kOfxParamTypeDouble, "gain", &p);
  props->propSetDouble(p, kOfxParamPropDefault, 0, 1.0);
  props->propSetDouble(p, kOfxParamPropMin, 0, 0.0);
  props->propSetDouble(p, kOfxParamPropMax, 0, 4.0);
  params->paramDefine(set, kOfxParamTypeBoolean, "invert", &p);
  props->propSetInt(p, kOfxParamPropDefault, 0, 1);
  params->paramDefine(set, kOfxParamTypeDouble, "echo", &p);
  props->propSetDouble(p, kOfxParamPropDefault, 0, 0.0);
#endif
#ifdef EFFECT_FAULT_PARAM
  params->paramDefine(set, kOfxParamTypeBoolean, "crash", &p);
  props->propSetInt(p, kOfxParamPropDefault, 0, 0);
#endif
#ifdef EFFECT_TINT
  params->paramDefine(set, kOfxParamTypeRGBA, "tint", &p);
  props->propSetString(p, kOfxPropLabel, 0, "Tint");
  props->propSetString(p, kOfxParamPropHint, 0, "The wash laid over the picture");
  props->propSetDouble(p, kOfxParamPropDefault, 0, 1.0);
  props->propSetDouble(p, kOfxParamPropDefault, 1, 1.0);
  props->propSetDouble(p, kOfxParamPropDefault, 2, 1.0);
  props->propSetDouble(p, kOfxParamPropDefault, 3, 0.25);
  params->paramDefine(set, kOfxParamTypeRGB, "shade", &p);
  props->propSetString(p, kOfxPropLabel, 0, "Shade");
  props->propSetDouble(p, kOfxParamPropDefault, 0, 1.0);
  props->propSetDouble(p, kOfxParamPropDefault, 1, 0.5);
  props->propSetDouble(p, kOfxParamPropDefault, 2, 0.0);
  params->paramDefine(set, kOfxParamTypeInteger2D, "centre", &p);
  props->propSetString(p, kOfxPropLabel, 0, "Center");
  props->propSetInt(p, kOfxParamPropDefault, 0, 3);
  props->propSetInt(p, kOfxParamPropDefault, 1, 4);
  props->propSetInt(p, kOfxParamPropMin, 0, 0);
  props->propSetInt(p, kOfxParamPropMax, 0, 10);
#endif
#ifdef EFFECT_CROP
  params->paramDefine(set, kOfxParamTypeInteger, "inset", &p);
  props->propSetInt(p, kOfxParamPropDefault, 0, 1);
#endif
}

#ifdef EFFECT_RENDERS
/* An image's pixels and where they lie: data is the pixel at (x1, y1). */
struct picture {
  const char *data;
  int row_bytes;
  int bounds[4];
};

struct job {
  struct picture src, second, dst;
  int x1, y1, x2, y2;
  double gain;
  int invert;
  OfxImageEffectHandle effect;
  int aborted;
  volatile int arrived;
};

static const float *pixel_at(const struct picture *p, int x, int y) {
  return (const float *)(p->data + (long)(y - p->bounds[1]) * p->row_bytes) + (long)(x - p->bounds[0]) * 4;
}

static void render_rows(struct job *j, int y_begin, int y_end) {
  int x, y, c;
  for (y = y_begin; y < y_end; ++y) {
#ifdef EFFECT_SLOW
    struct timespec pause = {0, 2000000};
    if (fx->abort(j->effect)) {
      j->aborted = 1;
      return;
    }
    nanosleep(&pause, NULL);
#endif
    for (x = j->x1; x < j->x2; ++x) {
      const float *in = pixel_at(&j->src, x, y);
      const float *other = j->second.data ? pixel_at(&j->second, x, y) : in;
      float *out = (float *)pixel_at(&j->dst, x, y);
      for (c = 0; c < 3; ++c) {
        float v = 0.5f * in[c] + 0.5f * other[c];
        out[c] = (float)(j->gain * (j->invert ? 1.0f - v : v));
      }
      out[3] = in[3];
    }
  }
}

#ifdef EFFECT_THREADS
static void thread_entry(unsigned int index, unsigned int count, void *custom) {
  struct job *j = custom;
  int rows = j->y2 - j->y1;
  time_t start = time(NULL);
  __sync_fetch_and_add(&j->arrived, 1);
  while (j->arrived < (int)count) {
    if (time(NULL) - start > 5) {
      j->aborted = 1;
      return;
    }
  }
  render_rows(j, j->y1 + rows * (int)index / (int)count, j->y1 + rows * ((int)index + 1) / (int)count);
}
#endif

static void read_picture(OfxPropertySetHandle image, struct picture *p) {
  props->propGetPointer(image, kOfxImagePropData, 0, (void **)&p->data);
  props->propGetInt(image, kOfxImagePropRowBytes, 0, &p->row_bytes);
  props->propGetIntN(image, kOfxImagePropBounds, 4, p->bounds);
}

static int int_param(OfxImageEffectHandle effect, const char *name, int fallback) {
  OfxParamSetHandle set = NULL;
  OfxParamHandle param;
  int value = fallback;
  fx->getParamSet(effect, &set);
  if (params->paramGetHandle(set, name, &param, NULL) == kOfxStatOK) params->paramGetValue(param, &value);
  return value;
}

static OfxStatus render(OfxImageEffectHandle effect, OfxPropertySetHandle in) {
  OfxImageClipHandle source, output;
  OfxPropertySetHandle src_img = NULL, second_img = NULL, dst_img = NULL;
  OfxParamSetHandle set = NULL;
  OfxParamHandle gain, invert;
  OfxTime time = 0;
  struct job j;
  memset(&j, 0, sizeof j);
  props->propGetDouble(in, kOfxPropTime, 0, &time);
  props->propGetIntN(in, "OfxImageEffectPropRenderWindow", 4, &j.x1);
#ifdef EFFECT_OPTIONAL_INPUTS
  {
    OfxImageClipHandle mask = NULL;
    OfxPropertySetHandle mask_props = NULL;
    int connected = 1;
    if (fx->clipGetHandle(effect, "Mask", &mask, &mask_props) != kOfxStatOK) return kOfxStatFailed;
    props->propGetInt(mask_props, kOfxImageClipPropConnected, 0, &connected);
    if (connected) return kOfxStatFailed;
  }
  fx->clipGetHandle(effect, "A", &source, NULL);
#else
  fx->clipGetHandle(effect, kOfxImageEffectSimpleSourceClipName, &source, NULL);
#endif
  fx->clipGetHandle(effect, kOfxImageEffectOutputClipName, &output, NULL);
  if (fx->clipGetImage(source, time, NULL, &src_img) != kOfxStatOK) return kOfxStatFailed;
  if (fx->clipGetImage(output, time, NULL, &dst_img) != kOfxStatOK) return kOfxStatFailed;
#if defined(EFFECT_TWO_CLIPS) || defined(EFFECT_OPTIONAL_INPUTS)
  {
    OfxImageClipHandle second = NULL;
    /* The second input is taken for granted, as the plug-ins this stands for do. */
    if (fx->clipGetHandle(effect, "B", &second, NULL) != kOfxStatOK) raise(SIGSEGV);
    if (fx->clipGetImage(second, time, NULL, &second_img) != kOfxStatOK) return kOfxStatFailed;
    read_picture(second_img, &j.second);
  }
#endif
#ifdef EFFECT_FAULT_PARAM
  if (int_param(effect, "crash", 0)) raise(SIGSEGV);
#endif
#ifdef EFFECT_HELD_LOCK
  lock_wanted = 1;
  pthread_mutex_lock(&held);
  pthread_mutex_unlock(&held);
#endif
  read_picture(src_img, &j.src);
  read_picture(dst_img, &j.dst);
  fx->getParamSet(effect, &set);
  params->paramGetHandle(set, "gain", &gain, NULL);
  params->paramGetHandle(set, "invert", &invert, NULL);
  params->paramGetValue(gain, &j.gain);
  params->paramGetValue(invert, &j.invert);
  j.effect = effect;
#ifdef EFFECT_THREADS
  threads->multiThread(thread_entry, 4, &j);
#else
  render_rows(&j, j.y1, j.y2);
#endif
  fx->clipReleaseImage(src_img);
  if (second_img) fx->clipReleaseImage(second_img);
  fx->clipReleaseImage(dst_img);
  (void)int_param;
  return j.aborted ? kOfxStatFailed : kOfxStatOK;
}

#ifdef EFFECT_CROP
static OfxStatus region_of_definition(OfxImageEffectHandle effect, OfxPropertySetHandle in, OfxPropertySetHandle out) {
  OfxImageClipHandle source;
  OfxRectD rod;
  OfxTime time = 0;
  int inset = int_param(effect, "inset", 1);
  props->propGetDouble(in, kOfxPropTime, 0, &time);
  fx->clipGetHandle(effect, kOfxImageEffectSimpleSourceClipName, &source, NULL);
  if (fx->clipGetRegionOfDefinition(source, time, &rod) != kOfxStatOK) return kOfxStatFailed;
  rod.x1 += inset;
  rod.y1 += inset;
  rod.x2 -= inset;
  rod.y2 -= inset;
  props->propSetDoubleN(out, "OfxImageEffectPropRegionOfDefinition", 4, &rod.x1);
  return kOfxStatOK;
}
#endif

#ifdef EFFECT_CHANGER
static void instance_changed(OfxImageEffectHandle effect, OfxPropertySetHandle in) {
  char *name = NULL;
  OfxParamSetHandle set = NULL;
  OfxParamHandle gain, echo;
  double value = 0;
  props->propGetString(in, kOfxPropName, 0, &name);
  if (!name || strcmp(name, "gain") != 0) return;
  fx->getParamSet(effect, &set);
  params->paramGetHandle(set, "gain", &gain, NULL);
  params->paramGetHandle(set, "echo", &echo, NULL);
  params->paramGetValue(gain, &value);
  params->paramSetValue(echo, value);
}
#endif
#endif

#ifdef EFFECT_MISCHIEF
static void mischief(const char *action) {
  const char *asked = getenv("KORVI_TEST_OFX_MISCHIEF");
  const char *at = asked ? strchr(asked, '@') : NULL;
  size_t deed;
  if (!at || strcmp(at + 1, action) != 0) return;
  deed = (size_t)(at - asked);
  if (deed == 4 && strncmp(asked, "junk", deed) == 0) {
    static const char junk[] = "\x01\xfe junk \xff\x00 from a plug-in\n";
    int fd;
    for (fd = 0; fd < 1024; ++fd)
      if (write(fd, junk, sizeof junk) < 0) continue;
  }
  if ((deed == 5 && strncmp(asked, "crash", deed) == 0) || (deed == 4 && strncmp(asked, "junk", deed) == 0))
    raise(SIGSEGV);
  if (deed == 4 && strncmp(asked, "exit", deed) == 0) _exit(0);
  if (deed == 9 && strncmp(asked, "killgroup", deed) == 0) kill(0, SIGTERM);
  if (deed == 4 && strncmp(asked, "spin", deed) == 0) {
    const char *mark = getenv("KORVI_TEST_OFX_SPINNING");
    volatile unsigned long turns = 0;
    FILE *file = mark ? fopen(mark, "w") : NULL;
    if (file) fclose(file);
    for (;;) ++turns;
  }
}
#endif

static OfxStatus main_entry(const char *action, const void *handle, OfxPropertySetHandle in,
                            OfxPropertySetHandle out) {
  (void)in;
  (void)out;
#ifdef EFFECT_MISCHIEF
  mischief(action);
#endif
  if (strcmp(action, kOfxActionLoad) == 0) {
    if (!host) return kOfxStatErrMissingHostFeature;
    props = host->fetchSuite(host->host, kOfxPropertySuite, 1);
    fx = host->fetchSuite(host->host, kOfxImageEffectSuite, 1);
    params = host->fetchSuite(host->host, kOfxParameterSuite, 1);
    messages = host->fetchSuite(host->host, kOfxMessageSuite, 2);
    if (!props || !fx || !params || !messages) return kOfxStatErrMissingHostFeature;
#ifdef EFFECT_THREADS
    threads = host->fetchSuite(host->host, kOfxMultiThreadSuite, 1);
    if (!threads) return kOfxStatErrMissingHostFeature;
#endif
#ifdef EFFECT_HELD_LOCK
    if (!lock_taken && !start_holder()) return kOfxStatErrMemory;
#endif
#ifdef EFFECT_EXIT_STATE
    if (!exit_state) {
      exit_state = malloc(64);
      if (!exit_state || atexit(release_exit_state) != 0) return kOfxStatErrMemory;
    }
#endif
#ifdef EFFECT_REFUSE_LOAD
    messages->message(NULL, kOfxMessageError, "licence", "no licence found for %s", EFFECT_ID);
    return kOfxStatFailed;
#else
    return kOfxStatOK;
#endif
  }
  if (strcmp(action, kOfxActionDescribe) == 0) {
    describe((OfxImageEffectHandle)handle);
    return kOfxStatOK;
  }
  if (strcmp(action, kOfxImageEffectActionDescribeInContext) == 0) {
    describe_in_context((OfxImageEffectHandle)handle, in);
    return kOfxStatOK;
  }
  if (strcmp(action, kOfxActionUnload) == 0) {
#ifdef EFFECT_EXIT_STATE
    note_unload();
#endif
    return kOfxStatOK;
  }
#ifdef EFFECT_EXIT_STATE
  if (strcmp(action, kOfxActionCreateInstance) == 0) ++live_instances;
  if (strcmp(action, kOfxActionDestroyInstance) == 0) --live_instances;
#endif
#ifdef EFFECT_REFUSE_CREATE
  if (strcmp(action, kOfxActionCreateInstance) == 0) return kOfxStatFailed;
#endif
#ifdef EFFECT_OPTIONAL_INPUTS
  if (strcmp(action, kOfxActionCreateInstance) == 0) {
    OfxImageClipHandle second = NULL;
    if (fx->clipGetHandle((OfxImageEffectHandle)handle, "B", &second, NULL) != kOfxStatOK) return kOfxStatFailed;
  }
#endif
#ifdef EFFECT_RENDERS
  if (strcmp(action, kOfxImageEffectActionRender) == 0) return render((OfxImageEffectHandle)handle, in);
#ifdef EFFECT_CROP
  if (strcmp(action, kOfxImageEffectActionGetRegionOfDefinition) == 0)
    return region_of_definition((OfxImageEffectHandle)handle, in, out);
#endif
#ifdef EFFECT_CHANGER
  if (strcmp(action, kOfxActionInstanceChanged) == 0) {
    instance_changed((OfxImageEffectHandle)handle, in);
    return kOfxStatOK;
  }
#endif
#endif
  return kOfxStatReplyDefault;
}

#ifndef EFFECT_MAJOR
#define EFFECT_MAJOR 2
#endif

static OfxPlugin plugin = {kOfxImageEffectPluginApi, 1, EFFECT_ID, EFFECT_MAJOR, 5, set_host, main_entry};

OfxExport int OfxGetNumberOfPlugins(void) { return 1; }
OfxExport OfxPlugin *OfxGetPlugin(int nth) { return nth == 0 ? &plugin : NULL; }
