/* A small image-effect test plug-in whose behaviour is chosen when it is
   built: EFFECT_NAME names it; EFFECT_ASK asks a question while described,
   EFFECT_CRASH crashes there, EFFECT_REFUSE_LOAD refuses Load with a message,
   EFFECT_GENERATOR_ONLY declares no Filter or General context and
   EFFECT_NOTHING_EDITABLE defines only parameters a user cannot edit. */
#include <signal.h>
#include <stdio.h>
#include <string.h>

#include "ofxImageEffect.h"
#include "ofxMessage.h"
#include "ofxParam.h"
#include "ofxProperty.h"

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

static void set_host(OfxHost *h) { host = h; }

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

static void describe_in_context(OfxImageEffectHandle effect) {
  OfxParamSetHandle set = NULL;
  OfxPropertySetHandle p = NULL;
  fx->clipDefine(effect, kOfxImageEffectSimpleSourceClipName, NULL);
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
}

static OfxStatus main_entry(const char *action, const void *handle, OfxPropertySetHandle in,
                            OfxPropertySetHandle out) {
  (void)in;
  (void)out;
  if (strcmp(action, kOfxActionLoad) == 0) {
    if (!host) return kOfxStatErrMissingHostFeature;
    props = host->fetchSuite(host->host, kOfxPropertySuite, 1);
    fx = host->fetchSuite(host->host, kOfxImageEffectSuite, 1);
    params = host->fetchSuite(host->host, kOfxParameterSuite, 1);
    messages = host->fetchSuite(host->host, kOfxMessageSuite, 2);
    if (!props || !fx || !params || !messages) return kOfxStatErrMissingHostFeature;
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
    describe_in_context((OfxImageEffectHandle)handle);
    return kOfxStatOK;
  }
  if (strcmp(action, kOfxActionUnload) == 0) return kOfxStatOK;
  return kOfxStatReplyDefault;
}

static OfxPlugin plugin = {kOfxImageEffectPluginApi, 1, EFFECT_ID, 2, 5, set_host, main_entry};

OfxExport int OfxGetNumberOfPlugins(void) { return 1; }
OfxExport OfxPlugin *OfxGetPlugin(int nth) { return nth == 0 ? &plugin : NULL; }
