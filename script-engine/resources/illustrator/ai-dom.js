// A small Illustrator-style object model over the native scene object.
// Document coordinates: x to the right, y up from the artboard's top edge
// (a top of -10 is 10 units below it), as Illustrator scripts expect. An
// agent's tool run sets AIConfig.coordinateSystem to "topdown" first: its
// bounds and moves are then SVG user units with y down, as the model is told.
(function (global) {
  var refuse = __wexo_refuse, finite = __wexo_finite;
  // The member of a global enumeration a script passed, also by its plain
  // value or name.
  function member(enumeration, value) { return __wexo_member_of(global[enumeration], __wexo_plain(value)); }
  var S = __scene;
  var SVG_NS_ROOT = S.getElementById("svgcontent");
  var AIConfig = global.AIConfig || { coordinateSystem: "bottomup" };
  var YS = AIConfig.coordinateSystem === "topdown" ? 1 : -1;
  // Bumped by every change of the tree through this model, so that the item
  // lists are walked once per change and not once per index.
  var generation = 0;

  function num(v) { return Math.round(v * 10000) / 10000; }

  // Colours and paint (ai-paint.js).
  var P = global.__wexo_paint;
  var RGBColor = global.RGBColor, cssToRGB = P.cssToRGB, parseColor = P.parseColor, paintText = P.paintText;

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
  function sizeRatio(v, now, what) {
    var n = finite(v, what);
    if (n < 0) throw new RangeError(what + " cannot be negative: " + n);
    if (!now) throw new RangeError("an item without " + what + " cannot be given one");
    return n / now * 100;
  }
  // The point of the item's drawn bounds a Transformation names, in its
  // parent's user space; the document's origin for DOCUMENTORIGIN.
  function pivot(handle, about, what) {
    var at = about == null ? "CENTER" : __wexo_plain(about);
    var col = { TOPLEFT: 0, LEFT: 0, BOTTOMLEFT: 0, TOP: 1, CENTER: 1, BOTTOM: 1, TOPRIGHT: 2, RIGHT: 2, BOTTOMRIGHT: 2 }[at];
    var row = { TOPLEFT: 0, TOP: 0, TOPRIGHT: 0, LEFT: 1, CENTER: 1, RIGHT: 1, BOTTOMLEFT: 2, BOTTOM: 2, BOTTOMRIGHT: 2 }[at];
    if (at === "DOCUMENTORIGIN") return parentPoint(handle, 0, 0);
    if (col === undefined) throw new TypeError(what + " needs a Transformation, not " + String(about));
    var b = S.worldBox(handle);
    return parentPoint(handle, b[0] + (b[2] - b[0]) * col / 2, b[1] + (b[3] - b[1]) * row / 2);
  }
  function prependTransform(handle, text) {
    var t = S.getAttr(handle, "transform") || "";
    S.setAttr(handle, "transform", (text + " " + t).trim());
  }

  var LAYER_NOT_DRAWN = { title: 1, desc: 1, metadata: 1 };
  // Layers bottom first, in the document's order: the editor's titled
  // groups and Inkscape's layers below the root.
  function layerHandles() {
    var listed = S.layers().map(function (l) { return l.handle; });
    return S.children(SVG_NS_ROOT).filter(function (h) {
      return listed.indexOf(h) >= 0 || (S.tag(h) === "g" && S.getAttr(h, "groupmode") === "layer");
    });
  }
  function titleOf(h) {
    var kids = S.children(h);
    for (var i = 0; i < kids.length; i++) if (S.tag(kids[i]) === "title") return kids[i];
    return 0;
  }
  function hiddenByStyle(h) { return /(^|;)\s*display\s*:\s*none/.test(S.getAttr(h, "style") || ""); }
  function setStyleDisplay(h, shown) {
    var style = S.getAttr(h, "style");
    if (style !== null && /(^|;)\s*display\s*:/.test(style)) {
      S.setAttr(h, "style", style.replace(/(^|;)(\s*display\s*:\s*)[^;]*/, "$1$2" + (shown ? "inline" : "none")));
    }
  }

  function Layer(handle) { this.handle = handle; }
  Layer.prototype = {
    typename: "Layer",
    get name() {
      var t = titleOf(this.handle);
      if (t) return S.getText(t);
      return S.getAttr(this.handle, "label") || S.getAttr(this.handle, "id") || "";
    },
    set name(v) {
      var text = String(v === undefined || v === null ? "" : v);
      if (!text) throw new Error("A layer needs a name.");
      var self = this.handle;
      layerHandles().forEach(function (h) {
        if (h !== self && new Layer(h).name === text) throw new Error("Another layer is named \u201c" + text + "\u201d.");
      });
      var t = titleOf(self);
      if (t) {
        S.setText(t, text);
      } else if (S.getAttr(self, "groupmode") !== "layer") {
        t = S.create("title");
        S.setText(t, text);
        S.insertBefore(self, t, S.firstChild(self));
      }
      // Inkscape names its layers by their label.
      if (S.getAttr(self, "label") !== null || S.getAttr(self, "groupmode") === "layer") S.setAttr(self, "inkscape:label", text);
      generation++;
    },
    get visible() { return S.getAttr(this.handle, "display") !== "none" && !hiddenByStyle(this.handle); },
    set visible(v) {
      if (v) S.removeAttr(this.handle, "display"); else S.setAttr(this.handle, "display", "none");
      setStyleDisplay(this.handle, !!v);
    },
    get locked() {
      return S.getAttr(this.handle, "data-wexo-locked") === "true" || S.getAttr(this.handle, "data-locked") === "true" ||
        S.getAttr(this.handle, "insensitive") === "true";
    },
    set locked(v) {
      if (v) S.setAttr(this.handle, "data-wexo-locked", "true"); else S.removeAttr(this.handle, "data-wexo-locked");
      S.removeAttr(this.handle, "data-locked");
      // Inkscape locks a layer by sodipodi:insensitive, where the file declares it.
      var inkscape = S.getAttr(this.handle, "groupmode") === "layer" && S.getAttr(SVG_NS_ROOT, "sodipodi") !== null;
      if (S.getAttr(this.handle, "insensitive") !== null || (v && inkscape)) {
        if (v) S.setAttr(this.handle, "sodipodi:insensitive", "true"); else S.removeAttr(this.handle, "insensitive");
      }
    },
    get opacity() { var o = S.getAttr(this.handle, "opacity"); return o === null ? 100 : num(Number(o) * 100); },
    set opacity(v) {
      var n = finite(v, "Layer.opacity");
      if (n < 0 || n > 100) throw new RangeError("Layer.opacity must lie between 0 and 100, not " + n);
      S.setAttr(this.handle, "opacity", String(num(n / 100)));
    },
    get pageItems() { return S.children(this.handle).filter(function (h) { return !LAYER_NOT_DRAWN[S.tag(h)]; }).map(wrap); },
    get pathItems() {
      var list = within(this.handle, PATH_TAGS).map(function (h) { return new PathItem(h); });
      var make = pathItemsOf(this.handle);
      for (var k in make) list[k] = make[k];
      return __wexo_list("pathItems", list);
    },
    get textFrames() {
      var list = within(this.handle, "text").map(function (h) { return new TextFrame(h); });
      var make = textFramesOf(this.handle);
      for (var k in make) list[k] = make[k];
      return __wexo_list("textFrames", list);
    },
    get groupItems() { return within(this.handle, "g").map(function (h) { return new GroupItem(h); }); },
    remove: function () {
      if (layerHandles().length < 2) throw new Error("The last layer cannot be removed.");
      generation++;
      S.remove(0, this.handle);
    },
    zOrder: function (how) { zOrder(this.handle, how); },
    get parent() { return document; }
  };
  function within(h, tags) { return S.descendants(h, tags); }

  // AI counts from the front; SVG draws later siblings in front.
  function zOrder(h, how) {
    var parent = S.parent(h);
    if (!parent) return;
    how = member("ZOrderMethod", how);
    generation++;
    if (how === ZOrderMethod.BRINGTOFRONT) S.append(parent, h);
    else if (how === ZOrderMethod.SENDTOBACK) {
      var first = S.firstChild(parent);
      while (first && LAYER_NOT_DRAWN[S.tag(first)]) first = S.nextSibling(first);
      if (first !== h) S.insertBefore(parent, h, first);
    }
    else if (how === ZOrderMethod.BRINGFORWARD) {
      var next = S.nextSibling(h);
      if (next) { var after = S.nextSibling(next); if (after) S.insertBefore(parent, h, after); else S.append(parent, h); }
    } else if (how === ZOrderMethod.SENDBACKWARD) {
      var prev = S.prevSibling(h);
      if (prev) S.insertBefore(parent, h, prev);
    } else throw new TypeError("zOrder needs a ZOrderMethod, not " + String(how));
  }

  function wrap(handle) {
    if (!handle) return null;
    var tag = S.tag(handle);
    if (tag === "text") return new TextFrame(handle);
    if (tag === "g") return new GroupItem(handle);
    if (tag === "image") return new PlacedItem(handle);
    if (tag === "use") return new SymbolItem(handle);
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
    // The bounds grown by half the stroke where the item is stroked.
    get visibleBounds() {
      var g = this.geometricBounds, w = 0;
      if (P.computed(this.handle, "stroke") !== "none") w = (parseFloat(P.computed(this.handle, "stroke-width")) || 0) / 2;
      return [num(g[0] - w), num(g[1] - YS * w), num(g[2] + w), num(g[3] + YS * w)];
    },
    get position() { var g = this.geometricBounds; return [g[0], g[1]]; },
    set position(p) {
      if (!p || p.length < 2) throw new TypeError("position needs [left, top], not " + String(p));
      var g = this.geometricBounds;
      this.translate(finite(p[0], "position[0]") - g[0], finite(p[1], "position[1]") - g[1]);
    },
    // The drawn bounds' edges and size; setting one moves the item, or
    // scales it keeping its top-left corner.
    get left() { return this.geometricBounds[0]; },
    set left(v) { this.translate(finite(v, "left") - this.left, 0); },
    get top() { return this.geometricBounds[1]; },
    set top(v) { this.translate(0, finite(v, "top") - this.top); },
    get width() { var g = this.geometricBounds; return num(g[2] - g[0]); },
    set width(v) { this.resize(sizeRatio(v, this.width, "width"), 100, true, true, true, true, 100, "TOPLEFT"); },
    get height() { var g = this.geometricBounds; return num(Math.abs(g[3] - g[1])); },
    set height(v) { this.resize(100, sizeRatio(v, this.height, "height"), true, true, true, true, 100, "TOPLEFT"); },
    get opacity() { var o = parseFloat(P.own(this.handle, "opacity")); return isFinite(o) ? num(o * 100) : 100; },
    set opacity(v) {
      var n = finite(v, "opacity");
      if (n < 0 || n > 100) throw new RangeError("opacity must lie between 0 and 100, not " + n);
      P.write(this.handle, "opacity", String(num(n / 100)));
    },
    get hidden() { return P.own(this.handle, "display") === "none"; },
    set hidden(v) {
      var h = this.handle;
      if (v) { P.write(h, "display", "none"); return; }
      if (P.own(h, "display") !== null && S.getAttr(h, "display") === null) P.write(h, "display", "inline");
      S.removeAttr(h, "display");
    },
    get selected() { return S.selection().indexOf(this.handle) >= 0; },
    set selected(v) {
      var h = this.handle, chosen = S.selection().filter(function (x) { return x !== h; });
      if (v) chosen.push(h);
      S.setSelection(chosen);
    },
    get layer() {
      var layers = layerHandles();
      for (var up = S.parent(this.handle); up; up = S.parent(up)) if (layers.indexOf(up) >= 0) return new Layer(up);
      return null;
    },
    get parent() {
      var p = S.parent(this.handle);
      if (p === SVG_NS_ROOT) return document;
      return layerHandles().indexOf(p) >= 0 ? new Layer(p) : wrap(p);
    },
    translate: function (dx, dy) {
      var t = S.getAttr(this.handle, "transform") || "";
      S.setAttr(this.handle, "transform", ("translate(" + num(finite(dx || 0, "translate")) + " " +
        num(YS * finite(dy || 0, "translate")) + ") " + t).trim());
      generation++;
    },
    // Percentages about a point of the item's bounds as drawn now (its
    // centre unless a Transformation names another).
    resize: function (scaleX, scaleY, positions, fills, gradients, patterns, lineScale, about) {
      var c = pivot(this.handle, about, "resize");
      var sx = finite(scaleX, "resize") / 100, sy = finite(scaleY == null ? scaleX : scaleY, "resize") / 100;
      prependTransform(this.handle, "translate(" + num(c[0]) + " " + num(c[1]) + ") scale(" + num(sx) + " " +
        num(sy) + ") translate(" + num(-c[0]) + " " + num(-c[1]) + ")");
      generation++;
    },
    // Counter-clockwise degrees, about the same point as resize.
    rotate: function (angle, positions, fills, gradients, patterns, about) {
      var c = pivot(this.handle, about, "rotate");
      prependTransform(this.handle, "rotate(" + num(-finite(angle, "rotate")) + " " + num(c[0]) + " " + num(c[1]) + ")");
      generation++;
    },
    duplicate: function (relative, placement) {
      generation++;
      var copy = S.clone(this.handle, true);
      S.setAttr(copy, "id", S.nextId());
      S.append(S.parent(this.handle) || container(), copy);
      var item = wrap(copy);
      if (relative != null) item.move(relative, placement);
      return item;
    },
    // Into or beside another item or layer, as AI places: the beginning of
    // a container is its front.
    move: function (relative, placement) {
      if (!relative || !relative.handle) throw new TypeError("move needs a layer, group or item to move to");
      var r = relative.handle, p = S.parent(r);
      placement = member("ElementPlacement", placement);
      generation++;
      if (placement == null || placement === ElementPlacement.PLACEATBEGINNING || placement === ElementPlacement.INSIDE) {
        S.append(r, this.handle);
      } else if (placement === ElementPlacement.PLACEATEND) {
        var first = S.firstChild(r);
        while (first && LAYER_NOT_DRAWN[S.tag(first)]) first = S.nextSibling(first);
        S.insertBefore(r, this.handle, first);
      } else if (placement === ElementPlacement.PLACEBEFORE) {
        var next = S.nextSibling(r);
        if (next) S.insertBefore(p, this.handle, next); else S.append(p, this.handle);
      } else if (placement === ElementPlacement.PLACEAFTER) {
        S.insertBefore(p, this.handle, r);
      } else throw new TypeError("move needs an ElementPlacement, not " + String(placement));
      return this;
    },
    zOrder: function (how) { zOrder(this.handle, how); },
    remove: function () { generation++; S.remove(0, this.handle); }
  };
  function paintProperty(attribute) {
    return {
      get: function () { return parseColor(P.computed(this.handle, attribute)); },
      set: function (c) { P.write(this.handle, attribute, paintText(c)); generation++; }
    };
  }

  // The points of a path written with absolute M, L, C and Z, as this
  // model writes them; null for other drawing commands.
  function readPoints(d) {
    var tokens = String(d || "").match(/[MLCZmlcz]|-?(?:\d+\.?\d*|\.\d+)(?:e[-+]?\d+)?/gi) || [];
    if (/[^MLCZmlcz\d\s,.eE+-]/.test(String(d || ""))) return null;
    var points = [], closed = false, i = 0, cmd = "";
    function n() { return Number(tokens[i++]); }
    while (i < tokens.length) {
      if (/^[A-Za-z]$/.test(tokens[i])) cmd = tokens[i++];
      if (cmd === "m" || cmd === "l" || cmd === "c") return null;
      if (cmd === "Z" || cmd === "z") { closed = true; continue; }
      if (cmd === "M" || cmd === "L") {
        if (cmd === "M" && points.length) return null;  // a second subpath
        var x = n(), y = n();
        points.push({ a: [x, y], l: [x, y], r: [x, y] });
        if (cmd === "M") cmd = "L";
      } else if (cmd === "C") {
        var c1 = [n(), n()], c2 = [n(), n()], e = [n(), n()];
        if (!points.length) return null;
        points[points.length - 1].r = c1;
        points.push({ a: e, l: c2, r: e.slice() });
      } else return null;
    }
    // A closing curve back onto the first anchor folds into it.
    if (closed && points.length > 1) {
      var f = points[0], z = points[points.length - 1];
      if (z.a[0] === f.a[0] && z.a[1] === f.a[1]) { f.l = z.l; points.pop(); }
    }
    return { points: points, closed: closed };
  }
  function same(p, q) { return p[0] === q[0] && p[1] === q[1]; }
  function writePoints(points, closed) {
    if (!points.length) return "";
    var d = "M" + num(points[0].a[0]) + " " + num(points[0].a[1]);
    function seg(p, q) {
      if (same(p.r, p.a) && same(q.l, q.a)) return " L" + num(q.a[0]) + " " + num(q.a[1]);
      return " C" + [p.r[0], p.r[1], q.l[0], q.l[1], q.a[0], q.a[1]].map(num).join(" ");
    }
    for (var i = 1; i < points.length; i++) d += seg(points[i - 1], points[i]);
    if (closed && points.length > 1) {
      var last = points[points.length - 1], first = points[0];
      if (!(same(last.r, last.a) && same(first.l, first.a))) d += seg(last, first);
      d += " Z";
    }
    return d;
  }
  // A rect's corners as points, to be rewritten as a path when changed.
  function pathState(h) {
    var tag = S.tag(h);
    if (tag === "rect" && !S.getAttr(h, "rx") && !S.getAttr(h, "ry")) {
      var x = Number(S.getAttr(h, "x")) || 0, y = Number(S.getAttr(h, "y")) || 0;
      var w = Number(S.getAttr(h, "width")) || 0, ht = Number(S.getAttr(h, "height")) || 0;
      var c = [[x, y], [x + w, y], [x + w, y + ht], [x, y + ht]];
      return { points: c.map(function (p) { return { a: p, l: p.slice(), r: p.slice() }; }), closed: true };
    }
    if (tag !== "path") return null;
    return readPoints(S.getAttr(h, "d"));
  }
  function docPoint(p) { return [num(p[0]), num(YS * p[1])]; }
  function svgPoint(p, what) {
    if (!p || p.length < 2) throw new TypeError(what + " needs [x, y], not " + String(p));
    return [finite(p[0], what), YS * finite(p[1], what)];
  }

  function PathPoint(item, index) { this._item = item; this._i = index; }
  function pointField(key) {
    return {
      get: function () { return docPoint(this._item._state().points[this._i][key]); },
      set: function (v) {
        var st = this._item._state(), p = st.points[this._i], moved = svgPoint(v, "PathPoint");
        if (key === "a") {
          // The handles travel with their anchor.
          var dx = moved[0] - p.a[0], dy = moved[1] - p.a[1];
          p.l = [p.l[0] + dx, p.l[1] + dy]; p.r = [p.r[0] + dx, p.r[1] + dy];
        }
        p[key] = moved;
        this._item._write(st);
      }
    };
  }
  Object.defineProperties(PathPoint.prototype, __wexo_props({
    typename: { value: "PathPoint" },
    anchor: pointField("a"),
    leftDirection: pointField("l"),
    rightDirection: pointField("r"),
    pointType: { get: function () {
      var p = this._item._state().points[this._i];
      return same(p.l, p.a) && same(p.r, p.a) ? PointType.CORNER : PointType.SMOOTH;
    }, set: function (v) {
      // A corner's handles rest on its anchor; a smooth point is made by
      // giving it direction handles.
      v = member("PointType", v);
      if (v === PointType.SMOOTH) { if (this.pointType !== PointType.SMOOTH) refuse("PathPoint", "pointType", "set leftDirection and rightDirection to make a smooth point"); return; }
      if (v !== PointType.CORNER) throw new TypeError("pointType needs a PointType, not " + String(v));
      var st = this._item._state(), p = st.points[this._i];
      p.l = p.a.slice(); p.r = p.a.slice();
      this._item._write(st);
    } },
    remove: { value: function () { var st = this._item._state(); st.points.splice(this._i, 1); this._item._write(st); } }
  }));

  function PathItem(handle) { PageItem.call(this, handle); }
  PathItem.prototype = Object.create(PageItem.prototype, __wexo_props({
    typename: { get: function () { return "PathItem"; } },
    fillColor: paintProperty("fill"),
    strokeColor: paintProperty("stroke"),
    filled: {
      get: function () { return P.computed(this.handle, "fill") !== "none"; },
      set: function (v) {
        if (!v) P.write(this.handle, "fill", "none");
        else if (P.computed(this.handle, "fill") === "none") P.write(this.handle, "fill", "#000000");
        generation++;
      }
    },
    stroked: {
      get: function () { return P.computed(this.handle, "stroke") !== "none"; },
      set: function (v) {
        if (!v) P.write(this.handle, "stroke", "none");
        else if (P.computed(this.handle, "stroke") === "none") P.write(this.handle, "stroke", "#000000");
        generation++;
      }
    },
    strokeWidth: {
      get: function () { var w = parseFloat(P.computed(this.handle, "stroke-width")); return isFinite(w) ? w : 1; },
      set: function (v) {
        var n = finite(v, "strokeWidth");
        if (n < 0) throw new RangeError("strokeWidth cannot be negative: " + n);
        P.write(this.handle, "stroke-width", String(num(n)));
      }
    },
    closed: {
      get: function () { var st = pathState(this.handle); return st ? st.closed : S.tag(this.handle) !== "line" && S.tag(this.handle) !== "polyline"; },
      set: function (v) { var st = this._state(); st.closed = !!v; this._write(st); }
    },
    area: { get: function () {
      var st = pathState(this.handle);
      if (!st) refuse("PathItem", "area", "only for paths of straight and curved segments");
      var s = 0, p = st.points;
      for (var i = 0; i < p.length; i++) { var q = p[(i + 1) % p.length]; s += p[i].a[0] * q.a[1] - q.a[0] * p[i].a[1]; }
      return num(-YS * s / 2);
    } },
    _state: { value: function () {
      var st = pathState(this.handle);
      if (!st) refuse("PathItem", "pathPoints", "this " + S.tag(this.handle) + " is not drawn with M, L, C and Z");
      return st;
    } },
    _write: { value: function (st) {
      var h = this.handle;
      if (S.tag(h) !== "path") {
        // A rect whose corners were changed becomes the path it now is.
        var path = S.create("path");
        var keep = ["id", "fill", "stroke", "stroke-width", "opacity", "transform", "style", "class"];
        keep.forEach(function (k) { var v = S.getAttr(h, k); if (v !== null) S.setAttr(path, k, v); });
        S.insertBefore(S.parent(h), path, h);
        S.remove(0, h);
        this.handle = h = path;
      }
      S.setAttr(h, "d", writePoints(st.points, st.closed));
      // A path made by add() is placed once it has points.
      if (!S.parent(h) && st.points.length) S.append(this._into || container(), h);
      generation++;
    } },
    setEntirePath: { value: function (list) {
      if (!list || typeof list.length !== "number") throw new TypeError("setEntirePath needs an array of [x, y] points");
      if (list.length > 1000000) throw new RangeError("setEntirePath takes at most 1000000 points");
      var points = [];
      for (var i = 0; i < list.length; i++) { var p = svgPoint(list[i], "setEntirePath"); points.push({ a: p, l: p.slice(), r: p.slice() }); }
      var st = S.tag(this.handle) === "path" ? (readPoints(S.getAttr(this.handle, "d")) || { closed: false }) : { closed: false };
      this._write({ points: points, closed: st.closed });
    } },
    pathPoints: { get: function () {
      var item = this, st = pathState(this.handle);
      var n = st ? st.points.length : 0;
      var list = [];
      for (var i = 0; i < n; i++) list.push(new PathPoint(item, i));
      list.add = function () {
        var s = pathState(item.handle) || { points: [], closed: false };
        var last = s.points.length ? s.points[s.points.length - 1].a : [0, 0];
        s.points.push({ a: last.slice(), l: last.slice(), r: last.slice() });
        item._write(s);
        return new PathPoint(item, s.points.length - 1);
      };
      return __wexo_list("pathPoints", list);
    } }
  }));

  function TextFrame(handle) { PageItem.call(this, handle); }
  function textTarget(h) {
    var kids = S.children(h);
    for (var i = 0; i < kids.length; i++) if (S.tag(kids[i]) === "textPath") return kids[i];
    return h;
  }
  function CharacterAttributes(h) { this._h = h; }
  CharacterAttributes.prototype = {
    get size() { var s = parseFloat(P.computed(this._h, "font-size")); return isFinite(s) ? s : 12; },
    set size(v) {
      var n = finite(v, "characterAttributes.size");
      if (n <= 0) throw new RangeError("characterAttributes.size must be above 0, not " + n);
      P.write(this._h, "font-size", String(num(n)));
    },
    get textFont() { var f = P.computed(this._h, "font-family"); return { typename: "TextFont", name: f, family: f }; },
    set textFont(f) {
      var name = f && typeof f === "object" ? f.family || f.name : f;
      if (!name) throw new TypeError("characterAttributes.textFont needs a font from app.textFonts");
      P.write(this._h, "font-family", String(name));
    },
    get fillColor() { return parseColor(P.computed(this._h, "fill")); },
    set fillColor(c) { P.write(this._h, "fill", paintText(c)); },
    get strokeColor() { return parseColor(P.computed(this._h, "stroke")); },
    set strokeColor(c) { P.write(this._h, "stroke", paintText(c)); },
    // Thousandths of an em, as AI counts tracking.
    get tracking() { var l = parseFloat(P.own(this._h, "letter-spacing")); return isFinite(l) ? num(l * 1000 / this.size) : 0; },
    set tracking(v) { P.write(this._h, "letter-spacing", String(num(finite(v, "tracking") * this.size / 1000))); }
  };
  // The frame's whole text, as its textRange.
  function TextRange(frame) { this._frame = frame; }
  TextRange.prototype = {
    typename: "TextRange",
    get characterAttributes() { return new CharacterAttributes(this._frame.handle); },
    get contents() { return this._frame.contents; },
    set contents(v) { this._frame.contents = v; }
  };
  TextFrame.prototype = Object.create(PageItem.prototype, __wexo_props({
    typename: { get: function () { return "TextFrame"; } },
    contents: {
      get: function () { return S.getText(this.handle); },
      set: function (v) { S.setText(textTarget(this.handle), String(v)); generation++; }
    },
    kind: { get: function () {
      if (textTarget(this.handle) !== this.handle) return TextType.PATHTEXT;
      return S.getAttr(this.handle, "data-wexo-area") ? TextType.AREATEXT : TextType.POINTTEXT;
    } },
    textRange: { get: function () { return new TextRange(this); } },
    fillColor: paintProperty("fill"),
    strokeColor: paintProperty("stroke"),
    createOutline: { value: function () { refuse("TextFrame", "createOutline", "use Type > Create Outlines"); } }
  }));

  function GroupItem(handle) { PageItem.call(this, handle); }
  GroupItem.prototype = Object.create(PageItem.prototype, __wexo_props({
    typename: { get: function () { return "GroupItem"; } },
    pageItems: { get: function () { return S.children(this.handle).map(wrap); } },
    pathItems: { get: function () { return within(this.handle, PATH_TAGS).map(function (h) { return new PathItem(h); }); } },
    fillColor: paintProperty("fill"),
    strokeColor: paintProperty("stroke")
  }));
  function PlacedItem(handle) { PageItem.call(this, handle); }
  PlacedItem.prototype = Object.create(PageItem.prototype, __wexo_props({
    typename: { get: function () { return "PlacedItem"; } },
    file: { get: function () { var r = S.getAttr(this.handle, "href"); return r && typeof File === "function" ? new File(r) : r; } }
  }));
  function SymbolItem(handle) { PageItem.call(this, handle); }
  SymbolItem.prototype = Object.create(PageItem.prototype, __wexo_props({
    typename: { get: function () { return "SymbolItem"; } },
    symbol: { get: function () { return { name: String(S.getAttr(this.handle, "href") || "").replace(/^#/, "") }; } }
  }));

  // An item list whose members are read by index, walked again only after a
  // change made through this model.
  function itemList(name, base, tags, make, keep) {
    var cache = null, seen = -1;
    function items() {
      if (seen !== generation || !cache) {
        cache = S.descendants(SVG_NS_ROOT, tags);
        if (keep) cache = cache.filter(keep);
        seen = generation;
      }
      return cache;
    }
    base.getByName = function (name) {
      var list = items();
      for (var i = 0; i < list.length; i++) if (S.getAttr(list[i], "id") === String(name)) return make(list[i]);
      throw new Error("No item is named \u201c" + name + "\u201d.");
    };
    base.removeAll = function () { items().slice().forEach(function (h) { S.remove(0, h); }); generation++; };
    return new Proxy(base, {
      get: function (target, key) {
        if (key === "length") return items().length;
        if (typeof key === "string" && /^[0-9]+$/.test(key)) {
          var h = items()[Number(key)];
          return h ? make(h) : undefined;
        }
        return target[key];
      },
      set: function (target, key) { throw new TypeError(name + "." + String(key) + " is not a member Korvi offers"); }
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
  function box(top, left, width, height, what) {
    var b = [finite(top, what), finite(left, what), finite(width, what), finite(height, what)];
    if (b[2] < 0 || b[3] < 0) throw new RangeError(what + ": width and height cannot be negative");
    return b;
  }
  function polyPath(cx, cy, count, radiusAt) {
    var d = [];
    for (var i = 0; i < count; i++) {
      var r = radiusAt(i), a = 2 * Math.PI * i / count - Math.PI / 2;
      d.push((i ? "L" : "M") + num(cx + r * Math.cos(a)) + " " + num(-cy + r * Math.sin(a)));
    }
    return d.join(" ") + " Z";
  }

  var PATH_TAGS = "path rect circle ellipse line polyline polygon";
  function pathItemsOf(into) {
    return {
      rectangle: function (top, left, width, height, reversed) {
        var b = box(top, left, width, height, "rectangle");
        return new PathItem(place("rect", { x: num(b[1]), y: num(-b[0]), width: num(b[2]), height: num(b[3]), fill: "#000000" }, into));
      },
      roundedRectangle: function (top, left, width, height, hr, vr) {
        var b = box(top, left, width, height, "roundedRectangle");
        var rx = hr == null ? 15 : finite(hr, "roundedRectangle"), ry = vr == null ? rx : finite(vr, "roundedRectangle");
        return new PathItem(place("rect", { x: num(b[1]), y: num(-b[0]), width: num(b[2]), height: num(b[3]),
          rx: num(rx), ry: num(ry), fill: "#000000" }, into));
      },
      ellipse: function (top, left, width, height) {
        var b = box(top, left, width, height, "ellipse");
        return new PathItem(place("ellipse", { cx: num(b[1] + b[2] / 2), cy: num(-b[0] + b[3] / 2),
          rx: num(b[2] / 2), ry: num(b[3] / 2), fill: "#000000" }, into));
      },
      polygon: function (cx, cy, radius, sides) {
        var n = sides == null ? 8 : Math.round(finite(sides, "polygon"));
        if (n < 3 || n > 10000) throw new RangeError("polygon takes 3 to 10000 sides, not " + n);
        var r = finite(radius, "polygon");
        return new PathItem(place("path", { d: polyPath(finite(cx, "polygon"), finite(cy, "polygon"), n, function () { return r; }), fill: "#000000" }, into));
      },
      star: function (cx, cy, radius, inner, points) {
        var n = points == null ? 5 : Math.round(finite(points, "star"));
        if (n < 2 || n > 10000) throw new RangeError("star takes 2 to 10000 points, not " + n);
        var outer = finite(radius, "star"), inside = finite(inner, "star");
        return new PathItem(place("path", { d: polyPath(finite(cx, "star"), finite(cy, "star"), n * 2,
          function (i) { return i % 2 ? inside : outer; }), fill: "#000000" }, into));
      },
      // Nothing is drawn until the path has points (setEntirePath, pathPoints.add).
      add: function () {
        var h = S.create("path");
        S.setAttr(h, "id", S.nextId());
        S.setAttr(h, "fill", "none");
        S.setAttr(h, "stroke", "#000000");
        var item = new PathItem(h);
        item._into = into;
        return item;
      }
    };
  }
  var pathItems = itemList("pathItems", pathItemsOf(), PATH_TAGS, function (h) { return new PathItem(h); });

  function textAt(x, y, extra, into) {
    var attrs = { x: num(x), y: num(y), "font-size": 24, fill: "#000000" };
    for (var k in extra) attrs[k] = extra[k];
    return new TextFrame(place("text", attrs, into));
  }
  // The text makers of the document (into the current layer) or of a layer.
  function textFramesOf(into) {
    return {
      add: function () { return textAt(0, 0, {}, into); },
      pointText: function (pos) { var p = svgPoint(pos, "pointText"); return textAt(p[0], p[1], {}, into); },
      // The text starts in the path's top-left corner and wraps nowhere: it
      // keeps the frame's width beside it.
      areaText: function (path) {
        if (!path || !path.handle) throw new TypeError("areaText needs a path item");
        var b = S.worldBox(path.handle);
        return textAt(b[0], b[1] + 12, { "data-wexo-area": num(b[2] - b[0]) }, into);
      },
      pathText: function (path) {
        if (!path || !path.handle) throw new TypeError("pathText needs a path item");
        var id = S.getAttr(path.handle, "id");
        if (!id) { id = S.nextId(); S.setAttr(path.handle, "id", id); }
        var t = textAt(0, 0, {}, into);
        var along = S.create("textPath");
        S.setAttr(along, "href", "#" + id);
        S.append(t.handle, along);
        return t;
      }
    };
  }
  var textFrames = itemList("textFrames", textFramesOf(), "text", function (h) { return new TextFrame(h); });
  var groupItems = itemList("groupItems", { add: function () { return new GroupItem(place("g", {})); } }, "g",
    function (h) { return new GroupItem(h); }, function (h) { return layerHandles().indexOf(h) < 0; });
  var compoundPathItems = itemList("compoundPathItems", { add: function () { refuse("compoundPathItems", "add", "use Object > Compound Path > Make"); } },
    "path", function (h) { return new PathItem(h); }, function (h) { return (String(S.getAttr(h, "d") || "").match(/[Mm]/g) || []).length > 1; });
  var placedItems = itemList("placedItems", { add: function () { refuse("placedItems", "add", "use File > Place"); } }, "image",
    function (h) { return new PlacedItem(h); });
  var symbolItems = itemList("symbolItems", { add: function () { refuse("symbolItems", "add", "use the Symbols palette"); } }, "use",
    function (h) { return new SymbolItem(h); });

  function layerList() {
    // Top first, as the Layers palette lists them.
    var list = layerHandles().reverse().map(function (h) { return new Layer(h); });
    list.add = function () {
      var inkscape = layerHandles().some(function (h) { return S.getAttr(h, "groupmode") === "layer"; });
      var names = layerHandles().map(function (h) { return new Layer(h).name; });
      var n = names.length + 1;
      while (names.indexOf("Layer " + n) >= 0) n++;
      var g = place("g", inkscape ? { "inkscape:groupmode": "layer", "inkscape:label": "Layer " + n } : { "class": "layer" }, SVG_NS_ROOT);
      var t = S.create("title");
      S.setText(t, "Layer " + n);
      S.insertBefore(g, t, S.firstChild(g));
      generation++;
      return new Layer(g);
    };
    list.getByName = function (name) {
      for (var i = 0; i < list.length; i++) if (list[i].name === String(name)) return list[i];
      throw new Error("No layer is named \u201c" + name + "\u201d.");
    };
    return __wexo_list("layers", list);
  }

  function savedFile(member) {
    var file = S.documentPath();
    if (!file) refuse("Document", member, "the document has not been saved");
    return file;
  }

  // The page as the single artboard: [left, top, right, bottom] of the
  // root's viewBox (its width and height without one).
  function viewBox() {
    var size = S.documentSize(), v = String(S.getAttr(SVG_NS_ROOT, "viewBox") || "").trim().split(/[\s,]+/).map(Number);
    if (v.length === 4 && v.every(isFinite) && v[2] > 0 && v[3] > 0) return v;
    return [0, 0, size[0], size[1]];
  }
  // The root's width and height follow the new viewBox in their own units.
  function setViewBox(x, y, w, h) {
    var old = viewBox();
    [["width", w, old[2]], ["height", h, old[3]]].forEach(function (d) {
      var text = S.getAttr(SVG_NS_ROOT, d[0]), n = parseFloat(text);
      var unit = text === null ? "" : String(text).replace(/^\s*[-+0-9.eE]+/, "");
      if (unit.trim() === "%") return;
      var per = isFinite(n) && n > 0 && d[2] > 0 ? n / d[2] : 1;
      S.setAttr(SVG_NS_ROOT, d[0], String(num(d[1] * per)) + unit);
    });
    S.setAttr(SVG_NS_ROOT, "viewBox", [x, y, w, h].map(num).join(" "));
    generation++;
  }
  function Artboard() {}
  Artboard.prototype = {
    typename: "Artboard",
    get name() { return "Artboard 1"; },
    set name(v) { refuse("Artboard", "name", "the page's artboard keeps its name"); },
    get artboardRect() { var v = viewBox(); return [num(v[0]), num(YS * v[1]), num(v[0] + v[2]), num(YS * (v[1] + v[3]))]; },
    set artboardRect(r) {
      if (!r || r.length < 4) throw new TypeError("artboardRect needs [left, top, right, bottom], not " + String(r));
      var l = finite(r[0], "artboardRect"), t = YS * finite(r[1], "artboardRect");
      var w = finite(r[2], "artboardRect") - l, h = YS * finite(r[3], "artboardRect") - t;
      if (!(w > 0 && h > 0)) throw new RangeError("artboardRect needs right beyond left and bottom below top");
      setViewBox(l, t, w, h);
    },
    remove: function () { refuse("Artboard", "remove", "a document keeps its one artboard"); }
  };
  function artboardList() {
    var list = [new Artboard()];
    list.add = function () { refuse("artboards", "add", "a Korvi document has one artboard, its page"); };
    list.getByName = function (name) {
      if (String(name) === list[0].name) return list[0];
      throw new Error("No artboard is named \u201c" + name + "\u201d.");
    };
    list.getActiveArtboardIndex = function () { return 0; };
    list.setActiveArtboardIndex = function (i) {
      if (Number(i) !== 0) throw new RangeError("setActiveArtboardIndex takes 0, the document's one artboard, not " + String(i));
    };
    return __wexo_list("artboards", list);
  }

  // Files go through the window, under the MCP server's path rules; `how` is what the writer is asked beyond the format.
  function writeFile(file, format, how, member) {
    if (typeof __Wexo_files === "undefined") refuse("Document", member, "this run writes no files");
    var path = file && (file.fsName !== undefined ? file.fsName : file);
    if (!path || typeof path !== "string") throw new TypeError(member + " needs a File, not " + String(file));
    var reply;
    try {
      reply = JSON.parse(__Wexo_files.call(JSON.stringify(Object.assign({ path: path, format: format, svg: S.serialize() }, how))));
    } catch (e) { reply = { ok: false, error: String(e && e.message || e) }; }
    if (!reply || !reply.ok) throw new Error(member + ": " + (reply && reply.error || "the file was not written"));
  }

  function windowAsk(member, request) {
    var reply;
    try { reply = JSON.parse(__Wexo_files.call(JSON.stringify(request))); } catch (e) { reply = { ok: false, error: String(e && e.message || e) }; }
    if (!reply || !reply.ok) throw new Error(member + ": " + (reply && reply.error || "the window refused"));
  }
  // Asked now, so that a refusal names the script's line; done after the run.
  function afterRun(member, fields) {
    if (typeof __Wexo_files === "undefined") refuse("Document", member, "this run has no window to " + member);
    var request = { after_run: member, check: true };
    for (var k in fields) request[k] = fields[k];
    windowAsk(member, request);
    __wexo_after_run.push(function () { request.check = false; __Wexo_after_run("files", JSON.stringify(request)); });
  }
  // The PNG export's options: the scales in percent of the document's size.
  function pngHow(o) {
    o = o || new global.ExportOptionsPNG24();
    var how = { transparent: o.transparency !== false, antialias: o.antiAliasing !== false, clip_to_artboard: !!o.artBoardClipping };
    ["horizontalScale", "verticalScale"].forEach(function (key, i) {
      var scale = o[key] == null ? 1 : finite(o[key], key) / 100;
      if (!(scale > 0 && scale <= 100)) throw new RangeError(key + " must lie above 0 and up to 10000, not " + scale * 100);
      how[i ? "scale_y" : "scale"] = scale;
    });
    return how;
  }
  // Cairo writes PDF 1.4 and 1.5: Acrobat 5 gets 1.4, later readers 1.5 (they read it), Acrobat 4's 1.3 none.
  function pdfVersion(compatibility) {
    var c = member("PDFCompatibility", compatibility), P = global.PDFCompatibility;
    if (!c || c.__owner !== "PDFCompatibility") throw new TypeError("compatibility needs a PDFCompatibility, not " + String(compatibility));
    if (c === P.ACROBAT4) refuse("PDFSaveOptions", "compatibility", "PDF 1.3 (Acrobat 4) is not written; Acrobat 5 and later are");
    return c === P.ACROBAT5 ? 4 : 5;
  }

  var document = {
    typename: "Document",
    pathItems: pathItems,
    textFrames: textFrames,
    groupItems: groupItems,
    compoundPathItems: compoundPathItems,
    placedItems: placedItems,
    symbolItems: symbolItems,
    get selection() { return S.selection().map(wrap); },
    set selection(items) {
      var list = items === null || items === undefined ? [] : (items.length === undefined ? [items] : items);
      var handles = [];
      for (var i = 0; i < list.length; i++) {
        if (!list[i] || !list[i].handle) throw new TypeError("selection takes page items, not " + String(list[i]));
        handles.push(list[i].handle);
      }
      S.setSelection(handles);
    },
    get pageItems() { return S.children(container()).map(wrap); },
    get layers() { return layerList(); },
    get activeLayer() { var c = container(); return c === SVG_NS_ROOT ? { handle: c } : new Layer(c); },
    // New items of the run go into it.
    set activeLayer(l) {
      if (!l || layerHandles().indexOf(l.handle) < 0) throw new TypeError("activeLayer takes a layer of the document, not " + String(l));
      S.setCurrentLayer(l.handle);
    },
    get width() { return S.documentSize()[0]; },
    get height() { return S.documentSize()[1]; },
    get name() { return S.documentName(); },
    // The document's folder and its file, as the window knows them.
    get path() { return new Folder(savedFile("path").replace(/\/[^\/]*$/, "") || "/"); },
    get fullName() { return new File(savedFile("fullName")); },
    get artboards() { return artboardList(); },
    toSVG: function () { return S.serialize(); },
    exportFile: function (file, type, options) {
      var t = type == null ? ExportType.PNG24 : member("ExportType", type);
      var format = t === ExportType.PNG24 || t === ExportType.PNG8 ? "png" : t === ExportType.SVG ? "svg" : t === ExportType.PDF ? "pdf" : null;
      if (!format) refuse("Document", "exportFile", String(t) + " (PNG24, PNG8, SVG and PDF are written)");
      writeFile(file, format, format === "png" ? pngHow(options) : {}, "exportFile");
    },
    // The document as SVG, or as PDF with PDFSaveOptions; the window keeps
    // its own file.
    saveAs: function (file, options) {
      if (options && options.typename === "IllustratorSaveOptions") refuse("Document", "saveAs", "Illustrator files are not written; save SVG, or PDF with PDFSaveOptions");
      var pdf = options && options.typename === "PDFSaveOptions";
      writeFile(file, pdf ? "pdf" : "svg", pdf ? { pdf_version: pdfVersion(options.compatibility) } : {}, "saveAs");
    },
    // The window saves and closes right after the run: a run cannot end
    // its own window. Close asks about unsaved changes as File > Close does.
    save: function () { afterRun("save", {}); },
    close: function (how) { afterRun("close", { save: member("SaveOptions", how) === global.SaveOptions.SAVECHANGES }); }
  };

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

  function names(owner, list) { var o = {}; list.forEach(function (n) { o[n] = n; }); return __wexo_enum(owner, o); }
  global.ZOrderMethod = names("ZOrderMethod", ["BRINGTOFRONT", "BRINGFORWARD", "SENDBACKWARD", "SENDTOBACK"]);
  global.ElementPlacement = names("ElementPlacement", ["PLACEATBEGINNING", "PLACEATEND", "PLACEBEFORE", "PLACEAFTER", "INSIDE"]);
  global.PointType = names("PointType", ["CORNER", "SMOOTH"]);
  global.TextType = names("TextType", ["POINTTEXT", "AREATEXT", "PATHTEXT"]);
  global.Transformation = names("Transformation", ["TOPLEFT", "TOP", "TOPRIGHT", "LEFT", "CENTER", "RIGHT", "BOTTOMLEFT", "BOTTOM",
    "BOTTOMRIGHT", "DOCUMENTORIGIN"]);
  global.ExportType = names("ExportType", ["PNG24", "PNG8", "JPEG", "SVG", "PDF", "GIF", "TIFF"]);
  global.SaveOptions = names("SaveOptions", ["SAVECHANGES", "DONOTSAVECHANGES", "PROMPTTOSAVECHANGES"]);
  global.PDFCompatibility = names("PDFCompatibility", ["ACROBAT4", "ACROBAT5", "ACROBAT6", "ACROBAT7", "ACROBAT8"]);
  // The type, only read, names what is written; a default given as a function is an enumeration's member.
  function options(type, fields) {
    var make = function () { for (var k in fields) this[k] = typeof fields[k] === "function" ? fields[k]() : fields[k]; };
    make.prototype.typename = type;
    make.typename = type;
    make.fields = Object.keys(fields);
    return make;
  }
  global.ExportOptionsPNG24 = options("ExportOptionsPNG24", { antiAliasing: true, transparency: true, artBoardClipping: false, horizontalScale: 100, verticalScale: 100 });
  global.ExportOptionsSVG = options("ExportOptionsSVG", { embedRasterImages: true });
  global.PDFSaveOptions = options("PDFSaveOptions", { compatibility: function () { return global.PDFCompatibility.ACROBAT6; }, preserveEditability: false });
  global.IllustratorSaveOptions = options("IllustratorSaveOptions", {});
  global.AI = AI;
  global.AIConfig = AIConfig;
  if (typeof global.document === "undefined") {
    global.document = { getElementById: function (id) { return element(S.getElementById(String(id))); } };
  }
  function TextFont(f) { Object.defineProperty(this, "__font", { value: { name: String(f.name || f.family), family: String(f.family || f.name), style: f.style } }); }
  TextFont.prototype = { typename: "TextFont", get name() { return this.__font.name; }, get family() { return this.__font.family; }, get style() { return this.__font.style; } };
  global.app = {
    typename: "Application",
    get name() { return "Korvi"; },
    get activeDocument() { return document; },
    get documents() {
      var reply = null;
      if (typeof __Wexo_files !== "undefined") {
        try { reply = JSON.parse(__Wexo_files.call(JSON.stringify({ documents: true }))); } catch (e) { reply = null; }
      }
      var list = __wexo_document_list(document, reply && reply.ok ? reply.others : []);
      list.add = function () { refuse("documents", "add", "a script works in the document it was run on"); };
      return __wexo_list("documents", list);
    },
    get fonts() { return S.fontList(); },
    get textFonts() {
      var list = S.fontList().map(function (f) { return new TextFont(f); });
      list.getByName = function (name) {
        for (var i = 0; i < list.length; i++) if (list[i].name === String(name)) return list[i];
        throw new Error("No font is named \u201c" + name + "\u201d.");
      };
      return __wexo_list("textFonts", list);
    },
    redraw: function () {}
  };
  // The members each class offers: a write to any other throws.
  __wexo_members("Application", global.app);
  __wexo_members("Element", Element.prototype, ["_h"]);
  __wexo_members("Layer", Layer.prototype, ["handle"]);
  __wexo_members("PageItem", PageItem.prototype, ["handle"]);
  __wexo_members("PathItem", PathItem.prototype, ["_into"]);
  __wexo_members("PathPoint", PathPoint.prototype, ["_item", "_i"]);
  __wexo_members("TextFrame", TextFrame.prototype);
  __wexo_members("TextRange", TextRange.prototype, ["_frame"]);
  __wexo_members("CharacterAttributes", CharacterAttributes.prototype, ["_h"]);
  __wexo_members("GroupItem", GroupItem.prototype);
  __wexo_members("PlacedItem", PlacedItem.prototype);
  __wexo_members("SymbolItem", SymbolItem.prototype);
  __wexo_members("Artboard", Artboard.prototype);
  __wexo_members("Document", document);
  __wexo_members("TextFont", TextFont.prototype);
  [global.ExportOptionsPNG24, global.ExportOptionsSVG, global.PDFSaveOptions, global.IllustratorSaveOptions].forEach(function (make) {
    __wexo_members(make.typename, make.prototype, make.fields);
  });
  global.__wexo_wrap = wrap;
})(this);
