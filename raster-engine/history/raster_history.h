#pragma once

// The undo history of one raster document: labelled steps of change records
// and an undo position. Older steps spill to files in a private folder when
// resident memory runs over budget and are read back before they are needed.
// Used on the document's thread only; no locks.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "raster-engine/history/raster_change.h"
#include "raster-engine/history/spill_block_pool.h"

namespace photodoc {

enum class HistoryEvent : std::int32_t {
  Commit = 0,
  Undo = 1,
  Redo = 2,
  Jump = 3,
  Rollback = 4,
  Clear = 5,
};

class History {
 public:
  struct Step {
    std::string label;
    std::vector<std::unique_ptr<RasterChange>> records;
    DirtyList dirty;          // explicit entries added while open
    std::string spill_path;   // empty while resident
    std::uint64_t spilled_bytes = 0;  // how much the cost fell when spilled

    ~Step();  // records go newest first; the spill file is the History's to delete

    void add(std::unique_ptr<RasterChange> record);
    void add_dirty(std::uint64_t layer_id, const IRect& rect);
    // The step record itself, its label and its records' payloads.
    std::uint64_t byte_size() const;
    bool changes_pixels() const;
    bool properties_only() const;
    bool pure_translation() const;
    void touched_layers(std::vector<std::uint64_t>& out) const;
    void collect_dirty(DirtyList& out) const;
    // Records in order (reverse for unapply), then the twins are repaired.
    void apply(DivuzDocument& document);
    void unapply(DivuzDocument& document);
  };

  struct Summary {
    bool changes_pixels = true;
    bool properties_only = false;
    std::vector<std::uint64_t> touched_layers;
    bool pure_translation = false;
  };

  using Observer = std::function<void(HistoryEvent, const DirtyList&)>;
  using WarningSink = std::function<void(const std::string&)>;

  History() = default;
  ~History();
  History(const History&) = delete;
  History& operator=(const History&) = delete;

  // Opens a step. Opening a second one is a programming error: it asserts in
  // debug builds, and otherwise fails with "a History step is already open".
  Step* begin(std::string label, std::string* err = nullptr);
  // Stores the open step; false when none was open or it had no records.
  bool end_step();
  // Deletes the open step without unapplying it and without notice.
  void drop_open_step();
  // Unapplies the open step, notifies Rollback and deletes it.
  void abort_step(DivuzDocument& document);

  // Where a run of commands (a script's) began: the steps there and the
  // position.
  struct RunMark {
    std::vector<const Step*> steps;
    std::uint64_t position = 0;
  };
  RunMark mark_run() const;
  // The steps stored since `mark`, as one: with `keep`, the applied ones
  // become one step `label` (those the run undid are dropped); without, all
  // are taken back and dropped and the position the run moved from is
  // restored where it can be. False when a step could not be read back.
  bool close_run(DivuzDocument& document, const RunMark& mark, bool keep, const std::string& label);

  bool undo(DivuzDocument& document);
  bool redo(DivuzDocument& document);
  bool jump_to(DivuzDocument& document, std::uint64_t target);
  // Reads a spilled step back; on failure the part of the history that can
  // no longer be reached is dropped.
  bool load_step(std::uint64_t index);
  void clear();

  const std::string& undo_label() const;
  const std::string& redo_label() const;
  std::vector<std::string> labels() const;
  std::uint64_t total_bytes() const;    // resident cost of all steps
  std::uint64_t spilled_bytes() const;  // cost moved to spill files
  std::uint64_t footprint_bytes() const;
  std::uint64_t spilled_step_count() const;
  // Within two steps of the position: kept in memory.
  bool is_hot(std::uint64_t index) const;

  void set_max_bytes(std::uint64_t bytes);
  void set_spill_directory(const std::string& path);
  void set_spill_limit(std::uint64_t bytes);
  void set_resident_budget(std::uint64_t bytes);
  void notify(HistoryEvent event, const DirtyList& dirty);
  void warn(const std::string& message);

  // Writes the step's records to a new spill file, or over `reuse` (a file
  // unspill_step kept) when that opens; true when it is spilled. `lost` is
  // set when a failed write left records whose data could not be read back.
  // A file given as `reuse` is the step's or gone afterwards.
  bool spill_step(Step& step, bool* lost = nullptr, const std::string& reuse = {});
  // Reads the step back; true when it is resident afterwards. With `kept`
  // the file is left in place and its path stored there for spill_step to
  // write again; the caller deletes it otherwise.
  bool unspill_step(Step& step, std::string* kept = nullptr);

  Summary summary;
  std::vector<std::unique_ptr<Step>> steps;  // oldest first
  std::unique_ptr<Step> open;
  std::uint64_t position = 0;  // steps applied to the document
  std::uint64_t max_bytes = 0;  // cap on all steps, spilled included; 0: none
  // The position matching the document as opened or saved; -1 when that
  // state can no longer be reached.
  std::int64_t saved_position = 0;
  Observer observer;
  std::string spill_dir;  // empty: no spilling
  std::uint64_t spill_limit = std::uint64_t{64} << 20;  // steps costing less stay resident
  std::uint64_t resident_budget = 0;  // spilling starts above it; 0: never
  std::uint64_t spill_counter = 0;
  WarningSink warning_sink;

 private:
  void publish(const Step& step, HistoryEvent event, const DirtyList& dirty);
  // The list of steps changed, the document did not.
  void publish_list();
  // How many leading steps are the mark's, and where its position is now.
  std::uint64_t steps_kept_since(const RunMark& mark, std::uint64_t* mark_position) const;
  void erase_steps(std::uint64_t first, std::uint64_t last);
  void drop_unreachable(std::uint64_t index);
  void trim_to_max_bytes();
  void apply_spill_policy();
  std::uint64_t resident_cost() const;

  // Holds the blocks of crossed steps while a jump runs, empty otherwise.
  SpillBlockPool spill_pool_;
};

}  // namespace photodoc
