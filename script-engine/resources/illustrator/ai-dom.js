// A small Illustrator-style object model over the native scene object.
// Document coordinates: x to the right, y up from the artboard's top edge
// (a top of -10 is 10 units below it), as Illustrator scripts expect.
(function (global) {
  var S = __scene;
  var SVG_NS_ROOT = S.getElementById("svgcontent");

  function num(v) { return Math.round(v * 10000) / 10000; }

  function RGBColor() { this.typename = "RGBColor"; this.red = 0; this.green = 0; this.blue = 0; }
  function NoColor() { this.typename = "NoColor"; }
  function hex2(v) {
    var n = Math.max(0, Math.min(255, Math.round(Number(v) || 0)));
    return (n < 16 ? "0" : "") + n.toString(16);
  }
  function colorText(c) {
    if (!c || c.typename === "NoColor") return "none";
    if (c.typename === "RGBColor") return "#" + hex2(c.red) + hex2(c.green) + hex2(c.blue);
    if (typeof c === "string") return c;
    return "none";
  }
  function parseColor(text) {
    if (!text || text === "none") return new NoColor();
    var m = /^#([0-9a-fA-F]{6})$/.exec(text);
    var c = new RGBColor();
    if (m) {
      c.red = parseInt(m[1].substr(0, 2), 16);
      c.green = parseInt(m[1].substr(2, 2), 16);
      c.blue = parseInt(m[1].substr(4, 2), 16);
    }
    return c;
  }

  function container() {
    var layer = S.currentLayer();
    return layer || SVG_NS_ROOT;
  }

  function wrap(handle) {
    if (!handle) return null;
    var tag = S.tag(handle);
    if (tag === "text") return new TextFrame(handle);
    if (tag === "g") return new GroupItem(handle);
    return new PathItem(handle);
  }

  function PageItem(handle) { this.handle = handle; }
  PageItem.prototype = {
    get typename() { return "PageItem"; },
    get name() { return S.getAttr(this.handle, "id") || ""; },
    set name(v) { S.setAttr(this.handle, "id", String(v)); },
    get geometricBounds() {
      var b = S.bbox(this.handle);
      return [b[0], -b[1], b[0] + b[2], -(b[1] + b[3])];
    },
    get left() { return S.bbox(this.handle)[0]; },
    get top() { return -S.bbox(this.handle)[1]; },
    get width() { return S.bbox(this.handle)[2]; },
    get height() { return S.bbox(this.handle)[3]; },
    get opacity() { var o = S.getAttr(this.handle, "opacity"); return o === null ? 100 : Number(o) * 100; },
    set opacity(v) { S.setAttr(this.handle, "opacity", String(num(Number(v) / 100))); },
    translate: function (dx, dy) {
      var t = S.getAttr(this.handle, "transform") || "";
      S.setAttr(this.handle, "transform", ("translate(" + num(dx || 0) + " " + num(-(dy || 0)) + ") " + t).trim());
    },
    rotate: function (angle) {
      var b = S.bbox(this.handle);
      var t = S.getAttr(this.handle, "transform") || "";
      S.setAttr(this.handle, "transform", ("rotate(" + num(-angle) + " " + num(b[0] + b[2] / 2) + " " +
        num(b[1] + b[3] / 2) + ") " + t).trim());
    },
    duplicate: function () {
      var copy = S.clone(this.handle, true);
      S.removeAttr(copy, "id");
      S.append(S.parent(this.handle) || container(), copy);
      return wrap(copy);
    },
    remove: function () { S.remove(0, this.handle); }
  };

  function PathItem(handle) { PageItem.call(this, handle); }
  PathItem.prototype = Object.create(PageItem.prototype, {
    typename: { get: function () { return "PathItem"; } },
    fillColor: {
      get: function () { return parseColor(S.getAttr(this.handle, "fill")); },
      set: function (c) { S.setAttr(this.handle, "fill", colorText(c)); }
    },
    strokeColor: {
      get: function () { return parseColor(S.getAttr(this.handle, "stroke")); },
      set: function (c) { S.setAttr(this.handle, "stroke", colorText(c)); }
    },
    filled: {
      get: function () { return S.getAttr(this.handle, "fill") !== "none"; },
      set: function (v) { if (!v) S.setAttr(this.handle, "fill", "none"); }
    },
    stroked: {
      get: function () { var s = S.getAttr(this.handle, "stroke"); return s !== null && s !== "none"; },
      set: function (v) { if (!v) S.setAttr(this.handle, "stroke", "none"); }
    },
    strokeWidth: {
      get: function () { var w = S.getAttr(this.handle, "stroke-width"); return w === null ? 1 : Number(w); },
      set: function (v) { S.setAttr(this.handle, "stroke-width", String(num(v))); }
    }
  });

  function TextFrame(handle) { PageItem.call(this, handle); }
  TextFrame.prototype = Object.create(PageItem.prototype, {
    typename: { get: function () { return "TextFrame"; } },
    contents: {
      get: function () { return S.getText(this.handle); },
      set: function (v) { S.setText(this.handle, String(v)); }
    },
    fillColor: {
      get: function () { return parseColor(S.getAttr(this.handle, "fill")); },
      set: function (c) { S.setAttr(this.handle, "fill", colorText(c)); }
    }
  });

  function GroupItem(handle) { PageItem.call(this, handle); }
  GroupItem.prototype = Object.create(PageItem.prototype, {
    typename: { get: function () { return "GroupItem"; } },
    pageItems: { get: function () { return S.children(this.handle).map(wrap); } }
  });

  function place(tag, attrs, parent) {
    var h = S.create(tag);
    S.setAttr(h, "id", S.nextId());
    for (var k in attrs) S.setAttr(h, k, String(attrs[k]));
    S.append(parent || container(), h);
    return h;
  }

  var pathItems = {
    rectangle: function (top, left, width, height) {
      return new PathItem(place("rect", { x: num(left), y: num(-top), width: num(width), height: num(height),
        fill: "#000000" }));
    },
    ellipse: function (top, left, width, height) {
      return new PathItem(place("ellipse", { cx: num(left + width / 2), cy: num(-top + height / 2),
        rx: num(width / 2), ry: num(height / 2), fill: "#000000" }));
    },
    star: function (cx, cy, radius, inner, points) {
      var n = Math.max(2, points || 5), d = [];
      for (var i = 0; i < n * 2; i++) {
        var r = i % 2 ? inner : radius, a = Math.PI * i / n - Math.PI / 2;
        d.push((i ? "L" : "M") + num(cx + r * Math.cos(a)) + " " + num(-cy + r * Math.sin(a)));
      }
      return new PathItem(place("path", { d: d.join(" ") + "Z", fill: "#000000" }));
    },
    add: function () { return new PathItem(place("path", { d: "M0 0", fill: "none", stroke: "#000000" })); }
  };
  Object.defineProperty(pathItems, "length", {
    get: function () { return S.descendants(SVG_NS_ROOT, "path rect circle ellipse line polyline polygon").length; }
  });

  var textFrames = {
    add: function () { return new TextFrame(place("text", { x: 0, y: 0, "font-size": 24, fill: "#000000" })); },
    pointText: function (pos) {
      var t = new TextFrame(place("text", { x: num(pos[0]), y: num(-pos[1]), "font-size": 24, fill: "#000000" }));
      return t;
    }
  };
  Object.defineProperty(textFrames, "length", {
    get: function () { return S.descendants(SVG_NS_ROOT, "text").length; }
  });

  var document = {
    typename: "Document",
    pathItems: pathItems,
    textFrames: textFrames,
    groupItems: {
      add: function () { return new GroupItem(place("g", {})); }
    },
    get selection() { return S.selection().map(wrap); },
    get pageItems() { return S.children(container()).map(wrap); },
    get layers() { return S.layers(); },
    get activeLayer() { return { handle: container() }; },
    get width() { return S.documentSize()[0]; },
    get height() { return S.documentSize()[1]; },
    toSVG: function () { return S.serialize(); }
  };

  global.RGBColor = RGBColor;
  global.NoColor = NoColor;
  global.app = {
    name: "Korvi",
    activeDocument: document,
    documents: [document],
    get fonts() { return S.fontList(); },
    redraw: function () {}
  };
  global.__wexo_wrap = wrap;
})(this);
