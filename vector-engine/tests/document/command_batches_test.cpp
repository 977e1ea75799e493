// Commands that remove, replace, insert or move many siblings make each kind
// of edit as one batch: they give the tree, ids and selection they gave when
// each edit went alone, undo to the tree they started from and redo to their
// result, and move each sibling of a long list about once, not once per edit.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "vector-engine/commands/guides.h"
#include "vector-engine/commands/layers.h"
#include "vector-engine/commands/path_effect_commands.h"
#include "vector-engine/commands/vector_eraser.h"
#include "vector-engine/effects/hatch_fills.h"
#include "vector-engine/objects/blends.h"
#include "vector-engine/objects/compound_paths.h"
#include "vector-engine/objects/expand_brush_strokes.h"
#include "vector-engine/objects/symbols.h"
#include "vector-engine/scene/changes.h"
#include "vector-engine/scene/scene.h"
#include "vector-engine/scene/transaction.h"
#include "vector-engine/tests/scene_fixture.h"
#include "vector-engine/tests/test_trees.h"
#include "vector-engine/text/text_element_edits.h"

namespace svgscene {
namespace {

using testing::counting_ids;
using testing::nid;
using testing::nids;

// The raw string needs its own delimiter because the markup contains a bracket followed by a
// quote, as in translate(10,0), which would end a plain one. Line breaks between elements matter:
// the numbers missing from the expected trees (3, 7, 11, 13 and so on) fall just where those
// breaks stand, so adding or joining lines here shifts the numbers after them. The parsed document
// takes the numbers 1 to 49, which is why the first node a command makes on the untouched scene is
// 50.
constexpr const char* kScene = R"~(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">
<defs id="d"><symbol id="sy" viewBox="0 0 1 1"><rect width="1" height="1"/></symbol></defs>
<g id="layer"><title>One</title>
<rect id="a" x="1" y="1" width="5" height="5" fill="red"/>
<use id="u1" href="#sy"/>
<ellipse id="e" cx="20" cy="20" rx="3" ry="2" fill="blue"/>
<g id="g1" transform="translate(10,0)"><rect id="b" width="4" height="4"/></g>
<rect id="i" x="50" width="3" height="3" stroke="blue"/>
<use id="u2" href="#sy"/>
<text id="t" x="0" y="90"><tspan id="t1">ab</tspan><tspan id="t2">cd</tspan><tspan id="t3">Ef</tspan></text>
<g id="s" class="wexo-brush-stroke" data-wexo-brush-spine="M0 0H10" data-wexo-brush-id="b" data-wexo-brush-def="{}"><use id="su1" href="#a"/><rect id="m" width="1" height="1"/><use id="su2" href="#i"/></g>
</g>
<g id="layer2"><title>Two</title><rect id="p" width="1" height="1"/><rect id="q" x="2" width="1" height="1"/></g>
<g id="layer3"><title>Three</title><circle id="c" cx="60" cy="60" r="4"/></g>
</svg>)~";

// Pairs a node with one fixed 20 by 20 square, whatever the node's real shape, so the cells of a
// hatch depend on the spacing alone. The id must exist in the scene when this is called. Callers
// that work on a hatch group already in the tree set existing and attrs.id on the result; the
// expected trees show counted names such as new1 for the groups that get no id here.
HatchTarget hatch_target(const Scene& s, std::string_view id) {
  HatchTarget t;
  t.node = nid(s, id);
  t.outline = "M0 0L20 0L20 20L0 20Z";
  // The box has to agree with the outline: the outline becomes the clip path, while the grid of
  // cells runs over the box. With spacing 5 the cells stand at 0, 5, 10, 15 and 20 both ways, 25
  // in all, both edges included.
  t.box = {0, 0, 20, 20};
  // Filled by position, so the values must follow the order in which the fields are declared. The
  // outline is copied from the line set above and therefore has to come after it. In the result it
  // reads back as data-wexo-hatch-src and "def" as data-wexo-hatch-def.
  t.attrs = {t.outline, "", "def", false, "", ""};
  return t;
}

// The motif is one unit square and the callers pass its box as {0, 0, 1, 1}, so each copy is
// shifted by translate(-0.5,-0.5) to centre it on its grid point. With the spacing of 10 the 20 by
// 20 target gets 3 by 3 cells; tests that want another count change spacing on the returned value.
HatchSpec hatch_spec() {
  HatchSpec spec;
  spec.markup = R"(<rect width="1" height="1"/>)";
  spec.spacing = 10;
  return spec;
}

// A vertical stroke down x = 2: it erases the small rect p whole and cuts
// the rect a and the circle-free layers' shapes it crosses.
std::vector<Point> eraser_stroke() {
  // Gives 16 points, from y = -5 to y = 10, so the stroke passes both ends of the rect a, which
  // spans y 1 to 6. The caller erases with 3, which the expected tree shows as 1.5 to either side:
  // x from 0.5 to 3.5 is lost. So a keeps its part from 3.5 to 6, p (0 to 1) and m (0 to 1) keep
  // their left halves as paths, and q (2 to 3) goes entirely.
  std::vector<Point> stroke;
  for (int y = -5; y <= 10; ++y) stroke.push_back({2, static_cast<double>(y)});
  return stroke;
}

using Command = std::function<bool(Scene&)>;

// Runs each command on a fresh scene and hands it to expect_one_exact_step together with the tree
// and selection it must give. The two tables are matched by position, not by label, so a command
// added, dropped or moved in one needs the same change in the other. The labels have a second use:
// prepare compares them to choose its setup, so renaming one here without changing it there
// silently skips that setup.
TEST(CommandBatches, commands_give_their_single_edits_result_and_undo_exactly) {
  // Several lists of ids are out of document order on purpose of the check: a batch must not let
  // the order of the list leak into the tree. Blend, symbol and compound path get i, a, e and
  // still come out as a, e, i, placed where a stood. Trim gets a, i, b, e, yet the new paths are
  // numbered 50 for a, 51 for e, 52 for b and 53 for i. Trimming to 0.5 keeps half the length: a
  // has a perimeter of 20, so its first 10 units remain, M 1 1 L 6 1 L 6 6.
  const std::pair<const char*, Command> commands[] = {
      {"Erase", [](Scene& s) { return erase_stroke(s, eraser_stroke(), 3).ok; }},
      {"Trim Path", [](Scene& s) { return trim_selection(s, nids(s, {"a", "i", "b", "e"}), {}, 0, 0.5, false).ok; }},
      {"Change Case", [](Scene& s) {
         // Changing case edits inside a transaction that its caller opens, so this entry begins
         // and commits the step itself, unlike its neighbours, which get the scene alone. The
         // commit has to come before the return, or the edits would not stand as a finished step
         // that can be undone.
         Transaction tx = s.begin("Change Case");
         // One text id is enough to reach the words of all three tspans. The text nodes 27, 29 and
         // 31 are replaced by new ones numbered 50, 51 and 52, while the tspans around them keep
         // their numbers. The answer is kept aside because the commit still has to follow.
         const bool changed = set_text_case(s, {nid(s, "t")}, "upper", tx, nullptr);
         s.commit(tx);
         return changed;
       }},
      {"Apply Hatch", [](Scene& s) {
         // New groups over three shapes, the group over e remade whole for
         // another motif, the one over q rebuilt in place with more cells.
         HatchTarget remade = hatch_target(s, "he");
         // Here the node is the hatch group itself, not the shape below it. The groups he and hq
         // are in the scene because prepare made them for this label, so the lookup depends on
         // that setup having run.
         HatchTarget rebuilt = hatch_target(s, "hq");
         // Marks both targets as groups to be redone. The remaining targets, built from the shapes
         // i, a and p, leave the flag alone and get a new group right after their shape.
         remade.existing = rebuilt.existing = true;
         // Gives the group back the id it had, so that references to it by name still hold after
         // the redo. Its clip path gets a fresh name instead: new3 for he and new6 for hq.
         remade.attrs.id = "he";
         rebuilt.attrs.id = "hq";
         HatchSpec spec = hatch_spec();
         // Half the spacing used in prepare, so a group goes from 3 by 3 cells to 5 by 5. A new
         // group then takes 53 numbers: the group, its clip path, the path in it, and two nodes
         // for each of the 25 cells.
         spec.spacing = 5;
         // The targets mix two layers, and new groups with existing ones, out of document order.
         // Numbers and names follow this list, not the tree: i gets 92, he 145, a 198, hq 251 and
         // p 304, each 53 after the one before. The groups still have to land beside their own
         // shapes, so 198 stands before 145 in the layer. Changing the order of the list changes
         // the expected numbers.
         return apply_hatch(s, {hatch_target(s, "i"), remade, hatch_target(s, "a"), rebuilt, hatch_target(s, "p")},
                            {0, 0, 1, 1}, spec, counting_ids())
             .ok;
       }},
      {"Make Blend", [](Scene& s) { return blend_make(s, nids(s, {"i", "a", "e"}), counting_ids(), 2).ok; }},
      {"Create Symbol", [](Scene& s) { return symbol_create(s, nids(s, {"e", "a", "i"}), "sym", "inst", "Sym").ok; }},
      {"Delete Symbol", [](Scene& s) { return symbol_delete(s, nid(s, "sy")); }},
      {"Make Compound Path", [](Scene& s) { return compound_make(s, nids(s, {"i", "a", "e"}), "cp").ok; }},
      {"Make Guides", [](Scene& s) {
         // The count returned is of shapes turned into guides, not of lines. Each shape gives
         // four: left, right, top and bottom. For i, at x 50 to 53 and y 0 to 3, these are the
         // lines at x = 50, x = 53, y = 0 and y = 3, so three shapes give new1 to new12. The
         // shapes themselves leave the tree, in two different layers. The two 100s are the
         // document size, which shows in the far ends at 100100.
         return make_guides_from_selection(s, nids(s, {"i", "a", "q"}), counting_ids(), 100, 100) == 3;
       }},
      {"Clear Guides", [](Scene& s) { return guide_clear(s); }},
      {"Merge Layer", [](Scene& s) { return layer_merge_down(s, nid(s, "layer2")); }},
      {"Merge all Layers", [](Scene& s) { return layer_merge_all(s); }},
      {"Move Elements to Layer", [](Scene& s) {
         // The list names the target layer2 itself, which must be passed over, since a layer
         // cannot go into itself. The others come from three parents and are appended after p and
         // q in the order given: i, a, c, b. They are moved, not copied, so they keep their
         // numbers 21, 12, 48 and 19. The group g1 stays behind with no children.
         return layer_move_elements(s, nids(s, {"i", "a", "c", "b", "layer2"}), nid(s, "layer2"));
       }},
      {"Reverse Layer Order", [](Scene& s) { return layers_reverse(s); }},
      {"Expand Brush Strokes", [](Scene& s) { return expand_brush_strokes(s, {nid(s, "s")}, "").ok; }},
  };
  // Steps made before a command, out of the undo checked.
  auto prepare = [](const std::string& label, Scene& s) {
    // Selects shapes that the stroke is about to replace or remove. The pieces of a and p are new
    // nodes and q is gone, so the expected selection is empty. The stroke also cuts m, which is
    // not selected here, so the selection does not limit what is erased.
    if (label == "Erase") s.selection = nids(s, {"a", "p", "q"});
    // Turns a and q into guides first, which is why neither is in the expected tree of this
    // command. Clearing then removes the eight lines they gave but leaves the guides layer, node
    // 50, with its title.
    if (label == "Clear Guides") make_guides_from_selection(s, nids(s, {"a", "q"}), counting_ids(), 100, 100);
    // Builds the two groups that the command will later redo. The ids he and hq set here are the
    // ones the command looks up, so both places have to change together.
    if (label == "Apply Hatch") {
      HatchSpec circles = hatch_spec();
      // Gives he a circle as its motif, while the command will ask for a rect. The old cells
      // therefore cannot be kept, and no circle may be left in the expected group.
      circles.markup = R"(<circle r="0.5"/>)";
      HatchTarget over_e = hatch_target(s, "e");
      over_e.attrs.id = "he";
      HatchTarget over_q = hatch_target(s, "q");
      over_q.attrs.id = "hq";
      // The two hatches need separate calls because one call applies a single spec to all its
      // targets, and only he is to have circles. Both use spacing 10 and so 9 cells, or 21 nodes
      // each. They take the numbers 50 to 91, and the command's first new node is 92.
      apply_hatch(s, {over_e}, {0, 0, 1, 1}, circles, counting_ids());
      apply_hatch(s, {over_q}, {0, 0, 1, 1}, hatch_spec(), counting_ids());
    }
    // Runs for every label, also those with no setup. It drops the undo steps made above but does
    // not give back node numbers, so the numbers used in the setup still count in the expected
    // trees.
    s.reset_undo();
  };
  // As the commands made their edits one at a time.
  const char* const expected[] = {
      "1(2<svg xmlns=http://www.w3.org/2000/svg width=100 height=100>(4<defs id=d>(5<symbol id=sy viewBox=0 0 1 1>(6<"
      "rect width=1 height=1>,),),8<g id=layer>(9<title>(10'One',),50<path id=a fill=red d=M 6 6 L 3.5 6 C 3.5 4.333 "
      "3.5 2.667 3.5 1 L 6 1 Z fill-rule=evenodd>,14<use id=u1 href=#sy>,16<ellipse id=e cx=20 cy=20 rx=3 ry=2 fill=b"
      "lue>,18<g id=g1 transform=translate(10,0)>(19<rect id=b width=4 height=4>,),21<rect id=i x=50 width=3 height=3"
      " stroke=blue>,23<use id=u2 href=#sy>,25<text id=t x=0 y=90>(26<tspan id=t1>(27'ab',),28<tspan id=t2>(29'cd',),"
      "30<tspan id=t3>(31'Ef',),),33<g id=s class=wexo-brush-stroke data-wexo-brush-spine=M0 0H10 data-wexo-brush-id="
      "b data-wexo-brush-def={}>(34<use id=su1 href=#a>,51<path id=m d=M 0.5 1 L 0 1 L 0 0 L 0.5 0 C 0.5 0.333 0.5 0."
      "667 0.5 1 Z fill-rule=evenodd>,36<use id=su2 href=#i>,),),39<g id=layer2>(40<title>(41'Two',),52<path id=p d=M"
      " 0.5 1 L 0 1 L 0 0 L 0.5 0 C 0.5 0.333 0.5 0.667 0.5 1 Z fill-rule=evenodd>,),45<g id=layer3>(46<title>(47'Thr"
      "ee',),48<circle id=c cx=60 cy=60 r=4>,),),) selected:",
      "1(2<svg xmlns=http://www.w3.org/2000/svg width=100 height=100>(4<defs id=d>(5<symbol id=sy viewBox=0 0 1 1>(6<"
      "rect width=1 height=1>,),),8<g id=layer>(9<title>(10'One',),50<path id=a fill=red d=M 1 1 L 6 1 L 6 6>,14<use "
      "id=u1 href=#sy>,51<path id=e fill=blue d=M 23 20 C 23 21.105 21.657 22 20 22 C 18.343 22 17 21.105 17 20>,18<g"
      " id=g1 transform=translate(10,0)>(52<path id=b d=M 0 0 L 4 0 L 4 4>,),53<path id=i stroke=blue d=M 50 0 L 53 0"
      " L 53 3>,23<use id=u2 href=#sy>,25<text id=t x=0 y=90>(26<tspan id=t1>(27'ab',),28<tspan id=t2>(29'cd',),30<ts"
      "pan id=t3>(31'Ef',),),33<g id=s class=wexo-brush-stroke data-wexo-brush-spine=M0 0H10 data-wexo-brush-id=b dat"
      "a-wexo-brush-def={}>(34<use id=su1 href=#a>,35<rect id=m width=1 height=1>,36<use id=su2 href=#i>,),),39<g id="
      "layer2>(40<title>(41'Two',),42<rect id=p width=1 height=1>,43<rect id=q x=2 width=1 height=1>,),45<g id=layer3"
      ">(46<title>(47'Three',),48<circle id=c cx=60 cy=60 r=4>,),),) selected: 50 51 52 53",
      "1(2<svg xmlns=http://www.w3.org/2000/svg width=100 height=100>(4<defs id=d>(5<symbol id=sy viewBox=0 0 1 1>(6<"
      "rect width=1 height=1>,),),8<g id=layer>(9<title>(10'One',),12<rect id=a x=1 y=1 width=5 height=5 fill=red>,14"
      "<use id=u1 href=#sy>,16<ellipse id=e cx=20 cy=20 rx=3 ry=2 fill=blue>,18<g id=g1 transform=translate(10,0)>(19"
      "<rect id=b width=4 height=4>,),21<rect id=i x=50 width=3 height=3 stroke=blue>,23<use id=u2 href=#sy>,25<text "
      "id=t x=0 y=90>(26<tspan id=t1>(50'AB',),28<tspan id=t2>(51'CD',),30<tspan id=t3>(52'EF',),),33<g id=s class=we"
      "xo-brush-stroke data-wexo-brush-spine=M0 0H10 data-wexo-brush-id=b data-wexo-brush-def={}>(34<use id=su1 href="
      "#a>,35<rect id=m width=1 height=1>,36<use id=su2 href=#i>,),),39<g id=layer2>(40<title>(41'Two',),42<rect id=p"
      " width=1 height=1>,43<rect id=q x=2 width=1 height=1>,),45<g id=layer3>(46<title>(47'Three',),48<circle id=c c"
      "x=60 cy=60 r=4>,),),) selected:",
      "1(2<svg xmlns=http://www.w3.org/2000/svg width=100 height=100>(4<defs id=d>(5<symbol id=sy viewBox=0 0 1 1>(6<"
      "rect width=1 height=1>,),),8<g id=layer>(9<title>(10'One',),12<rect id=a x=1 y=1 width=5 height=5 fill=red>,19"
      "8<g id=new4 class=wexo-hatch-fill clip-path=url(#new5) style=pointer-events:inherit data-wexo-hatch-src=M0 0L2"
      "0 0L20 20L0 20Z data-wexo-hatch-def=def>(199<clipPath id=new5 clipPathUnits=userSpaceOnUse>(200<path d=M0 0L20"
      " 0L20 20L0 20Z>,),201<g transform=translate(0,0) translate(-0.5,-0.5)>(202<rect width=1 height=1>,),203<g tran"
      "sform=translate(5,0) translate(-0.5,-0.5)>(204<rect width=1 height=1>,),205<g transform=translate(10,0) transl"
      "ate(-0.5,-0.5)>(206<rect width=1 height=1>,),207<g transform=translate(15,0) translate(-0.5,-0.5)>(208<rect wi"
      "dth=1 height=1>,),209<g transform=translate(20,0) translate(-0.5,-0.5)>(210<rect width=1 height=1>,),211<g tra"
      "nsform=translate(0,5) translate(-0.5,-0.5)>(212<rect width=1 height=1>,),213<g transform=translate(5,5) transl"
      "ate(-0.5,-0.5)>(214<rect width=1 height=1>,),215<g transform=translate(10,5) translate(-0.5,-0.5)>(216<rect wi"
      "dth=1 height=1>,),217<g transform=translate(15,5) translate(-0.5,-0.5)>(218<rect width=1 height=1>,),219<g tra"
      "nsform=translate(20,5) translate(-0.5,-0.5)>(220<rect width=1 height=1>,),221<g transform=translate(0,10) tran"
      "slate(-0.5,-0.5)>(222<rect width=1 height=1>,),223<g transform=translate(5,10) translate(-0.5,-0.5)>(224<rect "
      "width=1 height=1>,),225<g transform=translate(10,10) translate(-0.5,-0.5)>(226<rect width=1 height=1>,),227<g "
      "transform=translate(15,10) translate(-0.5,-0.5)>(228<rect width=1 height=1>,),229<g transform=translate(20,10)"
      " translate(-0.5,-0.5)>(230<rect width=1 height=1>,),231<g transform=translate(0,15) translate(-0.5,-0.5)>(232<"
      "rect width=1 height=1>,),233<g transform=translate(5,15) translate(-0.5,-0.5)>(234<rect width=1 height=1>,),23"
      "5<g transform=translate(10,15) translate(-0.5,-0.5)>(236<rect width=1 height=1>,),237<g transform=translate(15"
      ",15) translate(-0.5,-0.5)>(238<rect width=1 height=1>,),239<g transform=translate(20,15) translate(-0.5,-0.5)>"
      "(240<rect width=1 height=1>,),241<g transform=translate(0,20) translate(-0.5,-0.5)>(242<rect width=1 height=1>"
      ",),243<g transform=translate(5,20) translate(-0.5,-0.5)>(244<rect width=1 height=1>,),245<g transform=translat"
      "e(10,20) translate(-0.5,-0.5)>(246<rect width=1 height=1>,),247<g transform=translate(15,20) translate(-0.5,-0"
      ".5)>(248<rect width=1 height=1>,),249<g transform=translate(20,20) translate(-0.5,-0.5)>(250<rect width=1 heig"
      "ht=1>,),),14<use id=u1 href=#sy>,16<ellipse id=e cx=20 cy=20 rx=3 ry=2 fill=blue>,145<g id=he class=wexo-hatch"
      "-fill clip-path=url(#new3) style=pointer-events:inherit data-wexo-hatch-src=M0 0L20 0L20 20L0 20Z data-wexo-ha"
      "tch-def=def>(146<clipPath id=new3 clipPathUnits=userSpaceOnUse>(147<path d=M0 0L20 0L20 20L0 20Z>,),148<g tran"
      "sform=translate(0,0) translate(-0.5,-0.5)>(149<rect width=1 height=1>,),150<g transform=translate(5,0) transla"
      "te(-0.5,-0.5)>(151<rect width=1 height=1>,),152<g transform=translate(10,0) translate(-0.5,-0.5)>(153<rect wid"
      "th=1 height=1>,),154<g transform=translate(15,0) translate(-0.5,-0.5)>(155<rect width=1 height=1>,),156<g tran"
      "sform=translate(20,0) translate(-0.5,-0.5)>(157<rect width=1 height=1>,),158<g transform=translate(0,5) transl"
      "ate(-0.5,-0.5)>(159<rect width=1 height=1>,),160<g transform=translate(5,5) translate(-0.5,-0.5)>(161<rect wid"
      "th=1 height=1>,),162<g transform=translate(10,5) translate(-0.5,-0.5)>(163<rect width=1 height=1>,),164<g tran"
      "sform=translate(15,5) translate(-0.5,-0.5)>(165<rect width=1 height=1>,),166<g transform=translate(20,5) trans"
      "late(-0.5,-0.5)>(167<rect width=1 height=1>,),168<g transform=translate(0,10) translate(-0.5,-0.5)>(169<rect w"
      "idth=1 height=1>,),170<g transform=translate(5,10) translate(-0.5,-0.5)>(171<rect width=1 height=1>,),172<g tr"
      "ansform=translate(10,10) translate(-0.5,-0.5)>(173<rect width=1 height=1>,),174<g transform=translate(15,10) t"
      "ranslate(-0.5,-0.5)>(175<rect width=1 height=1>,),176<g transform=translate(20,10) translate(-0.5,-0.5)>(177<r"
      "ect width=1 height=1>,),178<g transform=translate(0,15) translate(-0.5,-0.5)>(179<rect width=1 height=1>,),180"
      "<g transform=translate(5,15) translate(-0.5,-0.5)>(181<rect width=1 height=1>,),182<g transform=translate(10,1"
      "5) translate(-0.5,-0.5)>(183<rect width=1 height=1>,),184<g transform=translate(15,15) translate(-0.5,-0.5)>(1"
      "85<rect width=1 height=1>,),186<g transform=translate(20,15) translate(-0.5,-0.5)>(187<rect width=1 height=1>,"
      "),188<g transform=translate(0,20) translate(-0.5,-0.5)>(189<rect width=1 height=1>,),190<g transform=translate"
      "(5,20) translate(-0.5,-0.5)>(191<rect width=1 height=1>,),192<g transform=translate(10,20) translate(-0.5,-0.5"
      ")>(193<rect width=1 height=1>,),194<g transform=translate(15,20) translate(-0.5,-0.5)>(195<rect width=1 height"
      "=1>,),196<g transform=translate(20,20) translate(-0.5,-0.5)>(197<rect width=1 height=1>,),),18<g id=g1 transfo"
      "rm=translate(10,0)>(19<rect id=b width=4 height=4>,),21<rect id=i x=50 width=3 height=3 stroke=blue>,92<g id=n"
      "ew1 class=wexo-hatch-fill clip-path=url(#new2) style=pointer-events:inherit data-wexo-hatch-src=M0 0L20 0L20 2"
      "0L0 20Z data-wexo-hatch-def=def>(93<clipPath id=new2 clipPathUnits=userSpaceOnUse>(94<path d=M0 0L20 0L20 20L0"
      " 20Z>,),95<g transform=translate(0,0) translate(-0.5,-0.5)>(96<rect width=1 height=1>,),97<g transform=transla"
      "te(5,0) translate(-0.5,-0.5)>(98<rect width=1 height=1>,),99<g transform=translate(10,0) translate(-0.5,-0.5)>"
      "(100<rect width=1 height=1>,),101<g transform=translate(15,0) translate(-0.5,-0.5)>(102<rect width=1 height=1>"
      ",),103<g transform=translate(20,0) translate(-0.5,-0.5)>(104<rect width=1 height=1>,),105<g transform=translat"
      "e(0,5) translate(-0.5,-0.5)>(106<rect width=1 height=1>,),107<g transform=translate(5,5) translate(-0.5,-0.5)>"
      "(108<rect width=1 height=1>,),109<g transform=translate(10,5) translate(-0.5,-0.5)>(110<rect width=1 height=1>"
      ",),111<g transform=translate(15,5) translate(-0.5,-0.5)>(112<rect width=1 height=1>,),113<g transform=translat"
      "e(20,5) translate(-0.5,-0.5)>(114<rect width=1 height=1>,),115<g transform=translate(0,10) translate(-0.5,-0.5"
      ")>(116<rect width=1 height=1>,),117<g transform=translate(5,10) translate(-0.5,-0.5)>(118<rect width=1 height="
      "1>,),119<g transform=translate(10,10) translate(-0.5,-0.5)>(120<rect width=1 height=1>,),121<g transform=trans"
      "late(15,10) translate(-0.5,-0.5)>(122<rect width=1 height=1>,),123<g transform=translate(20,10) translate(-0.5"
      ",-0.5)>(124<rect width=1 height=1>,),125<g transform=translate(0,15) translate(-0.5,-0.5)>(126<rect width=1 he"
      "ight=1>,),127<g transform=translate(5,15) translate(-0.5,-0.5)>(128<rect width=1 height=1>,),129<g transform=t"
      "ranslate(10,15) translate(-0.5,-0.5)>(130<rect width=1 height=1>,),131<g transform=translate(15,15) translate("
      "-0.5,-0.5)>(132<rect width=1 height=1>,),133<g transform=translate(20,15) translate(-0.5,-0.5)>(134<rect width"
      "=1 height=1>,),135<g transform=translate(0,20) translate(-0.5,-0.5)>(136<rect width=1 height=1>,),137<g transf"
      "orm=translate(5,20) translate(-0.5,-0.5)>(138<rect width=1 height=1>,),139<g transform=translate(10,20) transl"
      "ate(-0.5,-0.5)>(140<rect width=1 height=1>,),141<g transform=translate(15,20) translate(-0.5,-0.5)>(142<rect w"
      "idth=1 height=1>,),143<g transform=translate(20,20) translate(-0.5,-0.5)>(144<rect width=1 height=1>,),),23<us"
      "e id=u2 href=#sy>,25<text id=t x=0 y=90>(26<tspan id=t1>(27'ab',),28<tspan id=t2>(29'cd',),30<tspan id=t3>(31'"
      "Ef',),),33<g id=s class=wexo-brush-stroke data-wexo-brush-spine=M0 0H10 data-wexo-brush-id=b data-wexo-brush-d"
      "ef={}>(34<use id=su1 href=#a>,35<rect id=m width=1 height=1>,36<use id=su2 href=#i>,),),39<g id=layer2>(40<tit"
      "le>(41'Two',),42<rect id=p width=1 height=1>,304<g id=new7 class=wexo-hatch-fill clip-path=url(#new8) style=po"
      "inter-events:inherit data-wexo-hatch-src=M0 0L20 0L20 20L0 20Z data-wexo-hatch-def=def>(305<clipPath id=new8 c"
      "lipPathUnits=userSpaceOnUse>(306<path d=M0 0L20 0L20 20L0 20Z>,),307<g transform=translate(0,0) translate(-0.5"
      ",-0.5)>(308<rect width=1 height=1>,),309<g transform=translate(5,0) translate(-0.5,-0.5)>(310<rect width=1 hei"
      "ght=1>,),311<g transform=translate(10,0) translate(-0.5,-0.5)>(312<rect width=1 height=1>,),313<g transform=tr"
      "anslate(15,0) translate(-0.5,-0.5)>(314<rect width=1 height=1>,),315<g transform=translate(20,0) translate(-0."
      "5,-0.5)>(316<rect width=1 height=1>,),317<g transform=translate(0,5) translate(-0.5,-0.5)>(318<rect width=1 he"
      "ight=1>,),319<g transform=translate(5,5) translate(-0.5,-0.5)>(320<rect width=1 height=1>,),321<g transform=tr"
      "anslate(10,5) translate(-0.5,-0.5)>(322<rect width=1 height=1>,),323<g transform=translate(15,5) translate(-0."
      "5,-0.5)>(324<rect width=1 height=1>,),325<g transform=translate(20,5) translate(-0.5,-0.5)>(326<rect width=1 h"
      "eight=1>,),327<g transform=translate(0,10) translate(-0.5,-0.5)>(328<rect width=1 height=1>,),329<g transform="
      "translate(5,10) translate(-0.5,-0.5)>(330<rect width=1 height=1>,),331<g transform=translate(10,10) translate("
      "-0.5,-0.5)>(332<rect width=1 height=1>,),333<g transform=translate(15,10) translate(-0.5,-0.5)>(334<rect width"
      "=1 height=1>,),335<g transform=translate(20,10) translate(-0.5,-0.5)>(336<rect width=1 height=1>,),337<g trans"
      "form=translate(0,15) translate(-0.5,-0.5)>(338<rect width=1 height=1>,),339<g transform=translate(5,15) transl"
      "ate(-0.5,-0.5)>(340<rect width=1 height=1>,),341<g transform=translate(10,15) translate(-0.5,-0.5)>(342<rect w"
      "idth=1 height=1>,),343<g transform=translate(15,15) translate(-0.5,-0.5)>(344<rect width=1 height=1>,),345<g t"
      "ransform=translate(20,15) translate(-0.5,-0.5)>(346<rect width=1 height=1>,),347<g transform=translate(0,20) t"
      "ranslate(-0.5,-0.5)>(348<rect width=1 height=1>,),349<g transform=translate(5,20) translate(-0.5,-0.5)>(350<re"
      "ct width=1 height=1>,),351<g transform=translate(10,20) translate(-0.5,-0.5)>(352<rect width=1 height=1>,),353"
      "<g transform=translate(15,20) translate(-0.5,-0.5)>(354<rect width=1 height=1>,),355<g transform=translate(20,"
      "20) translate(-0.5,-0.5)>(356<rect width=1 height=1>,),),43<rect id=q x=2 width=1 height=1>,251<g id=hq class="
      "wexo-hatch-fill clip-path=url(#new6) style=pointer-events:inherit data-wexo-hatch-src=M0 0L20 0L20 20L0 20Z da"
      "ta-wexo-hatch-def=def>(252<clipPath id=new6 clipPathUnits=userSpaceOnUse>(253<path d=M0 0L20 0L20 20L0 20Z>,),"
      "254<g transform=translate(0,0) translate(-0.5,-0.5)>(255<rect width=1 height=1>,),256<g transform=translate(5,"
      "0) translate(-0.5,-0.5)>(257<rect width=1 height=1>,),258<g transform=translate(10,0) translate(-0.5,-0.5)>(25"
      "9<rect width=1 height=1>,),260<g transform=translate(15,0) translate(-0.5,-0.5)>(261<rect width=1 height=1>,),"
      "262<g transform=translate(20,0) translate(-0.5,-0.5)>(263<rect width=1 height=1>,),264<g transform=translate(0"
      ",5) translate(-0.5,-0.5)>(265<rect width=1 height=1>,),266<g transform=translate(5,5) translate(-0.5,-0.5)>(26"
      "7<rect width=1 height=1>,),268<g transform=translate(10,5) translate(-0.5,-0.5)>(269<rect width=1 height=1>,),"
      "270<g transform=translate(15,5) translate(-0.5,-0.5)>(271<rect width=1 height=1>,),272<g transform=translate(2"
      "0,5) translate(-0.5,-0.5)>(273<rect width=1 height=1>,),274<g transform=translate(0,10) translate(-0.5,-0.5)>("
      "275<rect width=1 height=1>,),276<g transform=translate(5,10) translate(-0.5,-0.5)>(277<rect width=1 height=1>,"
      "),278<g transform=translate(10,10) translate(-0.5,-0.5)>(279<rect width=1 height=1>,),280<g transform=translat"
      "e(15,10) translate(-0.5,-0.5)>(281<rect width=1 height=1>,),282<g transform=translate(20,10) translate(-0.5,-0"
      ".5)>(283<rect width=1 height=1>,),284<g transform=translate(0,15) translate(-0.5,-0.5)>(285<rect width=1 heigh"
      "t=1>,),286<g transform=translate(5,15) translate(-0.5,-0.5)>(287<rect width=1 height=1>,),288<g transform=tran"
      "slate(10,15) translate(-0.5,-0.5)>(289<rect width=1 height=1>,),290<g transform=translate(15,15) translate(-0."
      "5,-0.5)>(291<rect width=1 height=1>,),292<g transform=translate(20,15) translate(-0.5,-0.5)>(293<rect width=1 "
      "height=1>,),294<g transform=translate(0,20) translate(-0.5,-0.5)>(295<rect width=1 height=1>,),296<g transform"
      "=translate(5,20) translate(-0.5,-0.5)>(297<rect width=1 height=1>,),298<g transform=translate(10,20) translate"
      "(-0.5,-0.5)>(299<rect width=1 height=1>,),300<g transform=translate(15,20) translate(-0.5,-0.5)>(301<rect widt"
      "h=1 height=1>,),302<g transform=translate(20,20) translate(-0.5,-0.5)>(303<rect width=1 height=1>,),),),45<g i"
      "d=layer3>(46<title>(47'Three',),48<circle id=c cx=60 cy=60 r=4>,),),) selected: 92 145 198 251 304",
      "1(2<svg xmlns=http://www.w3.org/2000/svg width=100 height=100>(4<defs id=d>(5<symbol id=sy viewBox=0 0 1 1>(6<"
      "rect width=1 height=1>,),),8<g id=layer>(9<title>(10'One',),50<g id=new1 data-wexo-blendobj=1 data-wexo-blendo"
      "bj-steps=2>(12<rect id=a x=1 y=1 width=5 height=5 fill=red>,51<path d=M8.333333333333332,7.333333333333333L9.0"
      "47331647787896,7.633123701197268L9.630157706208527,7.8393248563216L10.15884059625622,7.9561887486265706L10.666"
      "666666666666,8L10.341159403743779,8.789522081959904L10.03650896045814,9.505991522988268L9.786001685545436,10.1"
      "33123701197267L9.666666666666666,10.666666666666666L8.952668352212104,10.366876298802731L8.369842293791473,10."
      "160675143678398L7.841159403743781,10.043811251373429L7.333333333333333,10L7.65884059625622,9.210477918040095L7"
      ".963491039541861,8.494008477011732L8.213998314454562,7.866876298802731Z id=new2 data-wexo-blendobj-step=1 fill"
      "=#AA0055>,52<path d=M15.666666666666666,13.666666666666666L15.844663295575792,14.266247402394535L15.7603154124"
      "17054,14.6786497126432L15.56768119251244,14.912377497253141L15.333333333333332,15L14.682318807487558,15.329044"
      "163919807L14.07301792091628,15.511983045976535L13.572003371090874,15.516247402394535L13.333333333333332,15.333"
      "333333333332L13.155336704424208,14.733752597605463L13.239684587582946,14.321350287356797L13.432318807487562,14"
      ".087622502746857L13.666666666666666,14L14.31768119251244,13.670955836080191L14.926982079083722,13.488016954023"
      "465L15.427996628909124,13.483752597605463Z id=new3 data-wexo-blendobj-step=1 fill=#5500AA>,16<ellipse id=e cx="
      "20 cy=20 rx=3 ry=2 fill=blue>,53<path d=M32,13.333333333333334L32.011329962242456,13.932914069061203L31.760315"
      "412417054,14.345316379309867L31.401014525845774,14.579044163919809L31,14.666666666666668L30.348985474154226,14"
      ".829044163919809L29.739684587582946,14.84531637930987L29.23867003775754,14.682914069061203L29,14.3333333333333"
      "34L28.98867003775754,13.733752597605465L29.239684587582946,13.321350287356799L29.598985474154226,13.0876225027"
      "46859L30,13L30.651014525845774,12.837622502746859L31.260315412417054,12.821350287356799L31.761329962242456,12."
      "983752597605465Z id=new4 data-wexo-blendobj-step=1 fill=#0000AA>,54<path d=M41,6.666666666666668L41.3806649811"
      "2123,6.9664570345306025L41.63015770620852,7.172658189654934L41.82550726292288,7.289522081959905L42,7.333333333"
      "333334L41.67449273707712,7.789522081959905L41.36984229379147,8.172658189654936L41.11933501887877,8.46645703453"
      "0602L41,8.666666666666668L40.61933501887877,8.366876298802733L40.36984229379147,8.1606751436784L40.17449273707"
      "712,8.04381125137343L40,8L40.32550726292288,7.54381125137343L40.63015770620852,7.1606751436784L40.880664981121"
      "23,6.866876298802733Z id=new5 data-wexo-blendobj-step=1 fill=#000055 stroke=blue stroke-width=1>,21<rect id=i "
      "x=50 width=3 height=3 stroke=blue>,),14<use id=u1 href=#sy>,18<g id=g1 transform=translate(10,0)>(19<rect id=b"
      " width=4 height=4>,),23<use id=u2 href=#sy>,25<text id=t x=0 y=90>(26<tspan id=t1>(27'ab',),28<tspan id=t2>(29"
      "'cd',),30<tspan id=t3>(31'Ef',),),33<g id=s class=wexo-brush-stroke data-wexo-brush-spine=M0 0H10 data-wexo-br"
      "ush-id=b data-wexo-brush-def={}>(34<use id=su1 href=#a>,35<rect id=m width=1 height=1>,36<use id=su2 href=#i>,"
      "),),39<g id=layer2>(40<title>(41'Two',),42<rect id=p width=1 height=1>,43<rect id=q x=2 width=1 height=1>,),45"
      "<g id=layer3>(46<title>(47'Three',),48<circle id=c cx=60 cy=60 r=4>,),),) selected: 50",
      "1(2<svg xmlns=http://www.w3.org/2000/svg width=100 height=100>(4<defs id=d>(5<symbol id=sy viewBox=0 0 1 1>(6<"
      "rect width=1 height=1>,),50<symbol id=sym viewBox=1 0 52 22 overflow=visible>(51<title>(52'Sym',),53<rect x=1 "
      "y=1 width=5 height=5 fill=red>,54<ellipse cx=20 cy=20 rx=3 ry=2 fill=blue>,55<rect x=50 width=3 height=3 strok"
      "e=blue>,),),8<g id=layer>(9<title>(10'One',),56<use id=inst xlink:href=#sym href=#sym x=1 y=0 width=52 height="
      "22>,14<use id=u1 href=#sy>,18<g id=g1 transform=translate(10,0)>(19<rect id=b width=4 height=4>,),23<use id=u2"
      " href=#sy>,25<text id=t x=0 y=90>(26<tspan id=t1>(27'ab',),28<tspan id=t2>(29'cd',),30<tspan id=t3>(31'Ef',),)"
      ",33<g id=s class=wexo-brush-stroke data-wexo-brush-spine=M0 0H10 data-wexo-brush-id=b data-wexo-brush-def={}>("
      "34<use id=su1 href=#a>,35<rect id=m width=1 height=1>,36<use id=su2 href=#i>,),),39<g id=layer2>(40<title>(41'"
      "Two',),42<rect id=p width=1 height=1>,43<rect id=q x=2 width=1 height=1>,),45<g id=layer3>(46<title>(47'Three'"
      ",),48<circle id=c cx=60 cy=60 r=4>,),),) selected: 56",
      "1(2<svg xmlns=http://www.w3.org/2000/svg width=100 height=100>(4<defs id=d>,8<g id=layer>(9<title>(10'One',),1"
      "2<rect id=a x=1 y=1 width=5 height=5 fill=red>,16<ellipse id=e cx=20 cy=20 rx=3 ry=2 fill=blue>,18<g id=g1 tra"
      "nsform=translate(10,0)>(19<rect id=b width=4 height=4>,),21<rect id=i x=50 width=3 height=3 stroke=blue>,25<te"
      "xt id=t x=0 y=90>(26<tspan id=t1>(27'ab',),28<tspan id=t2>(29'cd',),30<tspan id=t3>(31'Ef',),),33<g id=s class"
      "=wexo-brush-stroke data-wexo-brush-spine=M0 0H10 data-wexo-brush-id=b data-wexo-brush-def={}>(34<use id=su1 hr"
      "ef=#a>,35<rect id=m width=1 height=1>,36<use id=su2 href=#i>,),),39<g id=layer2>(40<title>(41'Two',),42<rect i"
      "d=p width=1 height=1>,43<rect id=q x=2 width=1 height=1>,),45<g id=layer3>(46<title>(47'Three',),48<circle id="
      "c cx=60 cy=60 r=4>,),),) selected:",
      "1(2<svg xmlns=http://www.w3.org/2000/svg width=100 height=100>(4<defs id=d>(5<symbol id=sy viewBox=0 0 1 1>(6<"
      "rect width=1 height=1>,),),8<g id=layer>(9<title>(10'One',),50<path id=cp d=M 1 1 L 6 1 L 6 6 L 1 6 Z M 23 20 "
      "A 3 2 0 0 1 17 20 A 3 2 0 0 1 23 20 Z M 50 0 L 53 0 L 53 3 L 50 3 Z fill-rule=evenodd fill=red>,14<use id=u1 h"
      "ref=#sy>,18<g id=g1 transform=translate(10,0)>(19<rect id=b width=4 height=4>,),23<use id=u2 href=#sy>,25<text"
      " id=t x=0 y=90>(26<tspan id=t1>(27'ab',),28<tspan id=t2>(29'cd',),30<tspan id=t3>(31'Ef',),),33<g id=s class=w"
      "exo-brush-stroke data-wexo-brush-spine=M0 0H10 data-wexo-brush-id=b data-wexo-brush-def={}>(34<use id=su1 href"
      "=#a>,35<rect id=m width=1 height=1>,36<use id=su2 href=#i>,),),39<g id=layer2>(40<title>(41'Two',),42<rect id="
      "p width=1 height=1>,43<rect id=q x=2 width=1 height=1>,),45<g id=layer3>(46<title>(47'Three',),48<circle id=c "
      "cx=60 cy=60 r=4>,),),) selected: 50",
      "1(2<svg xmlns=http://www.w3.org/2000/svg width=100 height=100 xmlns:se=https://korvi.org/ns/se>(4<defs id=d>(5"
      "<symbol id=sy viewBox=0 0 1 1>(6<rect width=1 height=1>,),),8<g id=layer>(9<title>(10'One',),14<use id=u1 href"
      "=#sy>,16<ellipse id=e cx=20 cy=20 rx=3 ry=2 fill=blue>,18<g id=g1 transform=translate(10,0)>(19<rect id=b widt"
      "h=4 height=4>,),23<use id=u2 href=#sy>,25<text id=t x=0 y=90>(26<tspan id=t1>(27'ab',),28<tspan id=t2>(29'cd',"
      "),30<tspan id=t3>(31'Ef',),),33<g id=s class=wexo-brush-stroke data-wexo-brush-spine=M0 0H10 data-wexo-brush-i"
      "d=b data-wexo-brush-def={}>(34<use id=su1 href=#a>,35<rect id=m width=1 height=1>,36<use id=su2 href=#i>,),),3"
      "9<g id=layer2>(40<title>(41'Two',),42<rect id=p width=1 height=1>,),45<g id=layer3>(46<title>(47'Three',),48<c"
      "ircle id=c cx=60 cy=60 r=4>,),50<g id=wexo_guides_layer data-wexo-locked=true data-wexo-guides-layer=1 style=p"
      "ointer-events:none display=inline>(51<se:title>(52'Guides',),53<line x1=50 y1=-100000 x2=50 y2=100100 data-wex"
      "o-guide=v fill=none stroke=#00d0ff stroke-width=1 vector-effect=non-scaling-stroke shape-rendering=crispEdges "
      "id=new1>,54<line x1=53 y1=-100000 x2=53 y2=100100 data-wexo-guide=v fill=none stroke=#00d0ff stroke-width=1 ve"
      "ctor-effect=non-scaling-stroke shape-rendering=crispEdges id=new2>,55<line x1=-100000 y1=0 x2=100100 y2=0 data"
      "-wexo-guide=h fill=none stroke=#00d0ff stroke-width=1 vector-effect=non-scaling-stroke shape-rendering=crispEd"
      "ges id=new3>,56<line x1=-100000 y1=3 x2=100100 y2=3 data-wexo-guide=h fill=none stroke=#00d0ff stroke-width=1 "
      "vector-effect=non-scaling-stroke shape-rendering=crispEdges id=new4>,57<line x1=1 y1=-100000 x2=1 y2=100100 da"
      "ta-wexo-guide=v fill=none stroke=#00d0ff stroke-width=1 vector-effect=non-scaling-stroke shape-rendering=crisp"
      "Edges id=new5>,58<line x1=6 y1=-100000 x2=6 y2=100100 data-wexo-guide=v fill=none stroke=#00d0ff stroke-width="
      "1 vector-effect=non-scaling-stroke shape-rendering=crispEdges id=new6>,59<line x1=-100000 y1=1 x2=100100 y2=1 "
      "data-wexo-guide=h fill=none stroke=#00d0ff stroke-width=1 vector-effect=non-scaling-stroke shape-rendering=cri"
      "spEdges id=new7>,60<line x1=-100000 y1=6 x2=100100 y2=6 data-wexo-guide=h fill=none stroke=#00d0ff stroke-widt"
      "h=1 vector-effect=non-scaling-stroke shape-rendering=crispEdges id=new8>,61<line x1=2 y1=-100000 x2=2 y2=10010"
      "0 data-wexo-guide=v fill=none stroke=#00d0ff stroke-width=1 vector-effect=non-scaling-stroke shape-rendering=c"
      "rispEdges id=new9>,62<line x1=3 y1=-100000 x2=3 y2=100100 data-wexo-guide=v fill=none stroke=#00d0ff stroke-wi"
      "dth=1 vector-effect=non-scaling-stroke shape-rendering=crispEdges id=new10>,63<line x1=-100000 y1=0 x2=100100 "
      "y2=0 data-wexo-guide=h fill=none stroke=#00d0ff stroke-width=1 vector-effect=non-scaling-stroke shape-renderin"
      "g=crispEdges id=new11>,64<line x1=-100000 y1=1 x2=100100 y2=1 data-wexo-guide=h fill=none stroke=#00d0ff strok"
      "e-width=1 vector-effect=non-scaling-stroke shape-rendering=crispEdges id=new12>,),),) selected:",
      "1(2<svg xmlns=http://www.w3.org/2000/svg width=100 height=100 xmlns:se=https://korvi.org/ns/se>(4<defs id=d>(5"
      "<symbol id=sy viewBox=0 0 1 1>(6<rect width=1 height=1>,),),8<g id=layer>(9<title>(10'One',),14<use id=u1 href"
      "=#sy>,16<ellipse id=e cx=20 cy=20 rx=3 ry=2 fill=blue>,18<g id=g1 transform=translate(10,0)>(19<rect id=b widt"
      "h=4 height=4>,),21<rect id=i x=50 width=3 height=3 stroke=blue>,23<use id=u2 href=#sy>,25<text id=t x=0 y=90>("
      "26<tspan id=t1>(27'ab',),28<tspan id=t2>(29'cd',),30<tspan id=t3>(31'Ef',),),33<g id=s class=wexo-brush-stroke"
      " data-wexo-brush-spine=M0 0H10 data-wexo-brush-id=b data-wexo-brush-def={}>(34<use id=su1 href=#a>,35<rect id="
      "m width=1 height=1>,36<use id=su2 href=#i>,),),39<g id=layer2>(40<title>(41'Two',),42<rect id=p width=1 height"
      "=1>,),45<g id=layer3>(46<title>(47'Three',),48<circle id=c cx=60 cy=60 r=4>,),50<g id=wexo_guides_layer data-w"
      "exo-locked=true data-wexo-guides-layer=1 style=pointer-events:none display=inline>(51<se:title>(52'Guides',),)"
      ",),) selected:",
      "1(2<svg xmlns=http://www.w3.org/2000/svg width=100 height=100>(4<defs id=d>(5<symbol id=sy viewBox=0 0 1 1>(6<"
      "rect width=1 height=1>,),),8<g id=layer>(9<title>(10'One',),12<rect id=a x=1 y=1 width=5 height=5 fill=red>,14"
      "<use id=u1 href=#sy>,16<ellipse id=e cx=20 cy=20 rx=3 ry=2 fill=blue>,18<g id=g1 transform=translate(10,0)>(19"
      "<rect id=b width=4 height=4>,),21<rect id=i x=50 width=3 height=3 stroke=blue>,23<use id=u2 href=#sy>,25<text "
      "id=t x=0 y=90>(26<tspan id=t1>(27'ab',),28<tspan id=t2>(29'cd',),30<tspan id=t3>(31'Ef',),),33<g id=s class=we"
      "xo-brush-stroke data-wexo-brush-spine=M0 0H10 data-wexo-brush-id=b data-wexo-brush-def={}>(34<use id=su1 href="
      "#a>,35<rect id=m width=1 height=1>,36<use id=su2 href=#i>,),42<rect id=p width=1 height=1>,43<rect id=q x=2 wi"
      "dth=1 height=1>,),45<g id=layer3>(46<title>(47'Three',),48<circle id=c cx=60 cy=60 r=4>,),),) selected:",
      "1(2<svg xmlns=http://www.w3.org/2000/svg width=100 height=100>(4<defs id=d>(5<symbol id=sy viewBox=0 0 1 1>(6<"
      "rect width=1 height=1>,),),8<g id=layer>(9<title>(10'One',),12<rect id=a x=1 y=1 width=5 height=5 fill=red>,14"
      "<use id=u1 href=#sy>,16<ellipse id=e cx=20 cy=20 rx=3 ry=2 fill=blue>,18<g id=g1 transform=translate(10,0)>(19"
      "<rect id=b width=4 height=4>,),21<rect id=i x=50 width=3 height=3 stroke=blue>,23<use id=u2 href=#sy>,25<text "
      "id=t x=0 y=90>(26<tspan id=t1>(27'ab',),28<tspan id=t2>(29'cd',),30<tspan id=t3>(31'Ef',),),33<g id=s class=we"
      "xo-brush-stroke data-wexo-brush-spine=M0 0H10 data-wexo-brush-id=b data-wexo-brush-def={}>(34<use id=su1 href="
      "#a>,35<rect id=m width=1 height=1>,36<use id=su2 href=#i>,),42<rect id=p width=1 height=1>,43<rect id=q x=2 wi"
      "dth=1 height=1>,48<circle id=c cx=60 cy=60 r=4>,),),) selected:",
      "1(2<svg xmlns=http://www.w3.org/2000/svg width=100 height=100>(4<defs id=d>(5<symbol id=sy viewBox=0 0 1 1>(6<"
      "rect width=1 height=1>,),),8<g id=layer>(9<title>(10'One',),14<use id=u1 href=#sy>,16<ellipse id=e cx=20 cy=20"
      " rx=3 ry=2 fill=blue>,18<g id=g1 transform=translate(10,0)>,23<use id=u2 href=#sy>,25<text id=t x=0 y=90>(26<t"
      "span id=t1>(27'ab',),28<tspan id=t2>(29'cd',),30<tspan id=t3>(31'Ef',),),33<g id=s class=wexo-brush-stroke dat"
      "a-wexo-brush-spine=M0 0H10 data-wexo-brush-id=b data-wexo-brush-def={}>(34<use id=su1 href=#a>,35<rect id=m wi"
      "dth=1 height=1>,36<use id=su2 href=#i>,),),39<g id=layer2>(40<title>(41'Two',),42<rect id=p width=1 height=1>,"
      "43<rect id=q x=2 width=1 height=1>,21<rect id=i x=50 width=3 height=3 stroke=blue>,12<rect id=a x=1 y=1 width="
      "5 height=5 fill=red>,48<circle id=c cx=60 cy=60 r=4>,19<rect id=b width=4 height=4>,),45<g id=layer3>(46<title"
      ">(47'Three',),),),) selected:",
      "1(2<svg xmlns=http://www.w3.org/2000/svg width=100 height=100>(4<defs id=d>(5<symbol id=sy viewBox=0 0 1 1>(6<"
      "rect width=1 height=1>,),),45<g id=layer3>(46<title>(47'Three',),48<circle id=c cx=60 cy=60 r=4>,),39<g id=lay"
      "er2>(40<title>(41'Two',),42<rect id=p width=1 height=1>,43<rect id=q x=2 width=1 height=1>,),8<g id=layer>(9<t"
      "itle>(10'One',),12<rect id=a x=1 y=1 width=5 height=5 fill=red>,14<use id=u1 href=#sy>,16<ellipse id=e cx=20 c"
      "y=20 rx=3 ry=2 fill=blue>,18<g id=g1 transform=translate(10,0)>(19<rect id=b width=4 height=4>,),21<rect id=i "
      "x=50 width=3 height=3 stroke=blue>,23<use id=u2 href=#sy>,25<text id=t x=0 y=90>(26<tspan id=t1>(27'ab',),28<t"
      "span id=t2>(29'cd',),30<tspan id=t3>(31'Ef',),),33<g id=s class=wexo-brush-stroke data-wexo-brush-spine=M0 0H1"
      "0 data-wexo-brush-id=b data-wexo-brush-def={}>(34<use id=su1 href=#a>,35<rect id=m width=1 height=1>,36<use id"
      "=su2 href=#i>,),),),) selected:",
      "1(2<svg xmlns=http://www.w3.org/2000/svg width=100 height=100>(4<defs id=d>(5<symbol id=sy viewBox=0 0 1 1>(6<"
      "rect width=1 height=1>,),),8<g id=layer>(9<title>(10'One',),12<rect id=a x=1 y=1 width=5 height=5 fill=red>,14"
      "<use id=u1 href=#sy>,16<ellipse id=e cx=20 cy=20 rx=3 ry=2 fill=blue>,18<g id=g1 transform=translate(10,0)>(19"
      "<rect id=b width=4 height=4>,),21<rect id=i x=50 width=3 height=3 stroke=blue>,23<use id=u2 href=#sy>,25<text "
      "id=t x=0 y=90>(26<tspan id=t1>(27'ab',),28<tspan id=t2>(29'cd',),30<tspan id=t3>(31'Ef',),),33<g id=s>(50<g id"
      "=su1>(51<rect x=1 y=1 width=5 height=5 fill=red>,),35<rect id=m width=1 height=1>,52<g id=su2>(53<rect x=50 wi"
      "dth=3 height=3 stroke=blue>,),),),39<g id=layer2>(40<title>(41'Two',),42<rect id=p width=1 height=1>,43<rect i"
      "d=q x=2 width=1 height=1>,),45<g id=layer3>(46<title>(47'Three',),48<circle id=c cx=60 cy=60 r=4>,),),) select"
      "ed: 33",
  };
  // The bound is the size of the command table, and the same index reads the expected tree, so
  // both tables need the same length: 15 entries each.
  for (std::size_t k = 0; k < std::size(commands); ++k) {
    const auto& [label, run] = commands[k];
    // Adds the command's label to any failure reported below, also from inside the shared helper,
    // where the loop index would not be seen.
    SCOPED_TRACE(label);
    // A new parse for each command starts the node numbers afresh and keeps one command's edits
    // out of the next one's tree. The expected numbers rely on this.
    Scene scene(parse_svg(kScene));
    // Has to come before the helper, so that the setup belongs to the starting tree that an undo
    // must bring back.
    prepare(label, scene);
    // In the expected text a node is its number followed by its tag and attributes, or by a quote
    // and its text, with children in brackets. The numbers after "selected:" are the selected
    // nodes. Since numbers are compared too, a command that rebuilt a node it should have moved
    // would fail even if the markup looked the same. As a worked case, Create Symbol over a, e and
    // i covers x 1 to 53 and y 0 to 22, hence the viewBox 1 0 52 22.
    testing::expect_one_exact_step(scene, run, expected[k], true);
  }
}

// A document whose layer holds `count` items made by `item` (each given its
// index), below a base layer of one rect; with `top`, the items stand at the
// top level instead, after the layers.
std::string many_items(int count, const std::function<std::string(int)>& item, bool top = false) {
  // Joins the items with nothing between them, so no text nodes from line breaks add to the list
  // of siblings. Inside the layer the title is child 0, item i is child i + 1 and the rect w comes
  // last. With 2,000 items the layer has 2,002 children.
  std::string items;
  for (int i = 0; i < count; ++i) items += item(i);
  // The first piece is made a std::string because two string literals cannot be joined with +. The
  // ids in the frame are used by callers: sy by the use elements, z by the brush stroke's uses,
  // and base and layer as source and target of layer commands. The rect w stays in the layer in
  // both forms, so the layer is not empty when the items go to the top level.
  return std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="200">)") +
         R"(<defs><symbol id="sy" viewBox="0 0 1 1"><rect width="1" height="1"/></symbol></defs>)" +
         R"(<g id="base"><title>Base</title><rect id="z" width="1" height="1"/></g>)" +
         R"(<g id="layer"><title>Layer</title>)" + (top ? "" : items) + R"(<rect id="w" width="1" height="1"/></g>)" +
         (top ? items : "") + "</svg>";
}

