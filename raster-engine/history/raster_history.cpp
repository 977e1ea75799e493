#include "raster-engine/history/raster_history.h"

#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <functional>
#include <optional>
#include <unordered_map>

#include "platform/set_error.h"
#include "platform/worker_pool.h"
#include "raster-engine/document/bit_depth.h"

namespace photodoc {

namespace {

const std::string& empty_text() {
  static const std::string empty;
  return empty;
}

// Warnings of a spill written off the calling thread wait here and reach
// the sink from the thread that owns the history.
thread_local std::vector<std::string>* held_warnings = nullptr;

}  // namespace

// --- steps ---------------------------------------------------------------

History::Step::~Step() {
  while (!records.empty()) records.pop_back();
}

void History::Step::add(std::unique_ptr<RasterChange> record) {
  if (record) records.push_back(std::move(record));
}

void History::Step::add_dirty(std::uint64_t layer_id, const IRect& rect) { dirty.emplace_back(layer_id, rect); }

std::uint64_t History::Step::byte_size() const {
  std::uint64_t bytes = sizeof(Step) + label.size();
  for (const auto& record : records) bytes += record->payload_bytes();
  return bytes;
}

bool History::Step::changes_pixels() const {
  if (records.empty()) return true;
  for (const auto& record : records)
    if (record->changes_pixels()) return true;
  return false;
}

bool History::Step::properties_only() const {
  if (records.empty() || !dirty.empty()) return false;
  for (const auto& record : records)
    if (!record->properties_only()) return false;
  return true;
}

bool History::Step::pure_translation() const {
  if (records.empty()) return false;
  for (const auto& record : records)
    if (!record->pure_translation()) return false;
  return true;
}

void History::Step::touched_layers(std::vector<std::uint64_t>& out) const {
  for (const auto& record : records) record->touched_layers(out);
}

void History::Step::collect_dirty(DirtyList& out) const {
  for (const auto& record : records) record->dirty_rects(out);
  out.insert(out.end(), dirty.begin(), dirty.end());
}

void History::Step::apply(DivuzDocument& document) {
  for (auto& record : records) record->apply(document);
  ensure_deep_consistent(document);
}

void History::Step::unapply(DivuzDocument& document) {
  for (auto it = records.rbegin(); it != records.rend(); ++it) (*it)->unapply(document);
  ensure_deep_consistent(document);
}

// --- opening and closing steps ---------------------------------------------

History::~History() {
  for (auto& step : steps)
    if (!step->spill_path.empty()) ::unlink(step->spill_path.c_str());
}

History::Step* History::begin(std::string label, std::string* err) {
  assert(open == nullptr && "History::begin: a step is already open (nested begin)");
  if (open) {
    platform::set_error(err, "a History step is already open");
    return nullptr;
  }
  open = std::make_unique<Step>();
  open->label = std::move(label);
  return open.get();
}

bool History::end_step() {
  if (!open) return false;
  std::unique_ptr<Step> step = std::move(open);
  if (step->records.empty()) return false;
  if (position < steps.size()) {
    if (saved_position > static_cast<std::int64_t>(position)) saved_position = -1;
    erase_steps(position, steps.size());
  }
  DirtyList dirty;
  step->collect_dirty(dirty);
  Step* stored = step.get();
  steps.push_back(std::move(step));
  position = steps.size();
  trim_to_max_bytes();
  apply_spill_policy();  // never drops the newest step: it is hot
  publish(*stored, HistoryEvent::Commit, dirty);
  return true;
}

void History::drop_open_step() { open.reset(); }

void History::abort_step(DivuzDocument& document) {
  if (!open) return;
  DirtyList dirty;
  open->collect_dirty(dirty);
  open->unapply(document);
  publish(*open, HistoryEvent::Rollback, dirty);
  open.reset();
}

// --- moving through the history --------------------------------------------

bool History::undo(DivuzDocument& document) {
  if (open || position == 0) return false;
  if (!load_step(position - 1)) return false;
  --position;
  Step* step = steps[position].get();
  DirtyList dirty;
  step->collect_dirty(dirty);
  step->unapply(document);
  step->collect_dirty(dirty);
  apply_spill_policy();  // the step at the position is hot and stays
  publish(*step, HistoryEvent::Undo, dirty);
  return true;
}

bool History::redo(DivuzDocument& document) {
  if (open || position >= steps.size()) return false;
  if (!load_step(position)) return false;
  Step* step = steps[position].get();
  ++position;
  DirtyList dirty;
  step->collect_dirty(dirty);
  step->apply(document);
  step->collect_dirty(dirty);
  apply_spill_policy();
  publish(*step, HistoryEvent::Redo, dirty);
  return true;
}

bool History::jump_to(DivuzDocument& document, std::uint64_t target) {
  if (open || target > steps.size()) return false;
  if (target == position) return true;
  DirtyList dirty;
  std::vector<std::uint64_t> touched;
  bool moved = false;
  bool reached = true;
  // A step the jump has crossed goes back to its file at once while the
  // history is over its resident budget, so a jump across every spilled
  // step never holds them all in memory; the steps around the target stay
  // for the policy afterwards. A crossed step's file is kept while it is
  // resident and written again in place when the step goes back.
  std::unordered_map<const Step*, std::string> kept;
  // Three steps are in flight: the one crossed, the next one read on a
  // thread of its own, and the one crossed before written back on another.
  // The blocks the written step lets go of take the reads after it.
  struct Aside {
    platform::PoolTask task;
    bool result = false;  // read: the step is resident; write: its data was lost
    std::vector<std::string> warnings;
    Step* step = nullptr;
    std::string file;         // the read step's kept file
    std::uint64_t cost = 0;   // the read step's cost once resident
  };
  std::unique_ptr<Aside> ahead, behind;
  // The pool holds one written step's blocks until the next read takes them;
  // a record's block is a little larger than its samples, each tile's run
  // starting aligned.
  std::uint64_t largest = 0;
  for (std::uint64_t i = std::min(position, target); i < std::max(position, target); ++i)
    largest = std::max(largest, steps[i]->spilled_bytes);
  spill_pool_.set_capacity(largest + largest / 4);

  // On a pool thread, not a thread of its own per step: a jump over a
  // hundred steps would start two hundred. When no pool thread is free, the
  // wait runs the work itself.
  auto run_aside = [](Aside& aside, std::function<bool(Aside&)> work) {
    aside.task = platform::PoolTask([&aside, work = std::move(work)] {
      struct Hold {
        std::vector<std::string>* outer = held_warnings;
        explicit Hold(std::vector<std::string>* into) { held_warnings = into; }
        ~Hold() { held_warnings = outer; }
      } hold(&aside.warnings);
      aside.result = work(aside);
    });
  };
  // Waits for the work and passes its warnings on from this thread.
  auto finish = [this](Aside& aside) {
    aside.task.wait();
    const bool result = aside.result;
    for (const std::string& message : aside.warnings) warn(message);
    return result;
  };
  auto index_of = [this](const Step* wanted) -> std::optional<std::uint64_t> {
    for (std::uint64_t i = 0; i < steps.size(); ++i)
      if (steps[i].get() == wanted) return i;
    return std::nullopt;
  };
  auto await_behind = [&] {
    if (!behind) return;
    const bool lost = finish(*behind);
    const Step* step = behind->step;
    behind.reset();
    const std::optional<std::uint64_t> index = lost ? index_of(step) : std::nullopt;
    if (!index) return;
    // Its data went to a file that is gone: it can never be crossed again.
    const bool undo_side = *index < position;
    drop_unreachable(*index);
    if (undo_side) target -= *index + 1;
  };
  // Reads `step` back, or takes the read ahead of it; false, with it and
  // what lies beyond it dropped, when it could not be read.
  auto load = [&](Step* step) {
    bool ok = false;
    std::string file;
    if (ahead && ahead->step == step) {
      ok = finish(*ahead);
      file = std::move(ahead->file);
      ahead.reset();
    } else {
      ok = unspill_step(*step, &file);
    }
    if (ok && !file.empty()) kept[step] = std::move(file);
    if (ok) return true;
    // A failed read drops steps, so the write ends first.
    await_behind();
    if (const std::optional<std::uint64_t> index = index_of(step)) drop_unreachable(*index);
    return false;
  };
  auto read_ahead = [&](Step* step) {
    if (step->spill_path.empty()) return;
    ahead = std::make_unique<Aside>();
    ahead->step = step;
    ahead->cost = step->byte_size() + step->spilled_bytes;
    run_aside(*ahead, [this](Aside& aside) { return unspill_step(*aside.step, &aside.file); });
  };
  auto write_behind = [&](Step* step) {
    const std::optional<std::uint64_t> index = index_of(step);
    if (!index || spill_dir.empty() || resident_budget == 0 || (*index + 2 >= target && *index <= target + 1)) return;
    if (!step->spill_path.empty() || step->byte_size() < spill_limit) return;
    // The step read ahead counts as read: its records are not to be looked at meanwhile.
    std::uint64_t cost = 0;
    for (const auto& other : steps)
      cost += ahead && other.get() == ahead->step ? ahead->cost : other->byte_size();
    if (cost <= resident_budget) return;
    behind = std::make_unique<Aside>();
    behind->step = step;
    if (const auto file = kept.find(step); file != kept.end()) {
      behind->file = std::move(file->second);
      kept.erase(file);
    }
    run_aside(*behind, [this](Aside& aside) {
      bool lost = false;
      spill_step(*aside.step, &lost, aside.file);
      return lost;
    });
  };

  while (reached && position != target) {
    const bool undoing = position > target;
    const std::uint64_t index = undoing ? position - 1 : position;
    Step* step = steps[index].get();
    if (!load(step)) {
      reached = false;
      break;
    }
    step->collect_dirty(dirty);
    if (undoing)
      step->unapply(document);
    else
      step->apply(document);
    step->collect_dirty(dirty);
    step->touched_layers(touched);
    moved = true;
    position = undoing ? index : index + 1;
    await_behind();
    // Read once the write before has let go of its blocks: they wait in the
    // pool for this read alone, however the threads are scheduled.
    if (position != target) read_ahead(steps[position > target ? position - 1 : position].get());
    write_behind(step);
  }
  if (ahead) {
    // Read ahead of a step the jump did not reach.
    Step* step = ahead->step;
    const bool ok = finish(*ahead);
    if (ok && !ahead->file.empty()) kept[step] = std::move(ahead->file);
    ahead.reset();
    if (!ok) {
      await_behind();
      if (const std::optional<std::uint64_t> index = index_of(step)) drop_unreachable(*index);
    }
  }
  await_behind();
  // The steps that stay resident, and those a failed load dropped, need
  // their files no more.
  for (const auto& [step, file] : kept) ::unlink(file.c_str());
  spill_pool_.set_capacity(0);
  apply_spill_policy();
  if (moved) {
    summary = Summary{true, false, std::move(touched), false};
    notify(HistoryEvent::Jump, dirty);
  }
  return reached;
}

// --- runs of commands --------------------------------------------------------

History::RunMark History::mark_run() const {
  RunMark mark;
  mark.position = position;
  mark.steps.reserve(steps.size());
  for (const auto& step : steps) mark.steps.push_back(step.get());
  return mark;
}

std::uint64_t History::steps_kept_since(const RunMark& mark, std::uint64_t* mark_position) const {
  // The oldest steps may have been dropped meanwhile; the rest of the
  // mark's follow in order until the first step stored since.
  auto at = steps.empty() ? mark.steps.end() : std::find(mark.steps.begin(), mark.steps.end(), steps[0].get());
  const auto dropped = static_cast<std::uint64_t>(at - mark.steps.begin());
  *mark_position = mark.position > dropped ? mark.position - dropped : 0;
  std::uint64_t kept = 0;
  while (kept < steps.size() && at != mark.steps.end() && *at == steps[kept].get()) {
    ++kept;
    ++at;
  }
  return kept;
}

bool History::close_run(DivuzDocument& document, const RunMark& mark, bool keep, const std::string& label) {
  if (open) return false;
  std::uint64_t was = 0;
  const std::uint64_t first = steps_kept_since(mark, &was);
  if (!keep) {
    if (position > first && !jump_to(document, first)) return false;
    const bool stored = first < steps.size();
    if (saved_position > static_cast<std::int64_t>(first)) saved_position = -1;
    erase_steps(first, steps.size());
    // A run that only moved through the steps goes back to where it was.
    if (was <= steps.size() && was != position && !jump_to(document, was)) return false;
    if (stored) publish_list();
    return true;
  }
  if (first >= steps.size()) return true;
  // Steps of its own the run undid are no state the document can be in.
  if (saved_position > static_cast<std::int64_t>(std::max(first, position))) saved_position = -1;
  erase_steps(std::max(first, position), steps.size());
  if (position <= first) {
    publish_list();
    return true;
  }
  for (std::uint64_t i = first; i < position; ++i) {
    if (!load_step(i)) return false;
  }
  auto merged = std::make_unique<Step>();
  merged->label = label;
  for (std::uint64_t i = first; i < position; ++i) {
    Step& step = *steps[i];
    for (auto& record : step.records) merged->records.push_back(std::move(record));
    step.records.clear();
    merged->dirty.insert(merged->dirty.end(), step.dirty.begin(), step.dirty.end());
  }
  const std::uint64_t last = position;
  if (saved_position == static_cast<std::int64_t>(last)) {
    saved_position = static_cast<std::int64_t>(first + 1);
  } else if (saved_position > static_cast<std::int64_t>(first)) {
    saved_position = -1;
  }
  erase_steps(first, last);
  steps.insert(steps.begin() + static_cast<std::ptrdiff_t>(first), std::move(merged));
  position = first + 1;
  trim_to_max_bytes();
  apply_spill_policy();
  publish_list();
  return true;
}

bool History::load_step(std::uint64_t index) {
  if (index >= steps.size()) return false;
  if (unspill_step(*steps[index])) return true;
  drop_unreachable(index);
  return false;
}

void History::clear() {
  open.reset();
  erase_steps(0, steps.size());
  position = 0;
  saved_position = 0;
  summary = Summary{};
  notify(HistoryEvent::Clear, {});
}

// --- queries ---------------------------------------------------------------

const std::string& History::undo_label() const { return position > 0 ? steps[position - 1]->label : empty_text(); }

const std::string& History::redo_label() const {
  return position < steps.size() ? steps[position]->label : empty_text();
}

std::vector<std::string> History::labels() const {
  std::vector<std::string> out;
  out.reserve(steps.size());
  for (const auto& step : steps) out.push_back(step->label);
  return out;
}

std::uint64_t History::total_bytes() const { return resident_cost(); }

std::uint64_t History::spilled_bytes() const {
  std::uint64_t bytes = 0;
  for (const auto& step : steps) bytes += step->spilled_bytes;
  return bytes;
}

std::uint64_t History::footprint_bytes() const { return total_bytes() + spilled_bytes(); }

std::uint64_t History::spilled_step_count() const {
  std::uint64_t n = 0;
  for (const auto& step : steps) n += step->spill_path.empty() ? 0 : 1;
  return n;
}

bool History::is_hot(std::uint64_t index) const { return index + 2 >= position && index <= position + 1; }

std::uint64_t History::resident_cost() const {
  std::uint64_t bytes = 0;
  for (const auto& step : steps) bytes += step->byte_size();
  return bytes;
}

// --- settings and notices --------------------------------------------------

void History::set_max_bytes(std::uint64_t bytes) {
  max_bytes = bytes;
  trim_to_max_bytes();
}

void History::set_spill_directory(const std::string& path) {
  if (path == spill_dir) return;
  for (std::uint64_t i = 0; i < steps.size();) {
    if (!steps[i]->spill_path.empty() && !load_step(i)) {
      i = 0;  // the history shrank; scan again from the first step
      continue;
    }
    ++i;
  }
  spill_dir = path;
  apply_spill_policy();
}

void History::set_spill_limit(std::uint64_t bytes) {
  spill_limit = bytes;
  apply_spill_policy();
}

void History::set_resident_budget(std::uint64_t bytes) {
  resident_budget = bytes;
  apply_spill_policy();
}

void History::notify(HistoryEvent event, const DirtyList& dirty) {
  if (observer) observer(event, dirty);
}

void History::warn(const std::string& message) {
  if (held_warnings != nullptr) {
    held_warnings->push_back(message);
    return;
  }
  if (warning_sink) warning_sink(message);
}

// --- internals -------------------------------------------------------------

void History::publish(const Step& step, HistoryEvent event, const DirtyList& dirty) {
  summary.changes_pixels = step.changes_pixels();
  summary.properties_only = step.properties_only();
  summary.pure_translation = step.pure_translation();
  summary.touched_layers.clear();
  step.touched_layers(summary.touched_layers);
  notify(event, dirty);
}

void History::publish_list() {
  summary = Summary{false, true, {}, false};
  notify(HistoryEvent::Jump, {});
}

void History::erase_steps(std::uint64_t first, std::uint64_t last) {
  last = std::min<std::uint64_t>(last, steps.size());
  if (first >= last) return;
  for (std::uint64_t i = first; i < last; ++i) {
    Step& step = *steps[i];
    if (step.spill_path.empty()) continue;
    ::unlink(step.spill_path.c_str());
    step.spill_path.clear();
    step.spilled_bytes = 0;
  }
  steps.erase(steps.begin() + static_cast<std::ptrdiff_t>(first), steps.begin() + static_cast<std::ptrdiff_t>(last));
}

// Step `index` can no longer be applied or unapplied: everything on the far
// side of it from the current state goes with it.
void History::drop_unreachable(std::uint64_t index) {
  if (index < position) {
    erase_steps(0, index + 1);
    position -= index + 1;
    const auto dropped = static_cast<std::int64_t>(index + 1);
    saved_position = saved_position > static_cast<std::int64_t>(index) ? saved_position - dropped : -1;
  } else {
    if (saved_position > static_cast<std::int64_t>(index)) saved_position = -1;
    erase_steps(index, steps.size());
  }
}

void History::trim_to_max_bytes() {
  if (max_bytes == 0) return;
  std::uint64_t total = footprint_bytes();
  if (total <= max_bytes) return;
  std::uint64_t n = 0;
  // The most recent undo step and every redo step always survive.
  while (total > max_bytes && n + 1 < position) {
    total -= steps[n]->byte_size() + steps[n]->spilled_bytes;
    ++n;
  }
  if (n == 0) return;
  erase_steps(0, n);
  position -= n;
  const auto dropped = static_cast<std::int64_t>(n);
  saved_position = saved_position >= dropped ? saved_position - dropped : -1;
}

void History::apply_spill_policy() {
  if (spill_dir.empty() || resident_budget == 0 || steps.empty()) return;
  std::uint64_t cost = resident_cost();
  if (cost <= resident_budget) return;

  enum class Next { Go, Stop, Restart };
  auto attempt = [&](std::uint64_t i) {
    Step& step = *steps[i];
    if (!step.spill_path.empty() || is_hot(i) || step.byte_size() < spill_limit) return Next::Go;
    bool lost = false;
    if (spill_step(step, &lost)) {
      cost -= step.spilled_bytes;
    } else if (lost) {
      // Records of this step gave their data to a file that is gone: it
      // must never be applied as if whole.
      drop_unreachable(i);
      return Next::Restart;
    }
    return cost <= resident_budget ? Next::Stop : Next::Go;
  };

  // Old undo steps first, then far redo steps; the four around the position stay.
  for (std::uint64_t i = 0; i + 2 < position; ++i) {
    const Next next = attempt(i);
    if (next == Next::Stop) return;
    if (next == Next::Restart) return apply_spill_policy();
  }
  for (std::uint64_t i = steps.size(); i-- > position + 2;) {
    const Next next = attempt(i);
    if (next == Next::Stop) return;
    if (next == Next::Restart) return apply_spill_policy();
  }
}

}  // namespace photodoc
