// A small Illustrator-style object model over the native scene object.
// Document coordinates: x to the right, y up from the artboard's top edge
// (a top of -10 is 10 units below it), as Illustrator scripts expect. An
// agent's tool run sets AIConfig.coordinateSystem to "topdown" first: its
// bounds and moves are then SVG user units with y down, as the model is told.
(function (global) {
  var S = __scene;
  var SVG_NS_ROOT = S.getElementById("svgcontent");
  var AIConfig = global.AIConfig || { coordinateSystem: "bottomup" };
  var YS = AIConfig.coordinateSystem === "topdown" ? 1 : -1;
  // Bumped by every change of the tree through this model, so that the item
  // lists are walked once per change and not once per index.
  var generation = 0;

  function num(v) { return Math.round(v * 10000) / 10000; }

  function RGBColor() { this.typename = "RGBColor"; this.red = 0; this.green = 0; this.blue = 0; }
  function NoColor() { this.typename = "NoColor"; }
  function hex2(v) {
    var n = Math.max(0, Math.min(255, Math.round(Number(v) || 0)));
    return (n < 16 ? "0" : "") + n.toString(16);
  }
  // A gradient or pattern paint is drawn flat here: its first stop's colour,
  // or the pattern's tile colour.
  function colorText(c) {
    if (!c || c.typename === "NoColor") return "none";
    if (c.typename === "RGBColor") {
      return c._css !== undefined ? c._css : "#" + hex2(c.red) + hex2(c.green) + hex2(c.blue);
    }
    if (c.typename === "GradientColor") {
      var stops = c.gradient && c.gradient.gradientStops ? c.gradient.gradientStops._list : [];
      return stops.length ? colorText(stops[0].color) : "none";
    }
    if (c.typename === "PatternColor") {
      var tile = c.pattern && c.pattern.color;
      return tile ? String(tile) : "#000000";
    }
    if (typeof c === "string") return c;
    return "none";
  }
  function cssToRGB(text) {
    var t = String(text === undefined || text === null ? "" : text).replace(/^\s+|\s+$/g, "");
    var c = new RGBColor();
    var m = /^#([0-9a-fA-F])([0-9a-fA-F])([0-9a-fA-F])$/.exec(t);
    if (m) t = "#" + m[1] + m[1] + m[2] + m[2] + m[3] + m[3];
    m = /^#([0-9a-fA-F]{6})$/.exec(t);
    if (m) {
      c.red = parseInt(m[1].substr(0, 2), 16);
      c.green = parseInt(m[1].substr(2, 2), 16);
      c.blue = parseInt(m[1].substr(4, 2), 16);
      return c;
    }
    m = /^rgba?\(\s*([0-9.]+)\s*,\s*([0-9.]+)\s*,\s*([0-9.]+)/.exec(t);
    if (m) {
      c.red = Number(m[1]); c.green = Number(m[2]); c.blue = Number(m[3]);
      return c;
    }
    // A colour name keeps its own spelling.
    c._css = t || "#000000";
    return c;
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

  // The SVG element of an item or of AI.create, as page scripts see one.
  function Element(handle) { this._h = handle; }
  Element.prototype = {
    get tagName() { return S.tag(this._h); },
    get id() { return S.getAttr(this._h, "id") || ""; },
    getAttribute: function (name) { return S.getAttr(this._h, String(name)); },
    setAttribute: function (name, value) { S.setAttr(this._h, String(name), String(value)); },
    removeAttribute: function (name) { S.removeAttr(this._h, String(name)); },
    get textContent() { return S.getText(this._h); },
    set textContent(v) { S.setText(this._h, String(v)); },
    setText: function (v) { S.setText(this._h, String(v)); }
  };
  function element(handle) { return handle ? new Element(handle) : null; }

  // A point of the document in the user space of the node's parent.
  function parentPoint(handle, x, y) {
    var parent = S.parent(handle);
    var m = parent ? S.matrix(parent) : [1, 0, 0, 1, 0, 0];
    var det = m[0] * m[3] - m[1] * m[2];
    if (!det) return [x, y];
    var dx = x - m[4], dy = y - m[5];
    return [(m[3] * dx - m[2] * dy) / det, (m[0] * dy - m[1] * dx) / det];
  }
  function prependTransform(handle, text) {
    var t = S.getAttr(handle, "transform") || "";
    S.setAttr(handle, "transform", (text + " " + t).trim());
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
    get _el() { return element(this.handle); },
    get name() { return S.getAttr(this.handle, "id") || ""; },
    set name(v) { S.setAttr(this.handle, "id", String(v)); },
    // [left, top, right, bottom] of the item as drawn, its own transform and
    // every group's above it applied.
    get geometricBounds() {
      var b = S.worldBox(this.handle);
      return [num(b[0]), num(YS * b[1]), num(b[2]), num(YS * b[3])];
    },
    get left() { return S.bbox(this.handle)[0]; },
    get top() { return -S.bbox(this.handle)[1]; },
    get width() { return S.bbox(this.handle)[2]; },
    get height() { return S.bbox(this.handle)[3]; },
    get opacity() { var o = S.getAttr(this.handle, "opacity"); return o === null ? 100 : Number(o) * 100; },
    set opacity(v) { S.setAttr(this.handle, "opacity", String(num(Number(v) / 100))); },
    translate: function (dx, dy) {
      var t = S.getAttr(this.handle, "transform") || "";
      S.setAttr(this.handle, "transform", ("translate(" + num(dx || 0) + " " + num(YS * (dy || 0)) + ") " + t).trim());
      generation++;
    },
    // Percentages about the centre of the item as drawn.
    resize: function (scaleX, scaleY) {
      var b = S.worldBox(this.handle);
      var c = parentPoint(this.handle, (b[0] + b[2]) / 2, (b[1] + b[3]) / 2);
      var sx = Number(scaleX) / 100, sy = Number(scaleY === undefined ? scaleX : scaleY) / 100;
      prependTransform(this.handle, "translate(" + num(c[0]) + " " + num(c[1]) + ") scale(" + num(sx) + " " +
        num(sy) + ") translate(" + num(-c[0]) + " " + num(-c[1]) + ")");
      generation++;
    },
    rotate: function (angle) {
      var b = S.bbox(this.handle);
      var t = S.getAttr(this.handle, "transform") || "";
      S.setAttr(this.handle, "transform", ("rotate(" + num(-angle) + " " + num(b[0] + b[2] / 2) + " " +
        num(b[1] + b[3] / 2) + ") " + t).trim());
    },
    duplicate: function () {
      generation++;
      var copy = S.clone(this.handle, true);
      S.removeAttr(copy, "id");
      S.append(S.parent(this.handle) || container(), copy);
      return wrap(copy);
    },
    remove: function () { generation++; S.remove(0, this.handle); }
  };
  function paintProperty(attribute) {
    return {
      get: function () { return parseColor(S.getAttr(this.handle, attribute)); },
      set: function (c) { S.setAttr(this.handle, attribute, colorText(c)); }
    };
  }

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
    fillColor: paintProperty("fill"),
    strokeColor: paintProperty("stroke")
  });

  function GroupItem(handle) { PageItem.call(this, handle); }
  GroupItem.prototype = Object.create(PageItem.prototype, {
    typename: { get: function () { return "GroupItem"; } },
    pageItems: { get: function () { return S.children(this.handle).map(wrap); } },
    fillColor: paintProperty("fill"),
    strokeColor: paintProperty("stroke")
  });

  // An item list whose members are read by index, walked again only after a
  // change made through this model.
  function itemList(base, tags, make) {
    var cache = null, seen = -1;
    function items() {
      if (seen !== generation || !cache) { cache = S.descendants(SVG_NS_ROOT, tags); seen = generation; }
      return cache;
    }
    return new Proxy(base, {
      get: function (target, key) {
        if (key === "length") return items().length;
        if (typeof key === "string" && /^[0-9]+$/.test(key)) {
          var h = items()[Number(key)];
          return h ? make(h) : undefined;
        }
        return target[key];
      }
    });
  }

  function place(tag, attrs, parent) {
    generation++;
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
  pathItems = itemList(pathItems, "path rect circle ellipse line polyline polygon",
    function (h) { return new PathItem(h); });

  var textFrames = {
    add: function () { return new TextFrame(place("text", { x: 0, y: 0, "font-size": 24, fill: "#000000" })); },
    pointText: function (pos) {
      var t = new TextFrame(place("text", { x: num(pos[0]), y: num(-pos[1]), "font-size": 24, fill: "#000000" }));
      return t;
    }
  };
  textFrames = itemList(textFrames, "text", function (h) { return new TextFrame(h); });
  var groupItems = itemList({ add: function () { return new GroupItem(place("g", {})); } }, "g",
    function (h) { return new GroupItem(h); });

  var document = {
    typename: "Document",
    pathItems: pathItems,
    textFrames: textFrames,
    groupItems: groupItems,
    get selection() { return S.selection().map(wrap); },
    get pageItems() { return S.children(container()).map(wrap); },
    get layers() { return S.layers(); },
    get activeLayer() { return { handle: container() }; },
    get width() { return S.documentSize()[0]; },
    get height() { return S.documentSize()[1]; },
    toSVG: function () { return S.serialize(); }
  };

  // Gradients and patterns as scripts build them; a paint of either is drawn
  // flat (colorText).
  function Gradient() {
    var list = [];
    this.typename = "Gradient";
    this.type = "linear";
    this.gradientStops = {
      _list: list,
      get length() { return list.length; },
      add: function () { var stop = { rampPoint: 0, color: new RGBColor(), opacity: 100 }; list.push(stop); return stop; }
    };
  }
  function GradientColor() { this.typename = "GradientColor"; this.gradient = null; this.angle = 0; }
  function Pattern() { this.typename = "Pattern"; }
  function PatternColor() { this.typename = "PatternColor"; this.pattern = null; this.rotation = 0; this.scaleFactor = 100; }

  var NOT_DRAWN = { title: 1, desc: 1, metadata: 1, defs: 1, style: 1, script: 1 };

  // The page-script functions the agent's tools call.
  var AI = {
    // The element, in the current layer, with a fresh id; null when the tag
    // cannot be written.
    create: function (tag, attrs) {
      var given = {};
      for (var k in attrs) if (attrs[k] !== undefined && attrs[k] !== null) given[k] = attrs[k];
      var h = place(String(tag), given);
      return S.parent(h) ? element(h) : null;
    },
    canvas: function () {
      return {
        clearSelection: function () { S.setSelection([]); },
        selectAllInCurrentLayer: function () {
          var drawn = S.children(container()).filter(function (h) { return !NOT_DRAWN[S.tag(h)]; });
          S.setSelection(drawn);
        },
        addToSelection: function (elements) {
          var chosen = S.selection();
          for (var i = 0; elements && i < elements.length; i++) if (elements[i] && elements[i]._h) chosen.push(elements[i]._h);
          S.setSelection(chosen);
        }
      };
    },
    _setAttr: function (el, name, value) {
      if (el && el._h) S.setAttr(el._h, String(name), String(value));
    },
    cssToRGB: cssToRGB
  };

  global.RGBColor = RGBColor;
  global.NoColor = NoColor;
  global.Gradient = Gradient;
  global.GradientType = { LINEAR: "linear", RADIAL: "radial" };
  global.GradientColor = GradientColor;
  global.Pattern = Pattern;
  global.PatternColor = PatternColor;
  global.AI = AI;
  global.AIConfig = AIConfig;
  if (typeof global.document === "undefined") {
    global.document = { getElementById: function (id) { return element(S.getElementById(String(id))); } };
  }
  global.app = {
    name: "Korvi",
    activeDocument: document,
    documents: [document],
    get fonts() { return S.fontList(); },
    redraw: function () {}
  };
  global.__wexo_wrap = wrap;
})(this);
