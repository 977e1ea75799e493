#include "vector-engine/geometry/anchor_deletion.h"

#include <algorithm>

#include "vector-engine/geometry/path_commands.h"
#include "vector-engine/geometry/path_segments.h"

namespace svgscene {

namespace {

// One anchor of a subpath's ring: its point and the command that reaches it;
// kFromMove for the first anchor of an open subpath, kClosingLine for the M
// point of a closed one reached by the implicit closing line.
constexpr int kClosingLine = -1;
constexpr int kFromMove = -2;

struct RingEntry {
  Point point;
  int source = kFromMove;
  bool deleted = false;
};

struct Range {
  int start = 0;
  int end = 0;  // one past the last command
};

// Ranges end before an M or right after a Z.
std::vector<Range> subpath_ranges(const PathCmds& cmds) {
  std::vector<Range> ranges;
  const int n = static_cast<int>(cmds.size());
  int start = 0;
  for (int j = 0; j < n; ++j) {
    if (cmds[j].cmd == 'M' && j > start) {
      ranges.push_back({start, j});
      start = j;
    }
    if (cmds[j].cmd == 'Z') {
      ranges.push_back({start, j + 1});
      start = j + 1;
    }
  }
  if (start < n) ranges.push_back({start, n});
  return ranges;
}

// Every S and T as the C or Q it draws: pieces cut from a subpath give some
// commands a new predecessor, which must not change their shape.
PathCmds without_shorthands(const PathCmds& cmds) {
  PathCmds out = cmds;
  std::vector<int> all(cmds.size());
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
  expand_shorthands(out, all);
  return out;
}

// Appends the pieces of one subpath with selected anchors, or the subpath
// itself when none of them applies. True when the subpath was cut or removed.
bool break_subpath(const PathCmds& cmds, const PathCmds& explicit_cmds, Range r, const std::vector<int>& selected,
                   PathCmds& out) {
  auto copy_unchanged = [&] {
    out.insert(out.end(), cmds.begin() + r.start, cmds.begin() + r.end);
    return false;
  };
  if (cmds[r.start].cmd != 'M') return copy_unchanged();
  const bool closed = cmds[r.end - 1].cmd == 'Z';
  const Point move_point = command_end(cmds[r.start]);
  const int last = closed ? r.end - 2 : r.end - 1;  // last drawing command
  for (int j = r.start + 1; j <= last; ++j) {
    if (cmds[j].cmd == 'M' || cmds[j].cmd == 'Z') return copy_unchanged();
  }

  std::vector<RingEntry> ring;
  int ring_last = last;
  if (!closed) {
    ring.push_back({move_point, kFromMove});
  } else if (near_point(command_end(cmds[last]), move_point, kSamePoint)) {
    ring.push_back({move_point, last});
    ring_last = last - 1;
  } else {
    ring.push_back({move_point, kClosingLine});
  }
  for (int j = r.start + 1; j <= ring_last; ++j) ring.push_back({command_end(cmds[j]), j});

  // Entry of each command of the subpath; the M and, when the last command
  // ends on it, that command name entry 0.
  std::vector<int> entry_of(static_cast<std::size_t>(r.end - r.start), -1);
  entry_of[0] = 0;
  for (std::size_t k = 0; k < ring.size(); ++k) {
    if (ring[k].source >= r.start) entry_of[static_cast<std::size_t>(ring[k].source - r.start)] = static_cast<int>(k);
  }
  for (int index : selected) {
    const int k = entry_of[static_cast<std::size_t>(index - r.start)];
    if (k >= 0) ring[static_cast<std::size_t>(k)].deleted = true;
  }
  const std::size_t deleted = static_cast<std::size_t>(
      std::count_if(ring.begin(), ring.end(), [](const RingEntry& e) { return e.deleted; }));
  if (deleted == 0) return copy_unchanged();
  if (deleted == ring.size()) return true;

  const std::size_t m = ring.size();
  std::size_t first = 0;
  if (closed) {
    while (!(!ring[first].deleted && ring[(first + m - 1) % m].deleted)) ++first;
  }
  std::vector<const RingEntry*> run;
  auto flush = [&] {
    if (run.size() >= 2) {
      out.push_back({'M', {run[0]->point.x, run[0]->point.y}});
      for (std::size_t k = 1; k < run.size(); ++k) {
        const RingEntry& e = *run[k];
        out.push_back(e.source >= 0 ? explicit_cmds[e.source] : PathCmd{'L', {e.point.x, e.point.y}});
      }
    }
    run.clear();
  };
  for (std::size_t k = 0; k < m; ++k) {
    const RingEntry& e = ring[(first + k) % m];
    if (e.deleted) {
      flush();
    } else {
      run.push_back(&e);
    }
  }
  flush();
  return true;
}

std::string delete_breaking(const PathCmds& cmds, const std::vector<int>& selected, bool* emptied) {
  const PathCmds explicit_cmds = without_shorthands(cmds);
  PathCmds out;
  bool changed = false;
  for (const Range& r : subpath_ranges(cmds)) {
    std::vector<int> inside;
    for (int index : selected) {
      if (index >= r.start && index < r.end) inside.push_back(index);
    }
    if (inside.empty()) {
      out.insert(out.end(), cmds.begin() + r.start, cmds.begin() + r.end);
    } else if (break_subpath(cmds, explicit_cmds, r, inside, out)) {
      changed = true;
    }
  }
  if (!changed) return {};
  if (out.size() < 2) {
    if (emptied != nullptr) *emptied = true;
    return {};
  }
  return write_path_cmds(out);
}

// Removes what a deletion leaves without drawing: lone moves, closes right
// after a move, closed subpaths of one segment and a trailing move.
void tidy_moves_and_closes(PathCmds& cmds) {
  auto letter = [&](int j) { return cmds[static_cast<std::size_t>(j)].cmd; };
  auto erase = [&](int from, int count) { cmds.erase(cmds.begin() + from, cmds.begin() + from + count); };
  int j = static_cast<int>(cmds.size()) - 1;
  while (j >= 0) {
    const int last = static_cast<int>(cmds.size()) - 1;
    bool applied = true;
    if (letter(j) == 'Z' && j >= 1 && letter(j - 1) == 'M') {
      erase(j - 1, 2);
    } else if (letter(j) == 'Z' && j >= 2 && letter(j - 2) == 'M') {
      erase(j - 2, 3);
    } else if (letter(j) == 'M' && j == last && j >= 1 && letter(j - 1) == 'Z') {
      erase(j, 1);
    } else if (letter(j) == 'M' && j >= 1 && letter(j - 1) == 'M') {
      erase(j - 1, 1);
    } else {
      applied = false;
    }
    // A removal changes only the commands next to it: scanning on from just
    // past it finds what a fresh scan from the end would.
    j = applied ? std::min(j + 2, static_cast<int>(cmds.size()) - 1) : j - 1;
  }
}

std::string delete_joining(PathCmds cmds, const std::vector<int>& selected, bool* emptied) {
  const int n = static_cast<int>(cmds.size());
  std::vector<int> successors;
  for (int i : selected) {
    if (i < 0 || i >= n) continue;
    if (i + 1 < n && cmds[i + 1].cmd == 'Z') return {};
    successors.push_back(i + 1);
    if (cmds[i].cmd == 'M') successors.push_back(i + 2);
  }
  expand_shorthands(cmds, successors);

  bool removed = false;
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
    const int i = *it;
    if (i < 0 || i >= static_cast<int>(cmds.size()) || cmds[i].cmd == 'Z') continue;
    if (cmds[i].cmd == 'M' && i + 1 < static_cast<int>(cmds.size())) {
      const Point p = command_end(cmds[i + 1]);
      cmds[i + 1] = {'M', {p.x, p.y}};
    }
    cmds.erase(cmds.begin() + i);
    removed = true;
  }
  if (!removed) return {};
  tidy_moves_and_closes(cmds);
  if (cmds.size() <= 1) {
    if (emptied != nullptr) *emptied = true;
    return {};
  }
  return write_path_cmds(cmds);
}

}  // namespace

std::string delete_path_nodes(const std::string& d, const std::vector<int>& indices, bool* emptied, int breaking) {
  if (emptied != nullptr) *emptied = false;
  const PathCmds cmds = parse_path_cmds(d);
  if (cmds.empty()) return {};
  if (cmds.size() == 1) {
    if (emptied != nullptr) *emptied = true;
    return {};
  }
  std::vector<int> selected = indices;
  std::sort(selected.begin(), selected.end());
  selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
  return breaking != 0 ? delete_breaking(cmds, selected, emptied) : delete_joining(cmds, selected, emptied);
}

}  // namespace svgscene
