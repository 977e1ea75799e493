#pragma once

// The bounds of one script run: the CPU time of the running thread and the
// growth of the process's resident memory, both counted from the start of
// the run across every entry into the engine. Internal to the script engine.
//
// JavaScriptCore's watchdog restarts its budget at every entry (each promise
// job is one), so it is armed short and only asks these bounds, which keep
// the totals. The jobs a script leaves behind run after it, for a bounded
// number of rounds within the same bounds (rounds asked between the jobs);
// a job still queued after them ends the run as well. A job shorter than
// the watchdog's period never reaches it: every handler a promise's `then`
// was given asks the bounds before it runs. Only the resumptions of async
// functions are not asked one by one, but once a round. A run whose text
// can reach no promise job settles in fewer rounds and is not watched after
// them, unless it takes a road to a job all the same (a function made from
// text, a builtin that makes a promise, a handler that runs): then it gets
// every round and the watch.
//
// Nor does a native call that makes one large block reach the watchdog: a
// guard in the run's global object asks for the block's size before the
// builtins that make one (typed arrays and their buffers, array fills and
// copies, repeats and pads) are let run.

#include <JavaScriptCore/JavaScript.h>

#include <atomic>
#include <string>

namespace svgscene {

class RunLimits {
 public:
  enum class Stop { none, time, memory, jobs, outside };

  // Arms the group's watchdog; seconds or megabytes of 0 or less are no
  // bound. The stop flag of the thread's RunStopScope, when there is one,
  // ends the run as well. One run at a time per thread.
  RunLimits(JSContextGroupRef group, double seconds, double megabytes);
  ~RunLimits();
  RunLimits(const RunLimits&) = delete;
  RunLimits& operator=(const RunLimits&) = delete;

  // Before the first context group is made: the engine's options.
  static void configure_engine();
  // The one context group every run's fresh global context is made in: the
  // virtual machine beneath them lives for the process.
  static JSContextGroupRef shared_group();

  // Before any script runs in `ctx`: takes its lock. A context made ahead
  // (`guarded`) holds its guard already.
  void prepare(JSGlobalContextRef ctx, bool guarded = false);
  // Whether any bound is set: only then does a run's global get the guard.
  bool armed() const { return seconds_ > 0 || megabytes_ > 0 || outside_stop_; }
  // The guard of a run's global object, put there before anything else
  // runs in it; it asks the bounds of whichever run is in progress on its
  // thread when asked (outside one it lets everything pass).
  static void install_guard(JSGlobalContextRef ctx);
  // Outside a run, for the next one: starts the watchdog's timer, which that
  // run's first entry then finds running and need not start (starting one
  // wakes the engine's timer thread).
  static void start_timer_ahead(JSGlobalContextRef ctx);
  // Holding the context's lock from `prepare` on: runs the jobs left behind,
  // for at most `rounds` rounds (1 to kJobRounds; every round once the run
  // reached a job), then lets go of the lock.
  // Nothing of the script runs after it.
  void settle(JSGlobalContextRef ctx, int rounds = kJobRounds);

  Stop stop() const { return stop_; }
  bool stopped() const { return stop_ != Stop::none; }
  // The sentence a stopped run ends with.
  std::string sentence() const;

  // The engine itself enters the run's context once the jobs have run, to
  // report a rejection no handler took: that entry is no job of the
  // script's, and the next question of the watchdog is let pass.
  static void engine_entry();

  // Rounds of left jobs a run allows.
  static constexpr int kJobRounds = 64;

 private:
  // True once a bound was passed; asked by the job rounds.
  bool passed();
  // What the watchdog asks: a passed bound, or any entry after the last
  // job round.
  bool watched();
  // (Re)arms the watchdog to ask after `seconds` of CPU time in one entry;
  // it asks once per arming.
  void arm(double seconds);
  static bool should_terminate(JSContextRef ctx, void* context);
  static JSValueRef job_round(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*);
  // Whether the run may grow by `bytes` more; false ends it.
  bool fits(double bytes);
  static JSValueRef fits_call(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*);
  static JSValueRef passed_call(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*);
  // Called by the guard when the run takes a road to a promise job its text
  // need not spell.
  static JSValueRef reached_call(JSContextRef ctx, JSObjectRef, JSObjectRef, size_t, const JSValueRef[], JSValueRef*);

  JSContextGroupRef group_;
  const std::atomic<bool>* outside_stop_;
  double seconds_;
  double megabytes_;
  double start_cpu_ = 0;
  double start_resident_ = 0;
  Stop stop_ = Stop::none;
  bool last_round_ = false;
  // Settled in fewer rounds, as a run whose text reaches no promise job.
  bool quiet_ = false;
  // A road to a promise job was taken (see the guard).
  bool jobs_reached_ = false;
  bool cleared_ = false;
  int rounds_ = 0;
  int engine_entries_ = 0;
  double memory_read_at_ = -1;
  // The run's CPU time when last read, and the wall clock then.
  double cpu_read_ = 0;
  double wall_read_ = 0;
  JSGlobalContextRef rounds_context_ = nullptr;
};

}  // namespace svgscene