// Lays the rects out in rows of 50, two units apart, so that unit squares do not touch. The
// factors apply from left to right: for i = 1999, x is 1999 % 50 * 2 = 98 and y is 1999 / 50 * 2 =
// 78. Two thousand rects fill 40 rows and stay inside the 200 by 200 document.
std::string small_rect(int i) {
  const std::string n = std::to_string(i);
  return "<rect id=\"r" + n + "\" x=\"" + std::to_string(i % 50 * 2) + "\" y=\"" + std::to_string(i / 50 * 2) +
         "\" width=\"1\" height=\"1\"/>";
}

// Every other item of the layer of 2,000: one by one, each edit would
// renumber the siblings after it, a million places; as a batch the step,
// its undo and its redo each renumber the list about once.
TEST(CommandBatches, steps_over_many_siblings_renumber_each_about_once) {
  // Large enough to tell the two ways of working apart: half the list is edited, and each of those
  // 1,000 edits made alone would shift about 1,000 later siblings on average. The limit checked at
  // the end is 24,000 for the step, its undo and its redo together.
  constexpr int kCount = 2000;
  // Picks r0, r2, r4 and so on, 1,000 ids in document order. Skipping every second item keeps the
  // edits apart, so they cannot be served by handling one unbroken run of siblings.
  auto every_other = [](Scene& s) {
    std::vector<std::uint64_t> ids;
    for (int i = 0; i < kCount; i += 2) ids.push_back(nid(s, "r" + std::to_string(i)));
    return ids;
  };
  // The usual document, with the rects as siblings in one layer. It is a function and not a
  // string, so that each step that uses it gets its own text when it runs.
  auto rects = [] { return many_items(kCount, small_rect); };
  // Builds the long list one level further down, inside a single text or a single brush stroke
  // group. The pieces carry no ids because those steps address the parent only.
  auto repeated = [](const std::string& item) {
    std::string out;
    for (int i = 0; i < kCount; ++i) out += item;
    return out;
  };
  // One row of the table: how to build the document, what to do before counting starts, and the
  // command whose cost is measured. The table's lambdas refer to helpers that are local to this
  // test, so the rows must not be used after it returns.
  struct Step {
    const char* label;
    std::function<std::string()> document;
    // May be null when a command needs no setup, and so has to be tested before it is called.
    std::function<void(Scene&)> prepare;  // a step of its own, before
    // Must return true on success, because the loop stops the test otherwise: a command that did
    // nothing would renumber nothing and seem to pass.
    Command run;
  };
  // Most rows use the rects and edit every other one. Blend Options relies on its setup leaving
  // the new blend selected, since it reads the selection as its input. With 1,000 objects there
  // are 999 gaps, so going from one step to two takes the blend from 1,999 children to 2,998.
  const Step steps[] = {
      {"Erase", rects, nullptr, [](Scene& s) {
         // A stroke over the whole grid erases every rect.
         std::vector<Point> stroke;
         // Runs along y = 40, the middle of the grid, from x = -20 to 120. The size of 200 reaches
         // 100 to either side, so y from -60 to 140 is covered, while the rects end at y = 79 and
         // x = 99. All of them are removed rather than cut.
         for (int x = -20; x <= 120; x += 5) stroke.push_back({static_cast<double>(x), 40});
         return erase_stroke(s, stroke, 200).ok;
       }},
      {"Trim Path", rects, nullptr, [&](Scene& s) { return trim_selection(s, every_other(s), {}, 0, 0.5, false).ok; }},
      {"Change Case", [&] {
         // Asks for a single item, so the index goes unused, and puts 2,000 tspans in it. The
         // siblings that count in this row are the children of the text, not those of the layer.
         return many_items(1, [&](int) { return "<text id=\"tx\">" + repeated("<tspan>ab</tspan>") + "</text>"; });
       }, nullptr, [](Scene& s) {
         // A rewrite of the text's lines empties it first.
         Transaction tx = s.begin("Text");
         // Empties the text through the shared helper in one go. Taking the tspans out from the
         // front one at a time would shift all those left after each removal.
         remove_children(s, tx, nid(s, "tx"));
         // The result of the commit is the row's answer, so a step that was not made fails the
         // check in the loop.
         return s.commit_selecting(tx, true, {});
       }},
      {"Apply Hatch", rects, nullptr, [&](Scene& s) {
         // Builds 1,000 targets, one for every second rect. Each gets its own group next to its
         // shape, so the layer grows from 2,002 to 3,002 children, with the new ones spread along
         // its whole length.
         std::vector<HatchTarget> targets;
         for (std::uint64_t id : every_other(s)) {
           HatchTarget t;
           t.node = id;
           // All targets share this unit square, wherever their rect stands. The cost measured
           // here is that of placing groups among siblings, for which the geometry does not
           // matter. As in hatch_target, the outline must be set before attrs copies it.
           t.outline = "M0 0L1 0L1 1L0 1Z";
           t.box = {0, 0, 1, 1};
           t.attrs = {t.outline, "", "def", false, "", ""};
           // Moved because the target holds strings and is not used again in this turn of the
           // loop.
           targets.push_back(std::move(t));
         }
         HatchSpec spec = hatch_spec();
         // Set to fit the smaller box: grid points at 0, 0.5 and 1 give 3 by 3 cells in a group.
         spec.spacing = 0.5;
         return apply_hatch(s, targets, {0, 0, 1, 1}, spec, counting_ids()).ok;
       }},
      {"Make Blend", rects, nullptr, [&](Scene& s) { return blend_make(s, every_other(s), counting_ids(), 1).ok; }},
      {"Blend Options", rects,
       [&](Scene& s) { blend_make(s, every_other(s), counting_ids(), 1); },
       [](Scene& s) { return blend_set_steps(s, s.selection, counting_ids(), 2).ok; }},
      {"Create Symbol", rects, nullptr, [&](Scene& s) { return symbol_create(s, every_other(s), "sym", "inst", "").ok; }},
      {"Delete Symbol", [] {
         // Even items are uses of the symbol and odd ones are plain rects, so deleting the symbol
         // has 1,000 uses to take out from between siblings that stay. The uses have no ids and
         // are found through their href.
         return many_items(kCount, [](int i) { return i % 2 ? small_rect(i) : std::string("<use href=\"#sy\"/>"); });
       }, nullptr, [](Scene& s) { return symbol_delete(s, nid(s, "sy")); }},
      {"Make Compound Path", rects, nullptr, [&](Scene& s) { return compound_make(s, every_other(s), "cp").ok; }},
      {"Make Guides", rects, nullptr, [&](Scene& s) {
         // Compares with the 1,000 shapes handed in, since the command counts shapes and not the
         // four lines made from each. A partial result therefore fails the row.
         return make_guides_from_selection(s, every_other(s), counting_ids(), 200, 200) == kCount / 2;
       }},
      {"Clear Guides", rects,
       [&](Scene& s) {
         // Cut to the first 500 shapes because each gives four guides: that makes 2,000 lines in
         // the guides layer, the same length of list as in the other rows.
         std::vector<std::uint64_t> ids = every_other(s);
         ids.resize(kCount / 4);
         // Done as setup, so the renumbering it causes is not counted. The command measured
         // afterwards only clears the lines.
         make_guides_from_selection(s, ids, counting_ids(), 200, 200);
       },
       [](Scene& s) { return guide_clear(s); }},
      {"Merge Layer", rects, nullptr, [](Scene& s) { return layer_merge_down(s, nid(s, "layer")); }},
      {"Merge all Layers", rects, nullptr, [](Scene& s) { return layer_merge_all(s); }},
      {"Move Elements to Layer", rects, nullptr, [&](Scene& s) {
         // Takes siblings out of one layer and puts them in another, so both lists change: 1,000
         // rects leave the layer and join the one rect in base.
         return layer_move_elements(s, every_other(s), nid(s, "base"));
       }},
      {"Reverse Layer Order", [] {
         // The last argument puts the groups at the top level, so the long list is the root's own
         // children. Each rect is wrapped in a group of its own, because layers are groups and
         // bare rects would not give the command 2,000 of them to reverse.
         return many_items(kCount, [](int i) { return "<g>" + small_rect(i) + "</g>"; }, true);
       }, nullptr, [](Scene& s) { return layers_reverse(s); }},
      {"Expand Brush Strokes", [&] {
         // One brush stroke holding 2,000 uses of the rect z. Expanding swaps each use for a group
         // with a copy of what it refers to, so 2,000 siblings are replaced in one parent. The
         // target z lies in the base layer, outside the stroke.
         return many_items(1, [&](int) {
           return "<g id=\"bs\" class=\"wexo-brush-stroke\" data-wexo-brush-spine=\"M0 0H10\" data-wexo-brush-id=\"b\" "
                  "data-wexo-brush-def=\"{}\">" + repeated("<use href=\"#z\"/>") + "</g>";
         });
       }, nullptr, [](Scene& s) { return expand_brush_strokes(s, {nid(s, "bs")}, "").ok; }},
  };
  // Each row gets its own scene, so the order of the table does not affect the counts.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.label);
    Scene scene(parse_svg(step.document()));
    // A null entry makes an empty std::function, and calling that would throw.
    if (step.prepare) step.prepare(scene);
    // The counter keeps adding up over the life of the scene, so it is read after parsing and
    // setup and later used as a difference. Read any earlier, it would charge their work to the
    // command.
    const std::size_t start = scene.lookup().renumbered();
    // A failed command ends the whole test here, with the later rows not run: there would be no
    // step of its own for the undo and redo below, and the count would mean nothing.
    ASSERT_TRUE(step.run(scene));
    // Undo and redo take part in the count because they replay the stored changes by their own
    // route. A step made as a batch but undone edit by edit would still go over the limit.
    scene.undo();
    scene.redo();
    // The limit leaves room for parents that grow, for edits of more than one kind in a step, and
    // for the undo and redo. The factor is unsigned so that the comparison with the size_t
    // difference does not mix signs.
    EXPECT_LT(scene.lookup().renumbered() - start, 12u * kCount);
  }
}

