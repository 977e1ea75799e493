#pragma once

// The object models a script run needs. Loading them is most of what a
// short run costs: a run whose text names none of the globals they make,
// and reaches no global by a computed name, runs without them (each run
// still gets a fresh global object of its own). The models' globals are
// found by the first run that loads them of each kind, from the globals it
// has before and after; while they are unknown, and when loading them
// changes the engine's own objects, every run loads them. Internal to the
// script engine; any thread.

#include <JavaScriptCore/JavaScript.h>

#include <string>
#include <string_view>
#include <vector>

namespace svgscene {

// The kind of a run's models: their files, each with its size and time of
// writing. Empty (unknown) when one is missing or was written within the
// clock's granularity, when its text may change again unseen.
std::string models_key(const std::vector<std::string>& files);
// Whether `source` may use the models of kind `key` (always while the kind
// is empty or its globals are unknown):
// it names one of their globals, a word through which a global is reached
// by a computed name, or holds a Unicode escape (which may spell either),
// anywhere in its text, strings and comments included.
bool needs_models(std::string_view source, const std::string& key);
// Whether the globals of kind `key` are known.
bool models_known(const std::string& key);
// Whether `source`, run without the models, may leave promise jobs: it
// names a promise, a builtin that makes one or queues a job, a word through
// which a global is reached by a computed name, or holds a Unicode escape,
// anywhere in its text. A text that may not gets a single job round and no
// watch after it, unless the run takes a road to a job all the same (see
// run_limits.h).
bool may_make_jobs(std::string_view source);

// The probe of one run's global: begun after the shim and before the
// models load, settled once they loaded without an error.
class ModelProbe {
 public:
  ModelProbe() = default;
  ~ModelProbe();
  ModelProbe(const ModelProbe&) = delete;
  ModelProbe& operator=(const ModelProbe&) = delete;

  void begin(JSGlobalContextRef ctx);
  // Records the models' globals under `key`; nothing when it was not begun.
  void settle(const std::string& key);
  // Lets go of the probe, before its context is released.
  void abandon();

 private:
  JSGlobalContextRef ctx_ = nullptr;
  JSObjectRef after_ = nullptr;
};

}  // namespace svgscene
