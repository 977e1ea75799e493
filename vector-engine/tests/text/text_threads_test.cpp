/*
 * Checks area texts threaded into one story: each frame names the next in data-wexo-thread-next,
 * shows the lines that fit and hands the rest on. The head's data-wexo-text holds the full story,
 * while a later frame's holds the story from that frame onwards, overflow included. A test builds
 * a scene from markup, opens an editor on one frame, calls a thread operation, and compares
 * attributes, laid-out lines and history labels. The operations write through the editor's open
 * transaction, and flush closes it as one undo step, so history is looked at after a flush.
 */
#include "vector-engine/text/text_threads.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vector-engine/tests/area_text_support.h"
#include "vector-engine/tests/scene_fixture.h"
#include "vector-engine/text/text_editor.h"
#include "vector-engine/text/text_links.h"

namespace svgscene {
namespace {

using testing::frame_lines;
using testing::SceneFixture;

// Frames of 60 × 30 at size 20: one line of six characters each.
std::string frame(const char* id, int y, const std::string& extra = "") {
  // At half an em a character is 10 wide, so 60 / 10 gives the six. Words of three letters thus go
  // one to a frame, as "aaa bbb" needs seven. The extra attributes are pasted in as they are, so
  // their text must already be escaped for XML.
  return std::string("<text id=\"") + id + "\" y=\"" + std::to_string(y) +
         R"(" font-size="20" data-wexo-area="60,30" )" + extra + "/>";
}

// An editor on the frame with the half-em measure, as the canvas makes one.
struct Session {
  // The measure is set before anything is laid out, so line breaks follow from character counts
  // and not from the fonts installed.
  Session(SceneFixture& f, const char* id) : editor(f.scene, f.id(id)) { editor.area_measure = testing::half_em; }
  TextEditor editor;
};

// The first flag asks for at least two area texts, none of them threaded. The other two ask for a
// frame that is part of a thread: d counts because c points to it, and e counts although its link
// leads nowhere. A path, a point text or a frame already threaded in the selection clears the
// first flag.
TEST(TextThreads, caps_follow_the_selection) {
  SceneFixture f(frame("a", 0, R"(data-wexo-text="x")") + frame("b", 100) +
                 frame("c", 200, R"(data-wexo-thread-next="d")") + frame("d", 300) +
                 frame("e", 400, R"(data-wexo-thread-next="nowhere")") + R"(<path id="p"/><text id="pt"/>)");
  struct Case {
    std::vector<const char*> ids;
    ThreadCaps caps;
  } cases[] = {
      {{"a", "b"}, {true, false, false}},
      {{"a"}, {false, false, false}},
      {{"c"}, {false, true, true}},
      {{"d"}, {false, true, true}},
      {{"e"}, {false, true, true}},
      {{"a", "p"}, {false, false, false}},
      {{"a", "pt"}, {false, false, false}},
      {{"a", "d"}, {false, false, false}},
  };
  for (const Case& c : cases) {
    // Every selection starts with id 0, which stands for no element. The expected caps are those
    // of the named elements alone, so the 0 must not count as a frame or spoil the selection.
    std::vector<std::uint64_t> ids{0};
    for (const char* id : c.ids) ids.push_back(f.id(id));
    EXPECT_EQ(thread_caps(f.scene, ids), c.caps) << c.ids[0] << " +" << c.ids.size() - 1;
  }
  EXPECT_EQ(thread_head(f.scene, f.id("d")), f.id("c"));
  // A link to an id that is not in the scene reads as no next frame, though the attribute is
  // there.
  EXPECT_EQ(thread_next_of(f.scene, f.id("e")), 0u);
  // pt is a text without data-wexo-area; that attribute is what makes an area text.
  EXPECT_FALSE(is_area_text(f.scene, f.id("pt")));
  EXPECT_EQ(element_id(f.scene, f.id("a")), "a");
}

// With a and b pointing at each other there is no first frame, so a walk back to the head must end
// by itself and settle on the frame it was asked about. The links are written once as "#b" and
// once as "a"; both forms resolve.
TEST(TextThreads, linked_loops_have_each_frame_as_their_head) {
  SceneFixture f(frame("a", 0, R"(data-wexo-thread-next="#b" data-wexo-text="one two three")") +
                 frame("b", 100, R"(data-wexo-thread-next="a")"));
  EXPECT_EQ(thread_head(f.scene, f.id("a")), f.id("a"));
  EXPECT_EQ(thread_head(f.scene, f.id("b")), f.id("b"));
  Session s(f, "a");
  Transaction tx = f.scene.begin("layout");
  // Goes round the loop once, starting at a: a takes "one", b takes "two", and "three" stays in b
  // as overflow instead of coming back to a.
  s.editor.reflow_thread(f.id("a"), tx);
  f.scene.commit(tx);
  EXPECT_EQ(frame_lines(f.scene, "a"), (std::vector<std::string>{"one"}));
  EXPECT_EQ(frame_lines(f.scene, "b"), (std::vector<std::string>{"two"}));
  EXPECT_EQ(f.attr("b", "data-wexo-text"), "two three");
}

TEST(TextThreads, create_joins_the_stories_and_links_the_frames) {
  SceneFixture f(frame("a", 0, R"(data-wexo-text="one")") + R"(<text y="100" font-size="20" data-wexo-area="60,30" data-wexo-text=""/>)" +
                 frame("c", 200, R"(data-wexo-text="three &amp;")"));
  const std::uint64_t b = f.scene.root.children[0].children[1].id;  // the frame without an id
  Session s(f, "a");
  // A thread needs at least two frames.
  EXPECT_FALSE(thread_create(s.editor, {f.id("a")}));
  // Both frames are free, yet a list that begins with c is refused while the editor stands on a.
  EXPECT_FALSE(thread_create(s.editor, {f.id("c"), f.id("a")}));
  ASSERT_TRUE(thread_create(s.editor, {f.id("a"), b, f.id("c")}));
  s.editor.flush();
  // One step only: the two refused calls above left nothing in the history.
  ASSERT_EQ(f.scene.history.size(), 1u);
  EXPECT_EQ(f.scene.history[0].label, "Create Threaded Text");
  // Links go by id, so a frame without one has to be given one before a can point to it.
  const std::string fresh = element_id(f.scene, b);
  EXPECT_FALSE(fresh.empty());
  EXPECT_EQ(f.attr("a", "data-wexo-thread-next"), fresh);
  EXPECT_EQ(f.scene.find(b)->attr("data-wexo-thread-next"), "c");
  // The stories join with a newline between them. The middle frame's is empty and adds none, so
  // there is one newline and not two.
  EXPECT_EQ(f.attr("a", "data-wexo-text"), "one\nthree &amp;");
  EXPECT_EQ(frame_lines(f.scene, "a"), (std::vector<std::string>{"one"}));
  // The newline ends a's part and belongs to it, so b's part starts with the next word.
  EXPECT_EQ(f.scene.find(b)->attr("data-wexo-text"), "three &amp;");
  // "three &" is seven characters, one too many for b, so the ampersand moves on to c.
  EXPECT_EQ(frame_lines(f.scene, "c"), std::vector<std::string>{"&amp;"});
  // Already threaded frames cannot be threaded again.
  Session again(f, "a");
  EXPECT_FALSE(thread_create(again.editor, {f.id("a"), f.id("c")}));
}

// Three cases: a frame in the middle, the head, and a frame whose link leads nowhere. In the first
// two the whole story stays with the remaining frames and the released one ends up empty.
TEST(TextThreads, release_leaves_the_story_with_the_others) {
  const std::string three = frame("a", 0, R"(data-wexo-thread-next="b" data-wexo-text="aaa bbb ccc ddd")") +
                            frame("b", 100, R"(data-wexo-thread-next="c")") + frame("c", 200);
  {
    SceneFixture f(three);
    Session s(f, "b");
    ASSERT_TRUE(thread_release(s.editor));
    s.editor.flush();
    // The frame before takes over the released frame's link, so c stays in the thread and now
    // shows "bbb", the second word.
    EXPECT_EQ(f.attr("a", "data-wexo-thread-next"), "c");
    EXPECT_FALSE(f.has("b", "data-wexo-thread-next"));
    EXPECT_EQ(f.attr("a", "data-wexo-text"), "aaa bbb ccc ddd");
    EXPECT_EQ(f.attr("b", "data-wexo-text"), "");
    // An empty frame is still laid out, as one empty line.
    EXPECT_EQ(frame_lines(f.scene, "b"), std::vector<std::string>{""});
    EXPECT_EQ(frame_lines(f.scene, "c"), (std::vector<std::string>{"bbb"}));
    EXPECT_EQ(f.scene.history.back().label, "Release Threaded Text");
  }
  {
    SceneFixture f(three);
    Session s(f, "a");
    ASSERT_TRUE(thread_release(s.editor));
    s.editor.flush();
    // With the head gone the next frame becomes the head and must receive the full story, not just
    // the part it held.
    EXPECT_EQ(f.attr("b", "data-wexo-text"), "aaa bbb ccc ddd");
    EXPECT_EQ(frame_lines(f.scene, "b"), (std::vector<std::string>{"aaa"}));
    EXPECT_EQ(frame_lines(f.scene, "c"), (std::vector<std::string>{"bbb"}));
    EXPECT_EQ(f.attr("a", "data-wexo-text"), "");
  }
  {
    SceneFixture f(frame("a", 0, R"(data-wexo-thread-next="gone" data-wexo-text="kept")"));
    Session s(f, "a");
    ASSERT_TRUE(thread_release(s.editor));
    // No other frame can take the story here, so the released frame keeps it.
    EXPECT_EQ(f.attr("a", "data-wexo-text"), "kept");
    EXPECT_FALSE(f.has("a", "data-wexo-thread-next"));
    Session none(f, "a");
    none.editor.flush();
    // The link is gone by now, and a frame outside any thread has nothing to release.
    EXPECT_FALSE(thread_release(none.editor));
  }
}

TEST(TextThreads, remove_threading_keeps_what_each_frame_showed) {
  SceneFixture f(frame("a", 0, R"(data-wexo-thread-next="b" data-wexo-text="aaa bbb ccc ddd")") +
                 frame("b", 100, R"(data-wexo-thread-next="c")") + frame("c", 200));
  Session s(f, "b");
  // Removal keeps the part each frame holds, so the thread is laid out first to give b and c
  // theirs. The relayout needs an open step, hence ensure_tx before it.
  s.editor.ensure_tx();
  s.editor.relayout_thread_in_edit(f.id("a"));
  s.editor.flush();
  ASSERT_TRUE(thread_remove(s.editor));
  s.editor.flush();
  // The space at a break stays with the frame before it, so the three parts put together give the
  // original story again.
  EXPECT_EQ(f.attr("a", "data-wexo-text"), "aaa ");
  EXPECT_EQ(f.attr("b", "data-wexo-text"), "bbb ");
  // The last frame also keeps what did not fit: "ccc" shows and " ddd" remains as its overflow.
  EXPECT_EQ(f.attr("c", "data-wexo-text"), "ccc ddd");
  for (const char* id : {"a", "b", "c"}) EXPECT_FALSE(f.has(id, "data-wexo-thread-next")) << id;
  EXPECT_EQ(frame_lines(f.scene, "c"), (std::vector<std::string>{"ccc"}));
  EXPECT_EQ(f.scene.history.back().label, "Remove Threading");

  SceneFixture single(frame("a", 0, R"(data-wexo-thread-next="gone" data-wexo-text="stays")"));
  Session one(single, "a");
  ASSERT_TRUE(thread_remove(one.editor));
  EXPECT_EQ(single.attr("a", "data-wexo-text"), "stays");
  EXPECT_FALSE(single.has("a", "data-wexo-thread-next"));
  // The first call took the link away, so there is no threading left to remove.
  EXPECT_FALSE(thread_remove(one.editor));
}

TEST(TextThreads, attaching_appends_the_targets_story) {
  struct Case {
    const char* head_story;
    const char* expected;
  } cases[] = {{"A", "A\nB"}, {"", "B"}};
  // An empty head story is replaced by the target's, with no newline in front: "" and "B" give
  // "B", while "A" and "B" give "A\nB". The target has no id in the markup and is given one for
  // the link.
  for (const Case& c : cases) {
    SceneFixture f(frame("a", 0, std::string("data-wexo-text=\"") + c.head_story + "\"") +
                   R"(<text y="100" font-size="20" data-wexo-area="60,30" data-wexo-text="B"/>)");
    const std::uint64_t target = f.scene.root.children[0].children[1].id;
    Session s(f, "a");
    ASSERT_TRUE(thread_link(s.editor, target));
    s.editor.flush();
    EXPECT_EQ(f.attr("a", "data-wexo-text"), c.expected);
    EXPECT_EQ(f.attr("a", "data-wexo-thread-next"), element_id(f.scene, target));
    EXPECT_FALSE(element_id(f.scene, target).empty());
    EXPECT_EQ(f.scene.history.back().label, "Link Threaded Text");
  }
}

TEST(TextThreads, attaching_is_refused_inside_other_threads_and_loops) {
  SceneFixture f(frame("a", 0, R"(data-wexo-thread-next="b" data-wexo-text="x")") + frame("b", 100) +
                 frame("c", 200, R"(data-wexo-text="y")"));
  const std::string before = f.scene.to_xml();
  Session on_c(f, "c");
  EXPECT_FALSE(thread_link(on_c.editor, f.id("b")));  // b follows a
  Session on_b(f, "b");
  EXPECT_FALSE(thread_link(on_b.editor, f.id("a")));  // b is reachable from a
  Session on_a(f, "a");
  EXPECT_FALSE(thread_link(on_a.editor, f.id("b")));  // already the next frame
  EXPECT_FALSE(thread_link(on_a.editor, f.id("a")));
  // A refusal must come before any step is opened; otherwise a later flush could add to the
  // history for a call that did nothing.
  EXPECT_FALSE(on_a.editor.tx.has_value());
  EXPECT_EQ(f.scene.to_xml(), before);
  EXPECT_TRUE(f.scene.history.empty());
}

// Linking a frame after one that already has a successor puts it between
// them: the successor stays in the thread instead of keeping a stale part of
// the story on its own.
TEST(TextThreads, attaching_before_a_successor_keeps_it_in_the_thread) {
  SceneFixture f(frame("a", 0, R"(data-wexo-thread-next="b" data-wexo-text="aaa bbb ccc")") +
                 frame("b", 100, R"(data-wexo-text="bbb ccc")") + frame("t", 200, R"(data-wexo-text="ttt")"));
  Session s(f, "a");
  ASSERT_TRUE(thread_link(s.editor, f.id("t")));
  s.editor.flush();
  EXPECT_EQ(f.attr("a", "data-wexo-thread-next"), "t");
  EXPECT_EQ(f.attr("t", "data-wexo-thread-next"), "b");
  // b's "bbb ccc" is its share of a's story and not a story of its own, so only "ttt" is appended.
  // Adding b's text as well would double those words.
  EXPECT_EQ(f.attr("a", "data-wexo-text"), "aaa bbb ccc\nttt");
  EXPECT_EQ(frame_lines(f.scene, "a"), (std::vector<std::string>{"aaa"}));
  EXPECT_EQ(frame_lines(f.scene, "t"), (std::vector<std::string>{"bbb"}));
  EXPECT_EQ(frame_lines(f.scene, "b"), (std::vector<std::string>{"ccc"}));
  // b shows "ccc"; the newline and "ttt" are still to come and stay with it as overflow.
  EXPECT_EQ(f.attr("b", "data-wexo-text"), "ccc\nttt");
  EXPECT_EQ(thread_head(f.scene, f.id("b")), f.id("a"));
}

// The text is stored as UTF-8 but the style ranges count UTF-16 units. The é is two bytes and one
// unit, the emoji four bytes and two units, so unit 3 is byte 6. Counting bytes or characters
// would put the bold on something other than x.
TEST(TextThreads, the_first_frame_writes_its_styled_runs_at_utf16_places) {
  // "é😀x yyy": the emoji counts two UTF-16 units, so x sits at unit 3.
  SceneFixture f(frame("a", 0,
                       "data-wexo-thread-next=\"b\" data-wexo-text=\"\xC3\xA9\xF0\x9F\x98\x80x yyy\" "
                       "data-wexo-charstyles=\"W3sicyI6MywiZSI6NCwic3QiOnsiZnciOiJib2xkIn19XQ==\"") +
                 frame("b", 100, R"(data-wexo-charstyles="stale")"));
  Session s(f, "a");
  Transaction tx = f.scene.begin("layout");
  s.editor.reflow_thread(f.id("a"), tx);
  f.scene.commit(tx);
  EXPECT_EQ(testing::frame_children(f.scene, "a"),
            "<tspan x=\"0\" y=\"16\" xml:space=\"preserve\">\xC3\xA9\xF0\x9F\x98\x80"
            R"(<tspan style="font-weight:bold;" xml:space="preserve">x</tspan></tspan>)");
  // The styles belong to the story and are kept on the head, so a copy left on a later frame is
  // dropped by the layout.
  EXPECT_FALSE(f.has("b", "data-wexo-charstyles"));
  EXPECT_EQ(frame_lines(f.scene, "b"), (std::vector<std::string>{"yyy"}));
}

// The relayout writes into the editor's own transaction and does nothing while there is none, so a
// caller has to open the step first.
TEST(TextThreads, an_open_edit_can_lay_its_thread_out_again) {
  SceneFixture f(frame("a", 0, R"(data-wexo-thread-next="b" data-wexo-text="aaa bbb")") + frame("b", 100));
  Session s(f, "b");
  s.editor.relayout_thread_in_edit(f.id("a"));
  EXPECT_FALSE(f.has("b", "data-wexo-text"));  // nothing without an open step
  s.editor.ensure_tx();
  s.editor.relayout_thread_in_edit(f.id("a"));
  s.editor.flush();
  EXPECT_EQ(f.attr("b", "data-wexo-text"), "bbb");
  EXPECT_EQ(f.scene.history.back().label, "Text");
}

TEST(TextThreads, an_edit_in_a_later_frame_reaches_the_heads_story) {
  SceneFixture f(frame("a", 0, R"(data-wexo-thread-next="b" data-wexo-text="aaa bbb ccc")") +
                 frame("b", 100, R"(data-wexo-thread-next="c")") + frame("c", 200));
  {
    // Lays the story out from the head so that b holds "bbb ccc" before it is edited.
    Session head(f, "a");
    head.editor.ensure_tx();
    head.editor.write_back();
    head.editor.flush();
  }
  ASSERT_EQ(f.attr("b", "data-wexo-text"), "bbb ccc");
  {
    Session s(f, "b");
    // Caret 0 in b is place 4 in the head's story, just after "aaa ". The insertion must be
    // carried over by that distance to give "aaa new bbb ccc".
    s.editor.set_caret(0);
    s.editor.insert_text("new ");
    s.editor.flush();
  }
  EXPECT_EQ(f.attr("a", "data-wexo-text"), "aaa new bbb ccc");
  // The head laid out again keeps the edit.
  {
    // This layout starts from the head's own story and rewrites the later frames. An edit kept
    // only in b would be lost here.
    Session head(f, "a");
    head.editor.ensure_tx();
    head.editor.write_back();
    head.editor.flush();
  }
  EXPECT_EQ(frame_lines(f.scene, "a"), std::vector<std::string>{"aaa"});
  EXPECT_EQ(frame_lines(f.scene, "b"), std::vector<std::string>{"new"});
  // "new bbb" is seven characters, so "bbb" is pushed from b into c and "ccc" overflows.
  EXPECT_EQ(frame_lines(f.scene, "c"), std::vector<std::string>{"bbb"});
  // Undo takes the edit back out of the head.
  f.scene.undo();
  f.scene.undo();
  EXPECT_EQ(f.attr("a", "data-wexo-text"), "aaa bbb ccc");
}

}  // namespace
}  // namespace svgscene
