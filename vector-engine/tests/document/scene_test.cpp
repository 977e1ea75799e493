/*
 * Checks that a Scene edits a parsed SVG through transactions, writes it back byte for byte and
 * can undo and redo each recorded step. Most tests follow one path: parse_svg builds the tree,
 * begin opens a Transaction, its calls change the tree at once and append to a ChangeSet, and
 * commit moves that set into the history. Comparing to_xml with the source text is the main check,
 * because it also catches lost quotes, spacing and order. Shared state such as history, position,
 * clean_position, selection and observers is read directly from the scene.
 */
#include "vector-engine/scene/scene.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "vector-engine/scene/svg_writer.h"
#include "vector-engine/tests/test_trees.h"
#include "korvi_build_paths.h"

// The heap bytes live now, from AddressSanitizer's allocator; absent (null)
// in other builds.
extern "C" [[gnu::weak]] std::size_t __sanitizer_get_current_allocated_bytes();

namespace svgscene {
namespace {

using testing::by_element_id;

// Finds the node id behind an element's id attribute. A missing element fails the test but does
// not stop it: the caller goes on with 0, the same value insert returns when it refuses.
std::uint64_t nid(const Scene& scene, std::string_view element_id) {
  const Node* node = by_element_id(scene.root, element_id);
  EXPECT_NE(node, nullptr) << element_id;
  return node ? node->id : 0;
}

// Undo gives `before` and redo `after` again, twice over.
void expect_undo_and_redo_twice(Scene& scene, const std::string& before, const std::string& after) {
  for (int round = 0; round < 2; ++round) {
    scene.undo();
    EXPECT_EQ(scene.to_xml(), before);
    scene.redo();
    EXPECT_EQ(scene.to_xml(), after);
  }
}

// Keeps a copy of each notification in the order it arrived, so tests can check how often
// observers were told as well as what they were told. The id set and the label are copied because
// the references are good only during the call.
struct Recorder : UndoObserver {
  struct Call {
    ChangeReason reason;
    IdSet ids;
    std::string label;
  };
  std::vector<Call> calls;
  void changed(const ChangeSet& changes, ChangeReason reason, const IdSet& ids) override {
    calls.push_back({reason, ids, changes.label});
  }
};

// The shared document. Only "a" has a fill, and the text uses single quotes and its own
// whitespace; tests search the written output for these exact bytes, so changing the spelling here
// breaks them.
constexpr const char* kDoc =
    "<svg xmlns='http://www.w3.org/2000/svg'>\n"
    " <g id='layer'><rect id='a' fill='blue'/><rect id='b'/><rect id='c'/></g>\n"
    " <g id='other'/>\n"
    "</svg>\n";

TEST(SceneTransactions, edits_write_back_in_place_in_a_real_world_file) {
  std::string text;
  ASSERT_TRUE(platform::read_file(std::string(KORVI_TEST_DATA_DIR) + "/korvi_written.svg", &text));
  Scene scene(parse_svg(text));
  EXPECT_EQ(scene.to_xml(), text);

  Transaction txn = scene.begin("Fill");
  ASSERT_TRUE(txn.set_attr(nid(scene, "svg_1"), "fill", "#00ff00"));
  scene.commit(txn);
  std::string expected = text;
  // 14 is the length of fill="#ff0000" with its quotes. The replacement hits the first such text
  // in the file, so the test needs svg_1 to be the first element that carries it.
  expected.replace(expected.find("fill=\"#ff0000\""), 14, "fill=\"#00ff00\"");
  EXPECT_EQ(scene.to_xml(), expected);

  scene.undo();
  EXPECT_EQ(scene.to_xml(), text);
}

// A step that sets one attribute of every element holds, per element, its id,
// the attribute's name and its two short values: well under 200 bytes. Whole
// attribute copies took about 350, and a copy of the document or of its 8 MB
// image per step would take 800 MB over the hundred steps.
TEST(SceneTransactions, a_hundred_fill_steps_hold_only_the_changed_values) {
  // The symbol is weak, so its address is null when no sanitizer runtime defines it, and calling
  // it then would crash. The skip must come before the first call.
  if (!__sanitizer_get_current_allocated_bytes) GTEST_SKIP() << "the heap is measured only under AddressSanitizer";
  constexpr int kElements = 2000;
  constexpr int kSteps = 100;
  constexpr std::size_t kPerRecord = 200;
  std::string text = "<svg xmlns='http://www.w3.org/2000/svg'><image width='10' height='10' href='data:image/png;base64,";
  text.append(8u << 20, 'A');
  text += "'/>";
  for (int i = 0; i < kElements; ++i) text += "<rect id='r" + std::to_string(i) + "' width='4' height='4' fill='#c04020'/>";
  text += "</svg>";
  Scene scene(parse_svg(text));
  std::vector<std::uint64_t> ids;
  for (int i = 0; i < kElements; ++i) ids.push_back(nid(scene, "r" + std::to_string(i)));

  // The ids are collected before this reading, so neither their vector nor the parsed document
  // counts towards the growth that is measured.
  const std::size_t before = __sanitizer_get_current_allocated_bytes();
  for (int step = 0; step < kSteps; ++step) {
    Transaction txn = scene.begin("Fill");
    // Neighbouring steps use different colours, and the first differs from the loaded #c04020. A
    // set to the value already there records nothing, which would make the measurement
    // meaningless.
    const std::string fill = step % 2 ? "#20a040" : "#2040c0";
    for (std::uint64_t id : ids) ASSERT_TRUE(txn.set_attr(id, "fill", fill));
    scene.commit(txn);
  }
  const std::size_t after = __sanitizer_get_current_allocated_bytes();
  // The subtraction is unsigned, so std::min keeps a shrunken heap at 0 instead of wrapping to a
  // huge number. The limit is 2000 * 100 * 200 = 40,000,000 bytes, far below what copying the 8 MB
  // image in each step would take.
  EXPECT_LT(after - std::min(after, before), std::size_t{kElements} * kSteps * kPerRecord);

  const std::string last = scene.to_xml();
  for (int step = 0; step < kSteps; ++step) scene.undo();
  EXPECT_EQ(scene.to_xml(), text);
  for (int step = 0; step < kSteps; ++step) scene.redo();
  EXPECT_EQ(scene.to_xml(), last);
}

// Long runs of attribute sets are packed in the history; replay must be the
// unpacked one's: sets, additions with new quotes, removals, a node inserted
// between two runs, and an attribute touched twice in one step.
TEST(SceneTransactions, packed_attribute_runs_undo_and_redo_byte_for_byte) {
  constexpr int kElements = 700;
  std::string text = "<svg xmlns='http://www.w3.org/2000/svg'><g id='host'></g>";
  for (int i = 0; i < kElements; ++i) {
    text += "<rect id='r" + std::to_string(i) + "' width=\"4\" fill='#c04020'" + (i % 3 ? " stroke='red'" : "") + "/>";
  }
  text += "</svg>";
  Scene scene(parse_svg(text));
  std::vector<std::uint64_t> ids;
  for (int i = 0; i < kElements; ++i) ids.push_back(nid(scene, "r" + std::to_string(i)));

  Transaction txn = scene.begin("Mixed");
  for (int i = 0; i < kElements; ++i) {
    ASSERT_TRUE(txn.set_attr(ids[i], "fill", i % 2 ? "#20a040" : "#2040c0"));
    // Only every fifth element gets an opacity, which no element had, so additions are mixed with
    // in-place sets inside one run.
    if (i % 5 == 0) ASSERT_TRUE(txn.set_attr(ids[i], "opacity", "0.5"));
  }
  // A change of another kind here splits the attribute sets into two runs. Packing across it would
  // replay the sets in a different order from the one they were made in.
  ASSERT_NE(txn.insert(nid(scene, "host"), 0, make_element("circle", {{"r", "2"}})), 0u);
  // Another record of the attribute kind, not a SetAttrChange: it stays as it is.
  struct OtherAttrRecord : Change {
    void apply(NodeLookup&) override {}
    void unapply(NodeLookup&) override {}
    void collect(IdSet&) const override {}
    ChangeKind kind() const override { return ChangeKind::set_attr; }
  };
  // Appended straight to the change list, since no Transaction call makes such a record. It lands
  // between the insert and the second run.
  txn.changes.changes.push_back(std::make_unique<OtherAttrRecord>());
  for (int i = 0; i < kElements; ++i) {
    // Elements with i % 3 == 0 have no stroke, so this records nothing for them; in the same way
    // the next line records nothing where i % 7 == 0, as the width is already 4. The second run
    // therefore has gaps that replay must respect.
    ASSERT_TRUE(txn.set_attr(ids[i], "stroke", std::nullopt));
    ASSERT_TRUE(txn.set_attr(ids[i], "width", i % 7 ? "5" : "4"));
  }
  ASSERT_TRUE(txn.set_attr(ids[3], "fill", "#000"));
  scene.commit(txn);
  const std::string edited = scene.to_xml();
  ASSERT_NE(edited, text);
  const ChangeSet& step = scene.history.back();
  // In order: the first packed run, the inserted circle, the foreign record and the second packed
  // run. Well over a thousand sets end up as two entries.
  ASSERT_EQ(step.changes.size(), 4u);
  EXPECT_EQ(step.changes[0]->kind(), ChangeKind::set_attr_run);
  EXPECT_EQ(step.changes[2]->kind(), ChangeKind::set_attr);
  EXPECT_EQ(step.changes[3]->kind(), ChangeKind::set_attr_run);
  IdSet touched;
  step.collect(touched);
  // A packed run must still report each node it touches, because the ids passed to observers are
  // gathered in this way.
  for (std::uint64_t id : ids) EXPECT_TRUE(touched.count(id)) << id;

  for (int round = 0; round < 2; ++round) {
    scene.undo();
    EXPECT_EQ(scene.to_xml(), text);
    scene.redo();
    EXPECT_EQ(scene.to_xml(), edited);
  }
}

// What a transaction recorded, change by change.
std::string recorded(const Transaction& txn) {
  std::string out;
  for (const std::unique_ptr<Change>& change : txn.changes.changes) {
    out += std::to_string(static_cast<int>(change->kind()));
    // Only plain attribute sets are spelled out; another change adds just its kind number. The
    // text includes the index of the entry and its leading whitespace, so two runs that differ
    // only in where or how an attribute is placed compare as different.
    if (const auto* set = dynamic_cast<const SetAttrChange*>(change.get())) {
      const auto state = [](const std::optional<Attr>& a) { return a ? a->lead + a->qname + "=" + a->value : "-"; };
      out += " " + std::to_string(set->node_id) + " " + std::string(set->name()) + " " + std::to_string(set->index) +
             " " + state(set->old_state()) + " " + state(set->new_state());
    }
    out += "\n";
  }
  return out;
}

// Sets made in bands on the pool record what the same sets made one by one
// record, in the same order: in-place values, additions, removals, set backs
// of changes made before and within the call, two entries of one local name,
// refused names, a missing node. Where the editor prefix is undeclared or a
// node's sets are apart, the sets are made one by one.
TEST(SceneTransactions, sets_made_in_bands_record_what_sets_one_by_one_record) {
  // With the prefix undeclared, setting an se: attribute must also add a namespace declaration to
  // another node. With nodes apart, one node has sets in two places of the list, so it could not
  // be given to a single band.
  struct Scenario {
    bool prefix_declared;
    bool nodes_apart;
  };
  constexpr int kElements = 3000;
  for (const Scenario scenario : {Scenario{true, false}, Scenario{false, false}, Scenario{true, true}}) {
    std::string text = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'";
    text += scenario.prefix_declared ? " xmlns:se='urn:se'>" : ">";
    // The conditions use the moduli 4, 5, 7 and 2, and the switch below uses 9. As 4, 5, 7 and 9
    // share no factor, the pattern repeats after 1260 elements, so 3000 elements bring each kind
    // of set together with each mix of present and absent attributes.
    for (int i = 0; i < kElements; ++i) {
      text += "<rect id='r" + std::to_string(i) + "'";
      if (i % 4 != 3) text += " fill='#111'";
      if (i % 5 == 0) text += "\n style='fill:red;opacity:1'";
      if (i % 7 == 0) text += " xlink:href='#h' href='#g'";
      if (i % 2 == 0) text += " se:fill-swatch=\"s1\"";
      text += "/>";
    }
    text += "</svg>";
    const Scene loaded(parse_svg(text));
    std::vector<std::uint64_t> ids;
    for (int i = 0; i < kElements; ++i) ids.push_back(nid(loaded, "r" + std::to_string(i)));
    std::vector<Transaction::AttrSet> sets;
    for (int i = 0; i < kElements; ++i) {
      const std::uint64_t id = ids[static_cast<std::size_t>(i)];
      switch (i % 9) {
        case 0: sets.insert(sets.end(), {{id, "fill", "#111"}, {id, "fill", "#abc"}}); break;
        case 1: sets.insert(sets.end(), {{id, "fill", "#222"}, {id, "fill", "#111"}}); break;
        case 2: sets.insert(sets.end(), {{id, "se:fill-swatch", "s2"}, {id, "se:fill-swatch", std::nullopt}}); break;
        case 3: sets.insert(sets.end(), {{id, "style", "opacity:1"}, {id, "fill", "#111"}}); break;
        case 4: sets.insert(sets.end(), {{id, "href", "#x"}, {id, "stroke", std::nullopt}}); break;
        case 5: sets.insert(sets.end(), {{id, "bad name", "1"}, {id, "fill", "#555"}}); break;
        case 6: sets.insert(sets.end(), {{id, "stroke", std::nullopt}}); break;
        case 7: sets.insert(sets.end(), {{id, "stroke", "green"}, {id, "se:fill-swatch", "s3"}}); break;
        case 8: sets.insert(sets.end(), {{id, "data-x", "1"}, {id, "data-x", std::nullopt}}); break;
      }
      // This id lies beyond the ids given out so far, so no node has it. Placed halfway through
      // the list, it checks that a refused set does not disturb the sets after it.
      if (i == kElements / 2) sets.push_back({loaded.next_id + 5, "fill", "#000"});
    }
    // ids[1] already has its sets near the front; one more at the end means its entries are no
    // longer next to each other.
    if (scenario.nodes_apart) sets.push_back({ids[1], "opacity", "0.5"});

    struct Run {
      std::string after;
      std::string changes;
      std::string undone;
      std::string redone;
    };
    // Applies the same list to a freshly parsed scene, one by one when min_band is 0 and through
    // set_attr_each otherwise. The ids come from the separate parse above, so this relies on equal
    // text getting equal node ids.
    const auto run = [&](int min_band) {
      Scene scene(parse_svg(text));
      Transaction txn = scene.begin("Sets");
      // Open changes from before the call, which its sets merge with.
      for (int i = 0; i < kElements; ++i) {
        // These give the list something to merge with. Element 12 goes from #111 to #999 here and
        // the list sets it back to #111, so its change must vanish; element 13 gains a blue stroke
        // here that the list removes again.
        if (i % 3 == 0) txn.set_attr(ids[static_cast<std::size_t>(i)], "fill", "#999");
        if (i % 6 == 1) txn.set_attr(ids[static_cast<std::size_t>(i)], "stroke", "blue");
      }
      if (min_band == 0) {
        for (const Transaction::AttrSet& set : sets) txn.set_attr(set.id, set.name, set.value);
      } else {
        txn.set_attr_each(sets, min_band);
      }
      // Set backs of the serial road are kept, doing nothing, until compacted.
      txn.compact();
      Run out{scene.to_xml(), recorded(txn), {}, {}};
      scene.commit(txn);
      scene.undo();
      out.undone = scene.to_xml();
      scene.redo();
      out.redone = scene.to_xml();
      return out;
    };
    const Run serial = run(0);
    // Guards against a vacuous pass: if the sets did nothing, all the comparisons below would hold
    // anyway.
    ASSERT_NE(serial.after, text);
    EXPECT_EQ(serial.undone, text);
    EXPECT_EQ(serial.redone, serial.after);
    // The sizes run from the smallest possible to one far above the list's fewer than 6000 sets,
    // so both very fine and no division of the work are compared with the serial result.
    for (const int min_band : {1, 3, 256, 100000}) {
      const Run each = run(min_band);
      EXPECT_EQ(each.after, serial.after) << min_band;
      EXPECT_EQ(each.changes, serial.changes) << min_band;
      EXPECT_EQ(each.undone, serial.undone) << min_band;
      EXPECT_EQ(each.redone, serial.redone) << min_band;
    }
  }
}

TEST(SceneTransactions, attributes_keep_their_source_bytes_through_edit_undo_and_redo) {
  struct Case {
    const char* attr;    // as the file has it
    const char* edited;  // as written once "x" is set to 5 < 6
  };
  // An edit keeps the leading whitespace and the quote character of the entry but drops spaces
  // around the equals sign. Undo cannot rebuild the old text from the value alone: it has to bring
  // back spellings such as &#65; or the raw tab as they were.
  const Case cases[] = {
      {" x=\"1\"", " x=\"5 &lt; 6\""},
      {"\n  x='1<2>\"'", "\n  x='5 &lt; 6'"},
      {" x = \"1\"", " x=\"5 &lt; 6\""},
      {" x=\"&amp;&#65;\"", " x=\"5 &lt; 6\""},
      {" x=\"a\tb\"", " x=\"5 &lt; 6\""},
  };
  for (const Case& c : cases) {
    const std::string before = std::string("<svg><rect id=\"r\"") + c.attr + " y='2'/></svg>";
    const std::string after = std::string("<svg><rect id=\"r\"") + c.edited + " y='2'/></svg>";
    Scene scene(parse_svg(before));
    EXPECT_EQ(scene.to_xml(), before);
    Transaction txn = scene.begin("Move");
    ASSERT_TRUE(txn.set_attr(nid(scene, "r"), "x", "5 < 6"));
    scene.commit(txn);
    EXPECT_EQ(scene.to_xml(), after) << c.attr;
    scene.undo();
    EXPECT_EQ(scene.to_xml(), before) << c.attr;
    scene.redo();
    EXPECT_EQ(scene.to_xml(), after) << c.attr;
  }
}

// Steps joined are undone and redone whole, with the selection around them;
// a save among them names a state undo no longer reaches.
TEST(SceneTransactions, joined_steps_undo_and_redo_as_one) {
  struct Case {
    std::int64_t saved_at;  // clean position before the join
    std::int64_t clean;     // after it
  };
  // Joining from step 1 turns steps 2 and 3 into one, so three positions become two. A save at 1
  // or 0 lies before the join and stays, a save at 3 is the end and becomes 2, and a save at 2
  // falls inside the joined step and becomes -1.
  for (const Case& c : std::vector<Case>{{1, 1}, {2, -1}, {3, 2}, {0, 0}}) {
    SCOPED_TRACE(c.saved_at);
    Scene scene(parse_svg(kDoc));
    const std::string original = scene.to_xml();
    const char* ids[] = {"a", "b", "c"};
    for (std::size_t k = 0; k < 3; ++k) {
      Transaction txn = scene.begin("Fill");
      ASSERT_TRUE(txn.set_attr(nid(scene, ids[k]), "fill", "red"));
      // Written directly into the change set so that each step ends with its own selection, which
      // shows below which step's selection the joined one restores.
      txn.changes.selection_after = {nid(scene, ids[k])};
      scene.commit(txn);
    }
    const std::string edited = scene.to_xml();
    scene.clean_position = c.saved_at;
    // All three steps lie before position 3, so there is nothing to join; the call must refuse and
    // leave the history alone for the next one.
    EXPECT_FALSE(scene.join_steps(3, "None"));
    ASSERT_TRUE(scene.join_steps(1, "AI: fill"));
    EXPECT_EQ(scene.history.size(), 2u);
    EXPECT_EQ(scene.position, 2u);
    EXPECT_EQ(scene.history[1].label, "AI: fill");
    EXPECT_EQ(scene.clean_position, c.clean);

    scene.undo();
    EXPECT_EQ(scene.selection, std::vector<std::uint64_t>{nid(scene, "a")}) << "as before the first joined step";
    // Neither "b" nor "c" had a fill at first, so finding b's tag closed right after its id shows
    // that both joined steps were undone, not just the last.
    EXPECT_NE(scene.to_xml().find("id='b'/>"), std::string::npos) << scene.to_xml();
    EXPECT_EQ(scene.to_xml().find("id='c' fill"), std::string::npos);
    scene.redo();
    EXPECT_EQ(scene.to_xml(), edited);
    EXPECT_EQ(scene.selection, std::vector<std::uint64_t>{nid(scene, "c")});
    scene.undo();
    scene.undo();
    EXPECT_EQ(scene.to_xml(), original);
  }
}

TEST(SceneTransactions, attribute_changes_merge_within_one_transaction) {
  Scene scene(parse_svg(kDoc));
  Recorder recorder;
  scene.observers.push_back(&recorder);
  const std::uint64_t a = nid(scene, "a");

  Transaction back = scene.begin("Fill");
  back.set_attr(a, "fill", "red");
  back.set_attr(a, "fill", "blue");
  EXPECT_TRUE(back.changes.changes.empty());
  // Committing a transaction whose changes cancelled out adds no step and tells no observer.
  scene.commit(back);
  EXPECT_TRUE(scene.history.empty());
  EXPECT_TRUE(recorder.calls.empty());

  Transaction thrice = scene.begin("Fill");
  thrice.set_attr(a, "fill", "red");
  thrice.set_attr(a, "fill", "green");
  thrice.set_attr(a, "fill", "yellow");
  // Three sets give one change that runs from the first old value, blue, to the last new one,
  // yellow. The values in between are never seen by undo.
  ASSERT_EQ(thrice.changes.changes.size(), 1u);
  auto* change = static_cast<SetAttrChange*>(thrice.changes.changes[0].get());
  EXPECT_EQ(change->old_state()->value, "blue");
  EXPECT_EQ(change->new_state()->value, "yellow");
  scene.commit(thrice);
  EXPECT_EQ(scene.find(a)->attr("fill"), "yellow");
  scene.undo();
  EXPECT_EQ(scene.find(a)->attr("fill"), "blue");
  scene.redo();
  EXPECT_EQ(scene.find(a)->attr("fill"), "yellow");

  Transaction missing = scene.begin("Remove");
  missing.set_attr(a, "stroke", std::nullopt);
  EXPECT_TRUE(missing.changes.changes.empty());
  missing.set_attr(a, "fill", std::nullopt);
  missing.set_attr(a, "fill", "yellow");
  EXPECT_TRUE(missing.changes.changes.empty());
  scene.commit(missing);
  EXPECT_EQ(scene.history.size(), 1u);

  // Only the step with three sets reached the observer, once each for commit, undo and redo; the
  // two empty commits left no trace.
  ASSERT_EQ(recorder.calls.size(), 3u);
  EXPECT_EQ(recorder.calls[0].reason, ChangeReason::commit);
  EXPECT_EQ(recorder.calls[1].reason, ChangeReason::undo);
  EXPECT_EQ(recorder.calls[2].reason, ChangeReason::redo);
  EXPECT_EQ(recorder.calls[0].ids, IdSet{a});
  EXPECT_EQ(recorder.calls[0].label, "Fill");
}

TEST(SceneTransactions, merges_hold_across_thousands_of_nodes_and_set_backs) {
  // Enough attribute changes for the merge index to grow many times, with set
  // backs that take changes out and later sets that bring them back.
  constexpr int kElements = 3000;
  std::string text = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'>";
  for (int i = 0; i < kElements; ++i) {
    text += "<rect id='r" + std::to_string(i) + "' fill='#111' stroke='#222' xlink:href='#h'/>";
  }
  text += "</svg>";
  Scene scene(parse_svg(text));
  std::vector<std::uint64_t> ids;
  for (int i = 0; i < kElements; ++i) ids.push_back(nid(scene, "r" + std::to_string(i)));

  Transaction txn = scene.begin("Many");
  for (std::uint64_t id : ids) {
    ASSERT_TRUE(txn.set_attr(id, "fill", "#333"));
    ASSERT_TRUE(txn.set_attr(id, "stroke", std::nullopt));
    // The document spells this attribute xlink:href. The set finds it by its local name and
    // changes that entry instead of adding a second one.
    ASSERT_TRUE(txn.set_attr(id, "href", "#k"));
  }
  ASSERT_EQ(txn.changes.changes.size(), 3u * kElements);
  // Each attribute merges by node and local name: set back, the change goes.
  for (int i = 0; i < kElements; ++i) {
    ASSERT_TRUE(txn.set_attr(ids[i], "fill", "#111"));
    if (i % 2 == 0) ASSERT_TRUE(txn.set_attr(ids[i], "stroke", "#222"));
    ASSERT_TRUE(txn.set_attr(ids[i], "href", "#m"));
  }
  txn.compact();
  // Of the 9000 changes, all 3000 fills and the 1500 strokes of even elements were set back,
  // leaving 3000 href changes and 1500 removed strokes. The count is taken after compact because
  // set-back changes may stay in the list, doing nothing, until then.
  ASSERT_EQ(txn.changes.changes.size(), kElements + kElements / 2u);
  // Set again after the set back: a new change; a second set merges into it.
  for (int i = 0; i < kElements; i += 3) {
    ASSERT_TRUE(txn.set_attr(ids[i], "fill", "#444"));
    ASSERT_TRUE(txn.set_attr(ids[i], "fill", "#555"));
  }
  txn.compact();
  // The fills of every third element come back as 1000 new changes, 5500 in all. The second set,
  // to #555, must merge into the new change and not into the one that was taken out.
  ASSERT_EQ(txn.changes.changes.size(), kElements + kElements / 2u + kElements / 3u);
  scene.commit(txn);
  for (int i = 0; i < kElements; ++i) {
    const Node* node = scene.find(ids[i]);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->attr("fill"), i % 3 == 0 ? "#555" : "#111") << i;
    EXPECT_EQ(node->attr_opt("stroke").has_value(), i % 2 == 0) << i;
    EXPECT_EQ(node->attr("href"), "#m") << i;
  }
  const std::string edited = scene.to_xml();
  expect_undo_and_redo_twice(scene, text, edited);
}

// Setting back, in the order they were set, the changes of a large step
// (a colour preview returning to where it began) moves none of the later
// changes; the step commits, undoes and redoes as if the set backs had gone
// at once, and a step whose every change was set back is empty at once.
TEST(SceneTransactions, set_backs_of_a_large_step_move_no_later_change) {
  constexpr std::size_t kElements = 2000;
  std::string text = "<svg xmlns='http://www.w3.org/2000/svg'>";
  for (std::size_t i = 0; i < kElements; ++i) text += "<rect id='r" + std::to_string(i) + "' fill='#111'/>";
  text += "</svg>";
  Scene scene(parse_svg(text));
  std::vector<std::uint64_t> ids;
  for (std::size_t i = 0; i < kElements; ++i) ids.push_back(nid(scene, "r" + std::to_string(i)));

  Transaction txn = scene.begin("Fill");
  for (std::uint64_t id : ids) ASSERT_TRUE(txn.set_attr(id, "fill", "#333"));
  // Raw pointers to the recorded changes. Comparing them by position later shows that the later
  // records were neither moved nor replaced, which the list's size alone would not prove.
  std::vector<const Change*> records;
  for (const auto& change : txn.changes.changes) records.push_back(change.get());
  // 999 of the 2000 changes, one short of half. The check that nothing moves is made only for this
  // many.
  const std::size_t set_back = kElements / 2 - 1;
  for (std::size_t i = 0; i < set_back; ++i) ASSERT_TRUE(txn.set_attr(ids[i], "fill", "#111"));
  ASSERT_EQ(txn.changes.changes.size(), kElements) << "a set back took its change out and moved the later ones";
  for (std::size_t k = set_back; k < kElements; ++k) ASSERT_EQ(txn.changes.changes[k].get(), records[k]) << k;
  // A later set of a set-back attribute is a change of its own.
  ASSERT_TRUE(txn.set_attr(ids[0], "fill", "#444"));
  txn.compact();
  // 2000 changes less the 999 set back, plus the new one for element 0, gives 1002.
  EXPECT_EQ(txn.changes.changes.size(), kElements - set_back + 1);
  scene.commit(txn);
  for (std::size_t i = 0; i < kElements; ++i) {
    EXPECT_EQ(scene.find(ids[i])->attr("fill"), i == 0 ? "#444" : i < set_back ? "#111" : "#333") << i;
  }
  const std::string edited = scene.to_xml();
  expect_undo_and_redo_twice(scene, text, edited);

  const std::size_t steps = scene.history.size();
  Transaction back = scene.begin("Fill");
  for (std::uint64_t id : ids) ASSERT_TRUE(back.set_attr(id, "fill", "#555"));
  for (std::size_t i = 0; i < kElements; ++i) {
    // Set back means the value each attribute had when this second transaction began, as left by
    // the first step, and not the #111 of the file.
    ASSERT_TRUE(back.set_attr(ids[i], "fill", i == 0 ? "#444" : i < set_back ? "#111" : "#333"));
  }
  // No compact call comes first: once the last change is set back, the list must already be empty,
  // or the commit would record an idle step.
  EXPECT_TRUE(back.changes.changes.empty());
  scene.commit(back);
  EXPECT_EQ(scene.history.size(), steps);
  EXPECT_EQ(scene.to_xml(), edited);
}

TEST(SceneTransactions, two_entries_of_one_local_name_survive_undo_and_redo) {
  // "href" and "xlink:href" share a local name; readers keep repeated names too.
  const std::string doc =
      "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'>"
      "<use id='u' href='#a' xlink:href='#b' x='1'/><rect id='r' style='fill:red' style/></svg>";
  // A set on "href" concerns the first entry of that local name. After it is removed, xlink:href
  // is the only one left with the name, so a following set must bring back the removed entry and
  // not overwrite its neighbour.
  struct Case {
    const char* name;
    std::vector<std::optional<std::string>> values;  // set in turn on "href" of u, "style" of r
  } cases[] = {
      {"remove", {std::nullopt}},
      {"set", {std::string("#c")}},
      {"remove then set", {std::nullopt, std::string("#c")}},
      {"set then remove", {std::string("#c"), std::nullopt}},
      {"remove, set, set back", {std::nullopt, std::string("#c"), std::string("#a")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene scene(parse_svg(doc));
    const std::string before = scene.to_xml();
    Transaction txn = scene.begin("Edit");
    for (const auto& value : c.values) {
      // The view points into the strings held by the case table, which outlives the calls. It
      // stays empty for nullopt, meaning removal, which differs from an empty string.
      std::optional<std::string_view> v;
      if (value) v = *value;
      txn.set_attr(nid(scene, "u"), "href", v);
      txn.set_attr(nid(scene, "r"), "style", v);
    }
    scene.commit(txn);
    const std::string after = scene.to_xml();
    EXPECT_NE(after.find("xlink:href='#b'"), std::string::npos) << after;
    scene.undo();
    EXPECT_EQ(scene.to_xml(), before);
    scene.redo();
    EXPECT_EQ(scene.to_xml(), after);
  }
}

TEST(SceneTransactions, sets_in_place_keep_the_entry_and_undo_to_its_bytes) {
  // Each case: sets on "x" of r in one step, the attribute text after, and
  // the number of changes the step keeps.
  struct Case {
    const char* name;
    const char* attr;
    std::vector<std::optional<std::string>> values;
    const char* after;
    std::size_t changes;
  } cases[] = {
      {"new value", " x = '1'", {std::string("2")}, " x='2'", 1},
      {"same value", " x = '1'", {std::string("1")}, " x = '1'", 0},
      {"a value for a bare name", " x", {std::string("")}, " x=\"\"", 1},
      {"escaped on write", " x=\"&amp;\"", {std::string("<")}, " x=\"&lt;\"", 1},
      {"set then set back", " x='1'", {std::string("2"), std::string("1")}, " x='1'", 0},
      {"set twice", " x='1'", {std::string("2"), std::string("3")}, " x='3'", 1},
      {"remove then the same again", " x='1'", {std::nullopt, std::string("1")}, " x='1'", 0},
      {"remove then another", " x='1'", {std::nullopt, std::string("4")}, " x='4'", 1},
      {"set then remove", " x='1'", {std::string("2"), std::nullopt}, "", 1},
      {"absent, removed", "", {std::nullopt}, "", 0},
      {"absent, added then removed", "", {std::string("5"), std::nullopt}, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Neighbours on both sides make the position visible: an attribute removed and set again must
    // return between y and z, not at the end.
    const std::string before = std::string("<svg><rect id='r' y='0'") + c.attr + " z='9'/></svg>";
    Scene scene(parse_svg(before));
    ASSERT_EQ(scene.to_xml(), before);
    Transaction txn = scene.begin("Edit");
    for (const auto& value : c.values) {
      std::optional<std::string_view> v;
      if (value) v = *value;
      ASSERT_TRUE(txn.set_attr(nid(scene, "r"), "x", v));
    }
    EXPECT_EQ(txn.changes.changes.size(), c.changes);
    scene.commit(txn);
    const std::string after = std::string("<svg><rect id='r' y='0'") + c.after + " z='9'/></svg>";
    EXPECT_EQ(scene.to_xml(), after);
    // A step without changes is not recorded, so there would be nothing for undo to take back.
    if (c.changes == 0) continue;
    for (int round = 0; round < 2; ++round) {
      scene.undo();
      EXPECT_EQ(scene.to_xml(), before);
      scene.redo();
      EXPECT_EQ(scene.to_xml(), after);
    }
  }
  // A value read from the entry it replaces, or from a neighbour.
  Scene scene(parse_svg("<svg><rect id='r' x='1' y='2'/></svg>"));
  const std::uint64_t r = nid(scene, "r");
  Transaction txn = scene.begin("Edit");
  // The value is read out of the very entry being set, so the argument may point into storage that
  // the call rewrites. The set has to cope with that; here it ends as no change, since the value
  // is the same.
  ASSERT_TRUE(txn.set_attr(r, "x", scene.find(r)->find_attr("x")->value));
  ASSERT_TRUE(txn.set_attr(r, "x", scene.find(r)->find_attr("y")->value));
  scene.commit(txn);
  EXPECT_EQ(scene.to_xml(), "<svg><rect id='r' x='2' y='2'/></svg>");
  scene.undo();
  EXPECT_EQ(scene.to_xml(), "<svg><rect id='r' x='1' y='2'/></svg>");
}

TEST(SceneTransactions, new_attributes_take_names_quotes_and_namespace_declarations) {
  Scene scene(parse_svg("<svg><rect id='r' x='1'/><use id='u' href='#r'/><use id='v'/></svg>"));
  const std::uint64_t svg = scene.root.children[0].id;

  Transaction txn = scene.begin("Swatch");
  txn.set_attr(nid(scene, "r"), "se:fill-swatch", "Red");
  txn.set_attr(nid(scene, "u"), "xlink:href", "#v");
  txn.set_attr(nid(scene, "v"), "xlink:href", "#r");
  // Three attributes were set, but the first se: name also needs its namespace, so the declaration
  // on the svg element is recorded as a change of its own, ahead of the attribute that uses it.
  ASSERT_EQ(txn.changes.changes.size(), 4u);
  EXPECT_EQ(static_cast<SetAttrChange*>(txn.changes.changes[0].get())->node_id, svg);
  scene.commit(txn);
  // The new swatch takes the single quotes of the attributes beside it, while the declaration on
  // the bare svg tag gets double quotes. Setting xlink:href on "u" only changes its existing href,
  // as both have the same local name.
  EXPECT_EQ(scene.to_xml(),
            "<svg xmlns:se=\"https://korvi.org/ns/se\"><rect id='r' x='1' se:fill-swatch='Red'/>"
            "<use id='u' href='#v'/><use id='v' xlink:href='#r'/></svg>");

  Transaction again = scene.begin("Swatch");
  again.set_attr(nid(scene, "r"), "se:stroke-swatch", "Blue");
  // The declaration is already in place, so the second swatch needs just its own change.
  EXPECT_EQ(again.changes.changes.size(), 1u);
  scene.commit(again);

  scene.undo();
  scene.undo();
  EXPECT_EQ(scene.to_xml(), "<svg><rect id='r' x='1'/><use id='u' href='#r'/><use id='v'/></svg>");
}

TEST(SceneTransactions, names_that_would_write_markup_are_refused) {
  Scene scene(parse_svg("<svg id='s'/>"));
  Transaction txn = scene.begin("Set");
  // Each of these would end the name early, or open or close markup, if written into a tag as it
  // stands. The accepted name below shows that dashes, dots, underscores, colons and non-ASCII
  // letters remain usable.
  for (const char* bad : {"", "x onload", "a=\"1\"", "x/", "<g", "a\"b", "a'b", "a>b", "a&b", "a\nb"}) {
    EXPECT_FALSE(txn.set_attr(nid(scene, "s"), bad, "1")) << bad;
  }
  EXPECT_TRUE(txn.set_attr(nid(scene, "s"), "data-wexo-x.y_z:\xc3\xa9", "1"));
  EXPECT_FALSE(txn.set_attr(999, "fill", "1"));
  EXPECT_EQ(txn.changes.changes.size(), 1u);
  scene.commit(txn);
}

TEST(SceneTransactions, inserted_subtrees_get_fresh_ids_and_undo_takes_them_out) {
  Scene scene(parse_svg(kDoc));
  const std::uint64_t layer = nid(scene, "layer");
  const std::uint64_t first_free = scene.next_id;
  // The tail, end tag and self_closing flag are set by hand so that the group is written as an
  // open tag with content and a closing tag, which its two children need.
  Node group = make_element("g", {{"id", "new"}});
  group.tail = ">";
  group.end_tag = "</g>";
  group.self_closing = false;
  group.children.push_back(make_element("circle", {}));
  group.children.push_back(make_element("rect", {}));

  Transaction txn = scene.begin("Paste");
  // An unknown parent is refused with 0 and uses up no ids: the next insert still gets first_free.
  EXPECT_EQ(txn.insert(999, 0, group), 0u);
  // Index 99 is past the end, so the group is appended as the fourth child. Ids are then given out
  // parent first, followed by its children in order.
  const std::uint64_t id = txn.insert(layer, 99, group);
  scene.commit(txn);
  EXPECT_EQ(id, first_free);
  const Node& parent = *scene.find(layer);
  ASSERT_EQ(parent.children.size(), 4u);
  EXPECT_EQ(parent.children[3].id, first_free);
  EXPECT_EQ(parent.children[3].children[0].id, first_free + 1);
  EXPECT_EQ(parent.children[3].children[1].id, first_free + 2);

  scene.undo();
  EXPECT_EQ(scene.find(layer)->children.size(), 3u);
  EXPECT_EQ(scene.find(id), nullptr);
  scene.redo();
  EXPECT_EQ(scene.find(layer)->children.back().id, id);

  // Ids a caller kept are never handed out again.
  Node kept = make_element("rect", {});
  // A preset id is kept on insert and pushes the counter past it, so the next new node gets 5001.
  // Without that, a later node could be given the same id.
  kept.id = 5000;
  Transaction keep = scene.begin("Paste");
  keep.insert(layer, 0, kept);
  const std::uint64_t fresh = keep.insert(layer, 0, make_element("rect", {}));
  scene.commit(keep);
  EXPECT_EQ(fresh, 5001u);
}

TEST(SceneTransactions, remove_and_move_are_undone_in_place) {
  Scene scene(parse_svg(kDoc));
  const std::uint64_t layer = nid(scene, "layer");
  const std::uint64_t other = nid(scene, "other");
  const std::uint64_t a = nid(scene, "a");
  const std::uint64_t b = nid(scene, "b");
  const std::string original = scene.to_xml();
  // Joins the id attributes of the children, so "abc" stands for the rects in their original
  // order.
  auto order = [&](std::uint64_t parent) {
    std::string ids;
    for (const Node& child : scene.find(parent)->children) ids += child.attr("id");
    return ids;
  };

  Transaction removal = scene.begin("Delete");
  EXPECT_FALSE(removal.remove(999));
  EXPECT_FALSE(removal.remove(scene.root.id));
  EXPECT_TRUE(removal.remove(b));
  scene.commit(removal);
  EXPECT_EQ(order(layer), "ac");
  scene.undo();
  EXPECT_EQ(order(layer), "abc");
  EXPECT_EQ(scene.find(b)->id, b);

  Transaction last = scene.begin("Move");
  EXPECT_TRUE(last.move(a, layer, 5));
  scene.commit(last);
  EXPECT_EQ(order(layer), "bca");
  scene.undo();
  EXPECT_EQ(order(layer), "abc");

  Transaction forward = scene.begin("Move");
  // The index counts positions after the node has been taken out: without "a" the list is "bc",
  // and slot 1 gives "bac". Counted before removal, the move would change nothing.
  EXPECT_TRUE(forward.move(a, layer, 1));
  scene.commit(forward);
  EXPECT_EQ(order(layer), "bac");
  scene.undo();

  Transaction across = scene.begin("Move");
  EXPECT_TRUE(across.move(b, other, 0));
  // Moving a node into its own descendant, or into itself below, would cut the subtree off from
  // the root, so both are refused. The refusals leave the earlier move of "b" in the same
  // transaction intact.
  EXPECT_FALSE(across.move(layer, a, 0));
  EXPECT_FALSE(across.move(layer, layer, 0));
  EXPECT_FALSE(across.move(a, 999, 0));
  EXPECT_FALSE(across.move(999, layer, 0));
  scene.commit(across);
  EXPECT_EQ(order(layer), "ac");
  EXPECT_EQ(order(other), "b");
  scene.undo();
  EXPECT_EQ(scene.to_xml(), original);
}

TEST(SceneHistory, a_commit_after_undo_drops_the_redo_tail_and_the_lost_save) {
  Scene scene(parse_svg(kDoc));
  const std::uint64_t a = nid(scene, "a");
  auto step = [&](const char* value) {
    Transaction txn = scene.begin(std::string("Fill ") + value);
    txn.set_attr(a, "fill", value);
    scene.commit(txn);
  };
  step("1");
  step("2");
  // Marks the state after step 2 as saved. The new step made after two undos discards that state,
  // and -1 then says that no position matches the save; undoing further must not bring it back.
  scene.clean_position = static_cast<std::int64_t>(scene.position);
  scene.undo();
  scene.undo();
  EXPECT_EQ(scene.position, 0u);
  step("3");
  EXPECT_EQ(scene.history.size(), 1u);
  EXPECT_EQ(scene.history[0].label, "Fill 3");
  EXPECT_EQ(scene.clean_position, -1);
  scene.undo();
  EXPECT_EQ(scene.clean_position, -1);
  scene.undo();  // nothing at the start
  EXPECT_EQ(scene.position, 0u);
  scene.redo();
  scene.redo();  // nothing at the end
  EXPECT_EQ(scene.position, 1u);

  // Clears the steps but keeps the document as it is now, and counts this state as clean at
  // position 0.
  scene.reset_undo();
  EXPECT_TRUE(scene.history.empty());
  EXPECT_EQ(scene.position, 0u);
  EXPECT_EQ(scene.clean_position, 0);
  EXPECT_EQ(scene.find(a)->attr("fill"), "3");
}

TEST(SceneHistory, selections_follow_commit_undo_redo_and_rollback) {
  Scene scene(parse_svg(kDoc));
  Recorder recorder;
  scene.observers.push_back(&recorder);
  const std::uint64_t a = nid(scene, "a");
  const std::uint64_t b = nid(scene, "b");
  scene.selection = {a};

  Transaction txn = scene.begin("Select");
  EXPECT_TRUE(scene.in_transaction);
  txn.set_attr(b, "fill", "red");
  txn.set_selection({b});
  scene.commit(txn);
  EXPECT_FALSE(scene.in_transaction);
  EXPECT_EQ(scene.selection, std::vector<std::uint64_t>{b});
  scene.undo();
  EXPECT_EQ(scene.selection, std::vector<std::uint64_t>{a});
  scene.redo();
  EXPECT_EQ(scene.selection, std::vector<std::uint64_t>{b});

  Transaction preview = scene.begin("transform-preview", true);
  EXPECT_TRUE(preview.preview);
  preview.set_attr(a, "transform", "translate(5)");
  preview.set_selection({a, b});
  // Rolling back restores the selection from before begin along with the attributes, and observers
  // hear of it as an undo. The change list itself is kept, as the size check below shows.
  preview.rollback();
  EXPECT_FALSE(scene.in_transaction);
  EXPECT_EQ(scene.selection, std::vector<std::uint64_t>{b});
  EXPECT_FALSE(scene.find(a)->attr_opt("transform").has_value());
  EXPECT_EQ(recorder.calls.back().reason, ChangeReason::undo);
  EXPECT_EQ(recorder.calls.back().ids, IdSet{a});
  EXPECT_EQ(preview.changes.changes.size(), 1u);

  Transaction gradient = scene.begin("gradient-preview", true);
  gradient.set_attr(a, "fill", "url(#g)");
  // The preview was opened under a working label; committing it records the step under the label
  // given here.
  scene.commit_preview(gradient, "Gradient");
  EXPECT_EQ(scene.history.back().label, "Gradient");

  const std::size_t size = scene.history.size();
  Transaction housekeeping = scene.begin("Layers");
  housekeeping.set_attr(nid(scene, "layer"), "class", "layer");
  housekeeping.set_selection({});
  // The edit and the cleared selection take effect and observers are told of a commit, yet no step
  // is added, so undo will not take it back.
  scene.commit_untracked(housekeeping);
  EXPECT_EQ(scene.history.size(), size);
  EXPECT_EQ(scene.find(nid(scene, "layer"))->attr("class"), "layer");
  EXPECT_TRUE(scene.selection.empty());
  EXPECT_EQ(recorder.calls.back().reason, ChangeReason::commit);
}

TEST(SceneHistory, a_transaction_destroyed_while_open_rolls_back) {
  Scene scene(parse_svg(kDoc));
  Recorder recorder;
  scene.observers.push_back(&recorder);
  const std::uint64_t a = nid(scene, "a");
  const std::uint64_t b = nid(scene, "b");
  const std::string original = scene.to_xml();
  scene.selection = {a};

  {
    // Never committed: leaving the block runs its destructor, which must undo the attribute, the
    // removal and the selection together and tell observers once.
    Transaction dropped = scene.begin("Fill");
    dropped.set_attr(a, "fill", "red");
    dropped.remove(b);
    dropped.set_selection({b});
  }
  EXPECT_FALSE(scene.in_transaction);
  EXPECT_EQ(scene.to_xml(), original);
  EXPECT_EQ(scene.selection, std::vector<std::uint64_t>{a});
  ASSERT_EQ(recorder.calls.size(), 1u);
  EXPECT_EQ(recorder.calls[0].reason, ChangeReason::undo);
  EXPECT_TRUE(scene.history.empty());

  // Moving hands the edit on: the moved-from one rolls nothing back, and
  // assigning over an open transaction rolls that one back first.
  Transaction kept;
  {
    Transaction moved = scene.begin("Fill");
    moved.set_attr(a, "fill", "red");
    kept = std::move(moved);
  }
  EXPECT_EQ(scene.find(a)->attr("fill"), "red");
  EXPECT_TRUE(scene.in_transaction);
  // begin runs before the assignment, so two transactions are open for a moment. Rolling back the
  // old one must not clear the in_transaction flag, which now belongs to the new one.
  kept = scene.begin("Stroke");
  EXPECT_EQ(scene.find(a)->attr("fill"), "blue");
  EXPECT_TRUE(scene.in_transaction);
  kept.set_attr(a, "stroke", "green");
  scene.commit(kept);
  EXPECT_FALSE(scene.in_transaction);
  ASSERT_EQ(scene.history.size(), 1u);
  EXPECT_EQ(scene.history[0].label, "Stroke");

  // Committed or rolled-back transactions change nothing when destroyed.
  { Transaction done = std::move(kept); }
  EXPECT_EQ(scene.find(a)->attr("stroke"), "green");
  EXPECT_EQ(scene.position, 1u);
}

TEST(SceneHistory, observers_may_detach_while_being_told) {
  Scene scene(parse_svg(kDoc));
  // Removes itself from the observer list from inside its own notification, while the scene is
  // still going through the observers.
  struct Detacher : UndoObserver {
    Scene* scene = nullptr;
    int calls = 0;
    void changed(const ChangeSet&, ChangeReason, const IdSet&) override {
      ++calls;
      std::erase(scene->observers, this);
    }
  } first;
  first.scene = &scene;
  Recorder second;
  // The order matters: the one that detaches comes first, so its removal shifts the second to the
  // front. A loop that simply stepped on by index through the live list would miss it.
  scene.observers = {&first, &second};
  Transaction txn = scene.begin("Fill");
  txn.set_attr(nid(scene, "a"), "fill", "red");
  scene.commit(txn);
  EXPECT_EQ(first.calls, 1);
  EXPECT_EQ(second.calls.size(), 1u);
  EXPECT_EQ(scene.observers, std::vector<UndoObserver*>{&second});
}

TEST(SceneHistory, ordered_attribute_lists_replace_and_restore) {
  Scene scene(parse_svg("<svg><rect id='r' b='2' a='1'/></svg>"));
  const std::uint64_t r = nid(scene, "r");
  // A copy, because the node's own list must stay as it is until set_attrs replaces it. Entries 1
  // and 2 are b and a; the id stays in front.
  std::vector<Attr> list = scene.find(r)->attrs;
  std::swap(list[1], list[2]);
  Transaction txn = scene.begin("Order");
  EXPECT_TRUE(txn.set_attrs(r, list));
  EXPECT_FALSE(txn.set_attrs(999, list));
  scene.commit(txn);
  EXPECT_EQ(scene.to_xml(), "<svg><rect id='r' a='1' b='2'/></svg>");
  // Reordering changes no single value, so it is recorded as a change of the whole list and undone
  // as one.
  EXPECT_EQ(scene.history[0].changes[0]->kind(), ChangeKind::set_ordered_attrs);
  scene.undo();
  EXPECT_EQ(scene.to_xml(), "<svg><rect id='r' b='2' a='1'/></svg>");
}

}  // namespace
}  // namespace svgscene
