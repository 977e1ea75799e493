// Label Selection: writes each selected object's size beside it.
// @param prefix | Prefix | string | Size:
// @param large | Large labels | boolean | no
var P = Wexo_PARAMS || {};
var doc = app.activeDocument;
var items = doc.selection;
if (!items.length) {
  alert("Select one or more objects first.");
} else {
  for (var i = 0; i < items.length; i++) {
    var it = items[i];
    var t = doc.textFrames.pointText([it.left, it.top + 6]);
    t.contents = (P.prefix || "Size:") + " " + Math.round(it.width) + " × " + Math.round(it.height);
    if (P.large) __scene.setAttr(t.handle, "font-size", "32");
  }
  $.writeln("Labelled " + items.length + " objects.");
}