// A batch of inserts keeps its nodes only while they are out of the tree:
// once they are in (the step made, or redone, or a batch removal undone)
// the step's holder keeps no storage for them either.
TEST(CommandBatches, batch_steps_keep_no_storage_for_nodes_in_the_tree) {
  // Gives the layer 202 children: the title, r0 to r199, and w.
  Scene scene(parse_svg(many_items(200, small_rect)));
  const std::uint64_t layer = nid(scene, "layer");
  // Fetches the holder anew on each call, since the history may move its steps when one is added.
  // It looks at the last change of the newest step, and an undone step is still found there
  // because undo leaves it in the history for redo. The static_cast is not checked at run time:
  // whatever step is last must end in an InsertNodesChange, which here has to hold for the batch
  // removal too.
  const auto holder = [&]() -> const std::vector<Node>& {
    return static_cast<const InsertNodesChange&>(*scene.history.back().changes.back()).holder;
  };
  {
    // The block ends this transaction and its list of copies before the history is inspected and
    // undone.
    Transaction tx = scene.begin("Duplicate");
    std::vector<std::pair<std::size_t, Node>> copies;
    // Places the copies at 1, 3, 5 up to 199, in rising order and after the title at 0. All these
    // places lie inside the 202 children, and no two copies land side by side as one run.
    for (std::size_t i = 0; i < 100; ++i) copies.emplace_back(2 * i + 1, make_element("rect", {}));
    // Hands the nodes over, so the list is not to be used afterwards. From here a node is either
    // in the tree or in the step's holder.
    tx.insert_each(layer, std::move(copies));
    scene.commit(tx);
  }
  // Tests capacity and not size, because a vector that was merely cleared would be empty but still
  // hold its memory. Zero shows that the storage itself was given back.
  EXPECT_EQ(holder().capacity(), 0u);
  scene.undo();
  // With the step undone the copies are out of the tree, and the holder is the one place that
  // still has them. Redo needs all 100.
  EXPECT_EQ(holder().size(), 100u);
  scene.redo();
  // Redo must release the storage again, not just the first commit.
  EXPECT_EQ(holder().capacity(), 0u);

  // Collects r0, r2 up to r198. The copies from the first step are back in the tree and have no
  // ids, so they are not among the doomed.
  std::vector<std::uint64_t> doomed;
  for (int i = 0; i < 200; i += 2) doomed.push_back(nid(scene, "r" + std::to_string(i)));
  Transaction tx = scene.begin("Delete");
  // The reverse case: a removal fills the holder when it is made and empties it when it is undone.
  tx.remove_each(doomed);
  scene.commit(tx);
  // The removed nodes have to outlive their place in the tree, or the undo could not put back the
  // same nodes.
  EXPECT_EQ(holder().size(), 100u);
  scene.undo();
  // After the undo the 100 rects are in the tree once more, so the removal step keeps no memory
  // for them.
  EXPECT_EQ(holder().capacity(), 0u);
}

