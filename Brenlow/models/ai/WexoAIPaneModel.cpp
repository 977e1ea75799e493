/*
 * Turns the pane's reads and edits into calls on WexoAIPrefs and the defaults, and keeps in memory
 * just the test state, cached model list and refresh flags of a provider's Row. An edit is stored
 * first and then announced through changed(), so an observer that reads back sees the new value.
 * Tests and refreshes mark the Row busy, announce that, and hand copied arguments to
 * inBackground(). Their result lands on the main queue, where the Row is updated and announced a
 * second time. Rows and observers are therefore touched on the main thread alone, without locks.
 */
#include "Brenlow/models/ai/WexoAIPaneModel.h"

#include <algorithm>
#include <utility>

#include "Brenlow/models/ai/WexoOpenAIClient.h"
#include "packages/utilities/foundation/extensions.h"
#include "platform/main_queue.h"
#include "platform/user_defaults.h"
#include "platform/thread_group.h"

namespace brenlow::ai {

namespace {

// stores() returns a temporary copy, but `defaults` in it is a plain pointer, so the reference
// stays good after the copy is gone. It is fetched on each call so that stores replaced through
// useStores() take effect.
platform::UserDefaults& paneDefaults() { return *WexoAIPrefs::stores().defaults; }

// Runs `work` on a thread of its own and `land` with its result on the main
// queue, unless the model is gone by then.
template <class Result>
void inBackground(std::shared_ptr<WexoAIPaneModel*> self, std::function<Result()> work,
                  std::function<void(WexoAIPaneModel&, Result)> land) {
  // The thread holds a weak pointer only, so a slow request does not keep the handle alive. The
  // work still runs to its end when the model is gone; just its result is dropped.
  std::weak_ptr<WexoAIPaneModel*> weak = self;
  platform::ThreadGroup::process().start([weak, work = std::move(work), land = std::move(land)] {
    Result result = work();
    platform::main_queue_post([weak, land, result = std::move(result)] {
      if (std::shared_ptr<WexoAIPaneModel*> alive = weak.lock())
        if (*alive) land(**alive, result);
    });
  });
}

}  // namespace

// The shared cell holds this object's address, which is why the model can be neither copied nor
// moved.
WexoAIPaneModel::WexoAIPaneModel() : self_(std::make_shared<WexoAIPaneModel*>(this)) {}

// Emptied before the members are destroyed, so a landing that still gets hold of the cell finds
// null and does nothing.
WexoAIPaneModel::~WexoAIPaneModel() { *self_ = nullptr; }

std::vector<WexoAIPrefs::Provider> WexoAIPaneModel::offeredProviders() {
  return {Provider::native, Provider::claude, Provider::openai, Provider::gemini};
}

WexoAIPrefs::Provider WexoAIPaneModel::provider() const {
  // Every provider is offered, so the pane shows the one requests use.
  return WexoAIPrefs::provider();
}

void WexoAIPaneModel::chooseProvider(Provider provider) {
  WexoAIPrefs::setProvider(provider);
  changed();
}

std::string WexoAIPaneModel::key(Provider provider) const { return WexoAIPrefs::key(provider).value_or(""); }

std::optional<std::string> WexoAIPaneModel::setKey(Provider provider, const std::string& text) {
  // Read before the write, because afterwards a first key can no longer be told from a replaced
  // one.
  const bool hadKey = WexoAIPrefs::key(provider).has_value();
  std::string message;
  const WexoAIPrefs::KeyWrite written = WexoAIPrefs::storeKey(provider, text, &message);
  if (!hadKey && !utilities::trimmed(text).empty()) WexoAIPrefs::setProvider(provider);
  Row& r = row(provider);
  // The earlier test result and refresh failure belonged to the old key.
  r.test = {};
  r.failed = false;
  changed();
  if (written == WexoAIPrefs::KeyWrite::notKept) return message;
  return std::nullopt;
}

const WexoAIPaneModel::TestState& WexoAIPaneModel::testState(Provider provider) const { return row(provider).test; }

// Native has no key, so key() gives "" and it can't be tested. A running test also answers false,
// which keeps runTest() from starting a second one.
bool WexoAIPaneModel::canTest(Provider provider) const {
  return !utilities::trimmed(key(provider)).empty() && row(provider).test.kind != TestState::Kind::testing;
}

void WexoAIPaneModel::runTest(Provider provider) {
  if (!canTest(provider)) return;
  row(provider).test = {TestState::Kind::testing, {}};
  changed();
  // Copied here so that the worker tests the key as it was at the click and never reads the model.
  const std::string k = key(provider);
  inBackground<std::optional<std::string>>(
      self_,
      [provider, k] {
        WexoAITask task;
        return WexoOpenAIClient::testKey(task, provider, k);
      },
      [provider](WexoAIPaneModel& model, std::optional<std::string> result) {
        // An empty result means the key passed; otherwise it holds the sentence to show.
        model.row(provider).test = result ? TestState{TestState::Kind::fail, *result} : TestState{TestState::Kind::ok, {}};
        model.changed();
      });
}

bool WexoAIPaneModel::showsModelRow(Provider provider) const { return !utilities::trimmed(key(provider)).empty(); }

std::vector<WexoAIPaneModel::ModelOption> WexoAIPaneModel::modelOptions(Provider provider) const {
  // Rows are mutable, so this const method can fill the cache on its first call; later calls reuse
  // it until refresh() replaces it.
  Row& r = row(provider);
  if (!r.modelsRead) {
    r.models = WexoAIPrefs::modelList(provider);
    r.modelsRead = true;
  }
  std::vector<ModelOption> out;
  out.push_back({"Automatic (" + WexoAIPrefs::resolvedModel(provider).value_or(WexoAIPrefs::builtInModel(provider)) + ")",
                 ""});
  // A stored choice absent from the list gets an entry of its own, so the picker can still show
  // it. With "a" chosen and a list of "b" and "c", the options are Automatic, "a", "b", "c".
  const std::string choice = modelChoice(provider);
  if (!choice.empty() && std::find(r.models.begin(), r.models.end(), choice) == r.models.end())
    out.push_back({choice, choice});
  for (const std::string& m : r.models) out.push_back({m, m});
  return out;
}

std::string WexoAIPaneModel::modelChoice(Provider provider) const {
  return paneDefaults().get_string("WexoAIModelChoice." + WexoAIPrefs::rawValue(provider), "");
}

void WexoAIPaneModel::setModelChoice(Provider provider, const std::string& tag) {
  WexoAIPrefs::setModelChoice(provider, tag);
  changed();
}

bool WexoAIPaneModel::loading(Provider provider) const { return row(provider).loading; }
bool WexoAIPaneModel::refreshFailed(Provider provider) const { return row(provider).failed; }

void WexoAIPaneModel::refresh(Provider provider, bool silent) {
  Row& r = row(provider);
  // One refresh per provider at a time: the flag is cleared only when the result lands.
  if (r.loading) return;
  r.loading = true;
  r.failed = false;
  changed();
  const std::string k = key(provider);
  inBackground<bool>(
      self_,
      [provider, k] {
        WexoAITask task;
        return WexoAIPrefs::refreshModelList(task, provider, k);
      },
      [provider, silent](WexoAIPaneModel& model, bool ok) {
        Row& row = model.row(provider);
        // Read again after a failure too: the cache then matches what is stored, and an older list
        // stays on offer.
        row.models = WexoAIPrefs::modelList(provider);
        row.modelsRead = true;
        row.failed = !ok && !silent;
        row.loading = false;
        model.changed();
      });
}

void WexoAIPaneModel::rowShown(Provider provider) {
  // This looks at the stored list, not the cached one. After a failed refresh nothing is stored,
  // so the next showing tries again.
  if (showsModelRow(provider) && WexoAIPrefs::modelList(provider).empty()) refresh(provider, true);
}

bool WexoAIPaneModel::useSystemPrompt() const { return WexoAIPrefs::aiUseSystemPrompt(); }

void WexoAIPaneModel::setUseSystemPrompt(bool on) {
  paneDefaults().set("WexoAIUseSystemPrompt", on);
  changed();
}

std::string WexoAIPaneModel::useSystemPromptNote() const {
  return useSystemPrompt() ? "The AI receives your Base prompt (or the built-in default) plus the app's output rules."
                           : "The AI receives EXACTLY the Base prompt below \u2014 no built-in default, no output "
                             "rules. An empty Base prompt sends no system prompt at all.";
}

std::string WexoAIPaneModel::basePrompt() const { return paneDefaults().get_string("WexoAIBasePrompt", ""); }

void WexoAIPaneModel::setBasePrompt(const std::string& text) {
  // Empty text removes the entry instead of storing ""; basePrompt() reads "" in both cases.
  if (text.empty())
    paneDefaults().remove("WexoAIBasePrompt");
  else
    paneDefaults().set("WexoAIBasePrompt", text);
  changed();
}

std::string WexoAIPaneModel::basePromptCount() const {
  return std::to_string(utilities::user_character_count(basePrompt())) + " chars";
}

bool WexoAIPaneModel::canLoadDefault() const {
  // Compared without surrounding white space, so a default that differs just by a trailing line
  // break doesn't count as changed.
  return utilities::trimmed(basePrompt()) != utilities::trimmed(aiBuiltInPrompt());
}

void WexoAIPaneModel::loadDefault() { setBasePrompt(aiBuiltInPrompt()); }
bool WexoAIPaneModel::canClear() const { return !basePrompt().empty(); }
void WexoAIPaneModel::clear() { setBasePrompt(""); }

std::uint64_t WexoAIPaneModel::addObserver(std::function<void()> observer) {
  return observers_.add(std::move(observer));
}

void WexoAIPaneModel::removeObserver(std::uint64_t id) { observers_.remove(id); }

// Creates an idle Row on first use. References into a std::map survive later insertions, so
// callers may hold one while other providers' rows are added.
WexoAIPaneModel::Row& WexoAIPaneModel::row(Provider provider) const { return rows_[provider]; }

// Carries no detail about what changed; observers read back what they show.
void WexoAIPaneModel::changed() { observers_.notify(); }

}  // namespace brenlow::ai
