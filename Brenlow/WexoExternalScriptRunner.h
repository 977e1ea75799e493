#pragma once

// Script text from outside the application (MCP script tools, the raster
// tool that runs scripts) runs here: behind the external-control switch, in
// the front document's engine, with exactly one result text. Failures are
// texts that begin with "ERROR: ". Main thread only.

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace brenlow {

class Document;

// The front document: front-to-back window order, then the controller's
// documents in order; null when none is open.
Document* frontDocument();

class WexoExternalScriptRunner {
 public:
  // Returns at once; `completion` gets the one result text on the main
  // queue. A run stops at the engine's time limit, its changes undone, and
  // then reports the engine's sentence; a run that committed never reports
  // a time-out.
  static void run(const std::string& script, std::function<void(const std::string&)> completion);
  using Stop = std::shared_ptr<const std::atomic<bool>>;
  // While it lives, the runs asked for take `stop`: a run still waiting to
  // start does not start once it is true, and a running one ends, rolled
  // back. The bridge holds one around each request it hands on.
  class StopScope {
   public:
    explicit StopScope(Stop stop);
    ~StopScope();
    StopScope(const StopScope&) = delete;
    StopScope& operator=(const StopScope&) = delete;

   private:
    Stop outer_;
  };

  // The result text of a run that ended, by its outcome.
  static std::string resultText(bool ok, const std::string& value, const std::string& output, const std::string& error);
};

}  // namespace brenlow