// Identify Layers gathers the top-level shapes of a document opened without
// layers into a new layer, in their order, moving each sibling once.
TEST(CommandBatches, identify_layers_gathers_many_shapes_moving_each_once) {
  // Taking the shapes out one by one from the front would shift 1,999 places, then 1,998 and so
  // on, close to two million. The limit below is 24,000 for this single step.
  constexpr int kCount = 2000;
  // Puts the shapes straight under the root, without a group or title around them, so there is
  // nothing that could already pass for a layer.
  std::string text = R"(<svg xmlns="http://www.w3.org/2000/svg">)";
  for (int i = 0; i < kCount; ++i) text += small_rect(i);
  Scene scene(parse_svg(text + "</svg>"));
  // Read after parsing, so that building the document is not counted.
  const std::size_t start = scene.lookup().renumbered();
  // Stops the test if no layer was made, as the checks below would then look into some other node.
  ASSERT_TRUE(identify_layers(scene, nullptr));
  EXPECT_LT(scene.lookup().renumbered() - start, 12u * kCount);
  // The new layer is the root's last child. The reference points into the scene, so the scene must
  // not be edited while it is in use.
  const Node& layer = scene.svg_root()->children.back();
  // One child more than there are shapes, since the layer begins with a child of its own. This
  // check must stop the test on failure, because the loop below indexes up to child 2,000.
  ASSERT_EQ(layer.children.size(), kCount + 1u);
  // Shape i is expected at i + 1, behind that first child. Comparing ids in turn proves that
  // nothing was lost, doubled or put out of order.
  for (int i = 0; i < kCount; ++i) EXPECT_EQ(layer.children[i + 1].attr("id"), "r" + std::to_string(i));
}

}  // namespace
}  // namespace svgscene
