// A Photoshop-style object model over the photo host: every request goes to
// the window's raster tools ("bq_…"). A run's changes are one History step;
// a run that fails leaves none.
(function (global) {
  var refuse = __wexo_refuse, finite = __wexo_finite;
  function call(tool, args) {
    var reply = __PS_host.call(JSON.stringify({ tool: tool, args: args || {} }));
    try { return JSON.parse(reply); } catch (e) { return { ok: false, error: String(reply) }; }
  }
  function round2(v) { return Math.round(v * 100) / 100; }

  // ---- requests ----
  var cached = null, startCursor = null, documentsChanged = false, noRaster = false, opening = null;
  // After app.open or documents.add the run may not go on working on the
  // document it was run on, which a script would take for the new one.
  function stillHere() {
    if (opening) throw new Error(opening + ": the new document opens when this script ends; run the next script on it");
  }
  function info() {
    stillHere();
    if (!cached) {
      var r = call("bq_get_document_info", { include_history: false });
      if (!r || r.ok === false) throw new Error(r && r.error ? r.error : "There is no raster document.");
      cached = r;
    }
    return cached;
  }
  function ask(tool, args) {
    stillHere();
    var r = call(tool, args);
    if (!r || r.ok === false) throw new Error(r && r.error ? r.error : tool + " was refused.");
    return r;
  }
  // A changing request: the first one notes where the run began.
  function step(tool, args) {
    if (startCursor === null && !documentsChanged) {
      try { startCursor = info().undo_cursor; } catch (e) { startCursor = null; }
      // The runner takes the steps back itself when the run fails later.
      if (startCursor !== null && __PS_host.began) __PS_host.began(startCursor);
    }
    cached = null;
    return ask(tool, args);
  }
  var runScript = global.AI_runJsx;
  global.AI_runJsx = function (src) {
    cached = null; startCursor = null; documentsChanged = false; noRaster = false; opening = null;
    var answer = runScript.call(this, src);
    if (!answer.ok && startCursor !== null && !documentsChanged) {
      var back = call("bq_history", { action: "goto", index: startCursor });
      if (back && back.ok !== false) answer.error += " (the run's steps were taken back)";
    }
    return answer;
  };

  // ---- enumerations ----
  // Each table here holds the plain values the tools take; scripts see
  // each as an enumeration (E, made at the end) whose members name
  // themselves. `plain` is the tool's value for a member, a name or a value.
  var E = {};
  function plain(v, table) { v = __wexo_plain(v); return Object.prototype.hasOwnProperty.call(table, v) ? table[v] : v; }
  function names(list) { var o = {}; list.forEach(function (n) { o[n] = n; }); return o; }
  var Units = names(["PIXELS", "INCHES", "CM", "MM", "POINTS", "PICAS", "PERCENT"]);
  var UNIT_TEXT = { PIXELS: "px", INCHES: "in", CM: "cm", MM: "mm", POINTS: "pt", PICAS: "pc", PERCENT: "%" };
  var PER_INCH = { in: 1, cm: 2.54, mm: 25.4, pt: 72, pc: 6 };
  var BLEND = { NORMAL: "normal", DISSOLVE: "dissolve", DARKEN: "darken", MULTIPLY: "multiply", COLORBURN: "color-burn",
    LINEARBURN: "linear-burn", DARKERCOLOR: "darker-color", LIGHTEN: "lighten", SCREEN: "screen", COLORDODGE: "color-dodge",
    LINEARDODGE: "linear-dodge", LIGHTERCOLOR: "lighter-color", OVERLAY: "overlay", SOFTLIGHT: "soft-light",
    HARDLIGHT: "hard-light", VIVIDLIGHT: "vivid-light", LINEARLIGHT: "linear-light", PINLIGHT: "pin-light",
    HARDMIX: "hard-mix", DIFFERENCE: "difference", EXCLUSION: "exclusion", SUBTRACT: "subtract", DIVIDE: "divide",
    HUE: "hue", SATURATION: "saturation", COLORBLEND: "color", LUMINOSITY: "luminosity", PASSTHROUGH: "pass-through" };
  var BlendMode = names(Object.keys(BLEND));
  var MODES = { bitmap: "BITMAP", grayscale: "GRAYSCALE", indexed: "INDEXEDCOLOR", rgb: "RGB", cmyk: "CMYK", lab: "LAB",
    multichannel: "MULTICHANNEL" };
  var DocumentMode = names(["BITMAP", "GRAYSCALE", "INDEXEDCOLOR", "RGB", "CMYK", "LAB", "MULTICHANNEL", "DUOTONE"]);
  var ChangeMode = names(["BITMAP", "GRAYSCALE", "INDEXEDCOLOR", "RGB", "CMYK", "LAB", "MULTICHANNEL"]);
  var NewDocumentMode = names(["BITMAP", "GRAYSCALE", "RGB", "CMYK", "LAB"]);
  var DocumentFill = names(["WHITE", "BACKGROUNDCOLOR", "TRANSPARENT"]);
  var BitsPerChannelType = { ONE: 1, EIGHT: 8, SIXTEEN: 16, THIRTYTWO: 32 };
  var LayerKind = names(["NORMAL", "SMARTOBJECT", "TEXT", "LAYERSET", "ADJUSTMENT"]);
  var ElementPlacement = global.ElementPlacement || names(["PLACEATBEGINNING", "PLACEATEND", "PLACEBEFORE", "PLACEAFTER", "INSIDE"]);
  var AnchorPosition = { TOPLEFT: 0, TOPCENTER: 1, TOPRIGHT: 2, MIDDLELEFT: 3, MIDDLECENTER: 4, MIDDLERIGHT: 5,
    BOTTOMLEFT: 6, BOTTOMCENTER: 7, BOTTOMRIGHT: 8 };
  var ResampleMethod = { NONE: "none", NEARESTNEIGHBOR: "nearest", BILINEAR: "bilinear", BICUBIC: "bicubic",
    BICUBICSMOOTHER: "bicubic", BICUBICSHARPER: "bicubic", BICUBICAUTOMATIC: "auto", AUTOMATIC: "auto", PRESERVEDETAILS: "lanczos" };
  var SelectionType = { REPLACE: "replace", EXTEND: "add", DIMINISH: "subtract", INTERSECT: "intersect" };
  var ColorBlendMode = { NORMAL: "normal", DARKEN: "darken", LIGHTEN: "lighten", COLOR: "color", MULTIPLY: "multiply", SCREEN: "screen" };
  var StrokeLocation = { INSIDE: "inside", CENTER: "center", OUTSIDE: "outside" };
  var NoiseDistribution = { UNIFORM: 0, GAUSSIAN: 1 };
  var Direction = names(["HORIZONTAL", "VERTICAL"]);
  var FLIP = { HORIZONTAL: "flip_horizontal", VERTICAL: "flip_vertical" };
  // The rendering intents as Convert to Profile numbers them.
  var Intent = { PERCEPTUAL: 0, SATURATION: 1, RELATIVECOLORIMETRIC: 2, ABSOLUTECOLORIMETRIC: 3 };
  var SaveOptions = global.SaveOptions || names(["SAVECHANGES", "DONOTSAVECHANGES", "PROMPTTOSAVECHANGES"]);
  var ExportType = names(["SAVEFORWEB", "ILLUSTRATORPATHS"]);
  var SaveDocumentType = { JPEG: "jpg", PNG: "png", GIF: "gif", BMP: "bmp", TIFF: "tif", PHOTOSHOP: "psd", COMPUSERVEGIF: "gif" };
  var Extension = names(["LOWERCASE", "UPPERCASE", "NONE"]);
  var TypeUnits = names(["PIXELS", "POINTS", "MM"]);
  var TIFFEncoding = names(["NONE", "TIFFLZW", "TIFFZIP", "JPEG"]);
  var TIFF_COMPRESSION = { NONE: "none", TIFFLZW: "lzw", TIFFZIP: "zip", JPEG: "jpeg" };
  // IBM PC order is little-endian, Macintosh order big-endian.
  var ByteOrder = names(["IBM", "MACOS"]);
  var LayerCompression = names(["RLE", "ZIP"]);

  // The unit of text items' sizes; a point is 1/72 inch at the document's
  // resolution.
  var rulerUnits = Units.PIXELS, typeUnits = TypeUnits.POINTS;
  var preferences = {
    get rulerUnits() { return E.Units[rulerUnits]; },
    set rulerUnits(u) {
      u = __wexo_plain(u);
      if (!UNIT_TEXT[u]) throw new TypeError("rulerUnits needs a Units value, not " + String(u));
      rulerUnits = u;
    },
    get typeUnits() { return E.TypeUnits[typeUnits]; },
    set typeUnits(u) {
      u = __wexo_plain(u);
      if (!TypeUnits[u]) throw new TypeError("typeUnits needs a TypeUnits value, not " + String(u));
      typeUnits = u;
    }
  };

  // ---- units ----
  function UnitValue(value, unit) {
    if (!(this instanceof UnitValue)) return new UnitValue(value, unit);
    if (typeof value === "string" && unit == null) {
      var m = /^\s*(-?[0-9.]+(?:e[-+]?\d+)?)\s*([a-z%]*)\s*$/i.exec(value);
      if (!m) throw new TypeError("UnitValue cannot read \u201c" + value + "\u201d");
      value = m[1]; unit = m[2] || "px";
    }
    this.value = finite(value, "UnitValue");
    this.type = unitText(unit == null ? "px" : unit);
  }
  function unitText(u) {
    u = __wexo_plain(u);
    if (UNIT_TEXT[u]) return UNIT_TEXT[u];
    var t = String(u).toLowerCase();
    if (t === "pixels") t = "px";
    if (t === "inches") t = "in";
    if (t === "points") t = "pt";
    if (t === "px" || t === "%" || PER_INCH[t]) return t;
    throw new TypeError("unknown unit \u201c" + String(u) + "\u201d");
  }
  function resolution() { try { return info().dpi || 72; } catch (e) { return 72; } }
  // Pixels of a length; `whole` is what a percentage is of, `dpi` the
  // resolution when it is not the document's.
  function px(v, whole, dpi) {
    var u = v instanceof UnitValue ? v : typeof v === "string" ? new UnitValue(v) :
      new UnitValue(finite(v, "a length"), preferences.rulerUnits);
    if (u.type === "px") return u.value;
    if (u.type === "%") {
      if (whole === undefined) throw new TypeError("a percentage needs a whole to be a part of");
      return u.value * whole / 100;
    }
    return u.value / PER_INCH[u.type] * (dpi || resolution());
  }
  // The whole pixels Select > Modify takes, 1 to 500.
  function modifyWidth(by, what) {
    var n = Math.round(px(by));
    if (!(n >= 1 && n <= 500)) throw new RangeError(what + " takes 1 to 500 pixels, not " + n);
    return n;
  }
  function fromPx(pixels) {
    var t = unitText(preferences.rulerUnits);
    if (t === "px" || t === "%") return new UnitValue(pixels, "px");
    return new UnitValue(round2(pixels / resolution() * PER_INCH[t] * 1000) / 1000, t);
  }
  UnitValue.prototype = {
    as: function (unit) {
      var t = unitText(unit), p = px(this);
      return t === "px" ? p : p / resolution() * PER_INCH[t];
    },
    convert: function (unit) { this.value = this.as(unit); this.type = unitText(unit); return true; },
    valueOf: function () { return this.value; },
    toString: function () { return this.value + " " + this.type; }
  };

  // ---- colours ----
  function clamp(v, lo, hi) { var n = Number(v) || 0; return n < lo ? lo : n > hi ? hi : n; }
  function hex2(v) { var n = Math.round(clamp(v, 0, 255)); return (n < 16 ? "0" : "") + n.toString(16); }
  function SolidColor() {
    var c = this, r = 0, g = 0, b = 0;
    // The components last written in a model other than RGB are kept as
    // written: black has no hue, yet a hue set on it stays for the next.
    var held = null;
    function set(nr, ng, nb) { r = clamp(nr, 0, 255); g = clamp(ng, 0, 255); b = clamp(nb, 0, 255); held = null; }
    function model(name, compute, apply, keys, what) {
      var out = {};
      keys.forEach(function (key, i) {
        Object.defineProperty(out, key, {
          get: function () { return Math.round(held && held.name === name ? held.v[i] : compute()[i]); },
          set: function (v) {
            var now = held && held.name === name ? held.v.slice() : compute();
            now[i] = finite(v, what + "." + key);
            apply(now);
            held = { name: name, v: now };
          }, enumerable: true, configurable: true
        });
      });
      return __wexo_members(what.toUpperCase() === "LAB" ? "LabColor" : what.toUpperCase() + "Color", out);
    }
    this.rgb = __wexo_members("RGBColor", {
      typename: "RGBColor",
      get red() { return Math.round(r); }, set red(v) { r = clamp(v, 0, 255); },
      get green() { return Math.round(g); }, set green(v) { g = clamp(v, 0, 255); },
      get blue() { return Math.round(b); }, set blue(v) { b = clamp(v, 0, 255); },
      get hexValue() { return (hex2(r) + hex2(g) + hex2(b)).toUpperCase(); },
      set hexValue(v) {
        var m = /^#?([0-9a-f]{6})$/i.exec(String(v));
        if (!m) throw new TypeError("hexValue needs six hex digits, not " + String(v));
        set(parseInt(m[1].substr(0, 2), 16), parseInt(m[1].substr(2, 2), 16), parseInt(m[1].substr(4, 2), 16));
      }
    });
    // Device CMYK without a profile, and HSB, from the RGB held.
    function cmyk() {
      var k = 1 - Math.max(r, g, b) / 255;
      if (k >= 1) return [0, 0, 0, 100];
      return [(1 - r / 255 - k) / (1 - k) * 100, (1 - g / 255 - k) / (1 - k) * 100, (1 - b / 255 - k) / (1 - k) * 100, k * 100];
    }
    function setCmyk(v) {
      var k = 1 - clamp(v[3], 0, 100) / 100;
      set(255 * (1 - clamp(v[0], 0, 100) / 100) * k, 255 * (1 - clamp(v[1], 0, 100) / 100) * k, 255 * (1 - clamp(v[2], 0, 100) / 100) * k);
    }
    this.cmyk = model("cmyk", cmyk, setCmyk, ["cyan", "magenta", "yellow", "black"], "cmyk");
    function hsb() {
      var mx = Math.max(r, g, b), mn = Math.min(r, g, b), d = mx - mn, h = 0;
      if (d) h = mx === r ? ((g - b) / d + 6) % 6 : mx === g ? (b - r) / d + 2 : (r - g) / d + 4;
      return [h * 60, mx ? d / mx * 100 : 0, mx / 255 * 100];
    }
    function setHsb(v) {
      var h = ((Number(v[0]) % 360) + 360) % 360 / 60, s = clamp(v[1], 0, 100) / 100, br = clamp(v[2], 0, 100) / 100 * 255;
      var i = Math.floor(h), f = h - i, p = br * (1 - s), q = br * (1 - s * f), t = br * (1 - s * (1 - f));
      var rows = [[br, t, p], [q, br, p], [p, br, t], [p, q, br], [t, p, br], [br, p, q]][i % 6];
      set(rows[0], rows[1], rows[2]);
    }
    this.hsb = model("hsb", hsb, setHsb, ["hue", "saturation", "brightness"], "hsb");
    // CIE L*a*b* (D65) of sRGB.
    function lin(v) { v /= 255; return v <= 0.04045 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4); }
    function gam(v) { v = v <= 0.0031308 ? 12.92 * v : 1.055 * Math.pow(v, 1 / 2.4) - 0.055; return v * 255; }
    var W = [0.95047, 1, 1.08883];
    function lab() {
      var R = lin(r), G = lin(g), B = lin(b);
      var xyz = [(0.4124 * R + 0.3576 * G + 0.1805 * B) / W[0], 0.2126 * R + 0.7152 * G + 0.0722 * B, (0.0193 * R + 0.1192 * G + 0.9505 * B) / W[2]];
      var f = xyz.map(function (t) { return t > 0.008856 ? Math.cbrt(t) : 7.787 * t + 16 / 116; });
      return [116 * f[1] - 16, 500 * (f[0] - f[1]), 200 * (f[1] - f[2])];
    }
    function setLab(v) {
      var fy = (clamp(v[0], 0, 100) + 16) / 116, fx = fy + clamp(v[1], -128, 127) / 500, fz = fy - clamp(v[2], -128, 127) / 200;
      var inv = function (t) { return t * t * t > 0.008856 ? t * t * t : (t - 16 / 116) / 7.787; };
      var X = inv(fx) * W[0], Y = inv(fy), Z = inv(fz) * W[2];
      set(gam(3.2406 * X - 1.5372 * Y - 0.4986 * Z), gam(-0.9689 * X + 1.8758 * Y + 0.0415 * Z), gam(0.0557 * X - 0.204 * Y + 1.057 * Z));
    }
    this.lab = model("lab", lab, setLab, ["l", "a", "b"], "lab");
    this.gray = __wexo_members("GrayColor", {
      get gray() { return Math.round((1 - (0.299 * r + 0.587 * g + 0.114 * b) / 255) * 100); },
      set gray(v) { var n = 255 * (1 - clamp(v, 0, 100) / 100); set(n, n, n); }
    });
    this.model = "RGB";
    this.isEqual = function (o) { return !!o && o.rgb && o.rgb.hexValue === c.rgb.hexValue; };
  }
  function colour(hex) {
    var c = new SolidColor();
    var h = String(hex || "#000000").replace("#", "");
    if (/^[0-9a-fA-F]{6}$/.test(h)) c.rgb.hexValue = h;
    return c;
  }
  function hexOf(c, what) {
    if (!c || !c.rgb) throw new TypeError(what + " needs a SolidColor");
    return "#" + c.rgb.hexValue.toLowerCase();
  }

  // ---- layers ----
  function records() { return info().layers || []; }
  function record(id) {
    var list = records();
    for (var i = 0; i < list.length; i++) if (list[i].id === id) return list[i];
    throw new Error("The layer " + id + " is no longer in the document.");
  }
  // Children top first, as Photoshop counts them.
  function childrenOf(parent) {
    return records().filter(function (l) { return (l.parent_id || 0) === parent; })
      .sort(function (a, b) { return b.index - a.index; });
  }
  function layerOf(rec) { return rec.kind === "group" ? new LayerSet(rec.id) : new ArtLayer(rec.id); }
  function layerList(parent, keep, owner) {
    var list = childrenOf(parent).filter(keep).map(layerOf);
    list.getByName = function (name) {
      for (var i = 0; i < list.length; i++) if (list[i].name === String(name)) return list[i];
      throw new Error("No layer is named \u201c" + name + "\u201d.");
    };
    list.add = function () {
      var made = step("bq_layers", { action: keep === isGroup ? "new_group" : "new" });
      var layer = keep === isGroup ? new LayerSet(made.layer_id) : new ArtLayer(made.layer_id);
      if (owner) step("bq_layers", { action: "reorder", id: made.layer_id, parent_id: owner, index: childrenOf(owner).length });
      return layer;
    };
    list.removeAll = function () { list.slice().forEach(function (l) { l.remove(); }); };
    return __wexo_list("layers", list);
  }
  function isGroup(l) { return l.kind === "group"; }
  function isArt(l) { return l.kind !== "group"; }
  function any() { return true; }
  function activate(id) { if (info().active_layer_id !== id) { ask("bq_layers", { action: "select", id: id }); cached = null; } }
  function boundsOf(b) { return [fromPx(b.x), fromPx(b.y), fromPx(b.x + b.width), fromPx(b.y + b.height)]; }

  function Layer(id) { this.id = id; }
  Layer.prototype = {
    get name() { return record(this.id).name; },
    set name(v) {
      if (v === undefined || v === null || String(v) === "") throw new Error("A layer needs a name.");
      step("bq_layers", { action: "rename", id: this.id, name: String(v) });
    },
    get visible() { return !!record(this.id).visible; },
    set visible(v) { step("bq_layers", { action: "set", id: this.id, visible: !!v }); },
    get opacity() { return Math.round(record(this.id).opacity * 100 / 255); },
    set opacity(v) {
      var n = finite(v, "opacity");
      if (n < 0 || n > 100) throw new RangeError("opacity must lie between 0 and 100, not " + n);
      step("bq_layers", { action: "set", id: this.id, opacity: n });
    },
    // The opacity of the layer's pixels, not of its style's effects.
    get fillOpacity() { return ask("bq_layer_fill", { id: this.id }).fill; },
    set fillOpacity(v) {
      var n = finite(v, "fillOpacity");
      if (n < 0 || n > 100) throw new RangeError("fillOpacity must lie between 0 and 100, not " + n);
      step("bq_layer_fill", { id: this.id, fill: n });
    },
    get blendMode() {
      var key = record(this.id).blend;
      for (var k in BLEND) if (BLEND[k] === key) return E.BlendMode[k];
      return key;
    },
    set blendMode(m) {
      m = __wexo_plain(m);
      if (!BLEND[m]) throw new TypeError("blendMode needs a BlendMode, not " + String(m));
      step("bq_layers", { action: "set", id: this.id, blend: BLEND[m] });
    },
    get allLocked() { return !!record(this.id).locked; },
    set allLocked(v) { step("bq_layers", { action: "set", id: this.id, locked: !!v }); },
    get bounds() { return boundsOf(record(this.id).bounds); },
    get parent() { var p = record(this.id).parent_id || 0; return p ? new LayerSet(p) : document; },
    get layers() { return layerList(this.id, any, this.id); },
    duplicate: function (relative, placement) {
      var made = step("bq_layers", { action: "duplicate", id: this.id });
      var copy = layerOf(record(made.layer_id));
      if (relative) copy.move(relative, placement);
      return copy;
    },
    remove: function () { step("bq_layers", { action: "delete", id: this.id }); },
    move: function (relative, placement) {
      if (!relative || relative.id === undefined) throw new TypeError("move needs a layer or layer set to move to");
      var rel = record(relative.id), me = record(this.id), parent, index;
      placement = __wexo_member_of(ElementPlacement, __wexo_plain(placement));
      if (placement === ElementPlacement.PLACEBEFORE) { parent = rel.parent_id || 0; index = rel.index + 1; }
      else if (placement === ElementPlacement.PLACEAFTER) { parent = rel.parent_id || 0; index = rel.index; }
      else if (placement === ElementPlacement.INSIDE || placement === ElementPlacement.PLACEATBEGINNING) {
        parent = rel.id; index = childrenOf(rel.id).length;
      } else if (placement === ElementPlacement.PLACEATEND) { parent = rel.id; index = 0; }
      else throw new TypeError("move needs an ElementPlacement, not " + String(placement));
      if ((me.parent_id || 0) === parent && me.index < index) index--;
      step("bq_layers", { action: "reorder", id: this.id, parent_id: parent, index: index });
    },
    translate: function (dx, dy) {
      var x = Math.round(px(dx == null ? 0 : dx)), y = Math.round(px(dy == null ? 0 : dy));
      if (x || y) step("bq_transform", { action: "move", id: this.id, dx: x, dy: y });
    },
    // Clockwise degrees about the layer's centre.
    rotate: function (angle) {
      var b = record(this.id).bounds;
      step("bq_transform", { action: "free", id: this.id, degrees: finite(angle, "rotate"), from: b, to: b });
    },
    // Percentages about an anchor (the centre unless given).
    resize: function (horizontal, vertical, anchor) {
      var b = record(this.id).bounds;
      var sx = horizontal == null ? 1 : finite(horizontal, "resize") / 100;
      var sy = vertical == null ? sx : finite(vertical, "resize") / 100;
      if (sx <= 0 || sy <= 0) throw new RangeError("resize takes percentages above 0");
      var a = anchor == null ? 4 : __wexo_plain(anchor), ax = (a % 3) / 2, ay = Math.floor(a / 3) / 2;
      var w = b.width * sx, h = b.height * sy;
      step("bq_transform", { action: "scale", id: this.id,
        to: { x: b.x + (b.width - w) * ax, y: b.y + (b.height - h) * ay, width: w, height: h } });
    }
  };

  // A type layer is a smart object the window made from text; photoshop_type.js
  // fills `type` in with what reads, makes and edits one.
  var type = {};
  function ArtLayer(id) { Layer.call(this, id); }
  ArtLayer.prototype = Object.create(Layer.prototype);
  Object.defineProperties(ArtLayer.prototype, __wexo_props({
    typename: { value: "ArtLayer" },
    kind: { get: function () {
      var k = record(this.id).kind;
      if (k === "smart_object") return E.LayerKind[type.layer(this) ? "TEXT" : "SMARTOBJECT"];
      return E.LayerKind[k === "adjustment" ? "ADJUSTMENT" : "NORMAL"];
    }, set: function (k) { type.make(this, k); } },
    textItem: { get: function () { return type.item(this); } },
    isBackgroundLayer: {
      get: function () { return !!record(this.id).is_background; },
      set: function (v) { step("bq_layers", { action: v ? "to_background" : "from_background", id: this.id }); }
    },
    merge: { value: function () { step("bq_layers", { action: "merge_down", id: this.id }); return document.activeLayer; } },
    clear: { value: function () { activate(this.id); step("bq_clear", {}); } }
  }));
  function filter(id, args) {
    return function () {
      activate(this.id);
      step("bq_filter", { id: id, args: args ? args.apply(null, arguments) : {} });
    };
  }
  function number(name) { return function (v) { var o = {}; o[name] = finite(v, name); return o; }; }
  var FILTERS = {
    applyGaussianBlur: filter("gaussian_blur", number("radius")),
    applyUnsharpMask: filter("unsharp_mask", function (amount, radius, threshold) {
      return { amount: finite(amount, "amount"), radius: finite(radius, "radius"), threshold: finite(threshold || 0, "threshold") };
    }),
    applyAddNoise: filter("add_noise", function (amount, distribution, monochromatic) {
      return { amount: finite(amount, "amount"), distribution: __wexo_plain(distribution) === NoiseDistribution.GAUSSIAN ? 1 : 0, monochromatic: !!monochromatic };
    }),
    applyMedianNoise: filter("median", number("radius")),
    applyMotionBlur: filter("motion_blur", function (angle, distance) {
      return { angle: finite(angle, "angle"), distance: finite(distance, "distance") };
    }),
    applyHighPass: filter("high_pass", number("radius")),
    applyMaximum: filter("maximum", number("radius")),
    applyMinimum: filter("minimum", number("radius")),
    applyDustAndScratches: filter("dust_scratches", function (radius, threshold) {
      return { radius: finite(radius, "radius"), threshold: finite(threshold || 0, "threshold") };
    }),
    applyTwirl: filter("twirl", number("angle")),
    applyPinch: filter("pinch", number("amount")),
    applySpherize: filter("spherize", number("amount")),
    applyOffset: filter("offset", function (h, v) { return { horizontal: finite(h, "horizontal"), vertical: finite(v, "vertical") }; }),
    applyBlur: filter("blur"), applyBlurMore: filter("blur_more"), applySharpen: filter("sharpen"),
    applySharpenMore: filter("sharpen_more"), applySharpenEdges: filter("sharpen_edges"), applyDespeckle: filter("despeckle"),
    applyAverage: filter("average"), applyClouds: filter("clouds"), applyDifferenceClouds: filter("difference_clouds"),
    applyDiffuseGlow: function () { refuse("ArtLayer", "applyDiffuseGlow"); },
    applyLensFlare: function () { refuse("ArtLayer", "applyLensFlare", "use Filter > Render > Lens Flare"); }
  };
  function adjust(op, args) {
    return function () {
      activate(this.id);
      var a = args ? args.apply(null, arguments) : {};
      a.op = op;
      step("bq_adjust", a);
    };
  }
  var ADJUSTMENTS = {
    adjustBrightnessContrast: adjust("brightness_contrast", function (b, c) {
      return { brightness: Math.round(finite(b || 0, "brightness")), contrast: Math.round(finite(c || 0, "contrast")) };
    }),
    adjustLevels: adjust("levels", function (inLo, inHi, gamma, outLo, outHi) {
      return { input_lo: Math.round(finite(inLo, "inputRangeStart")), input_hi: Math.round(finite(inHi, "inputRangeEnd")),
        gamma: finite(gamma, "inputRangeGamma"), output_lo: Math.round(finite(outLo, "outputRangeStart")),
        output_hi: Math.round(finite(outHi, "outputRangeEnd")) };
    }),
    adjustCurves: adjust("curves", function (points) {
      if (!points || !points.length) throw new TypeError("adjustCurves needs an array of [input, output] points");
      var knots = [];
      for (var i = 0; i < points.length; i++) {
        if (!points[i] || points[i].length < 2) throw new TypeError("adjustCurves needs [input, output] points, not " + String(points[i]));
        knots.push(Math.round(finite(points[i][0], "adjustCurves")), Math.round(finite(points[i][1], "adjustCurves")));
      }
      return { bands: [knots] };
    }),
    adjustColorBalance: adjust("color_balance", function (shadows, midtones, highlights, preserve) {
      var nine = [].concat(shadows || [0, 0, 0], midtones || [0, 0, 0], highlights || [0, 0, 0]).map(function (v) { return Math.round(finite(v, "adjustColorBalance")); });
      if (nine.length !== 9) throw new TypeError("adjustColorBalance takes three [cyan-red, magenta-green, yellow-blue] triples");
      return { levels: nine, preserve_luminosity: preserve !== false };
    }),
    adjustHueSaturation: adjust("hue_saturation", function (hue, saturation, lightness, colorize) {
      return { hue: Math.round(finite(hue || 0, "hue")), saturation: Math.round(finite(saturation || 0, "saturation")),
        lightness: Math.round(finite(lightness || 0, "lightness")), colorize: !!colorize };
    }),
    invert: adjust("invert"),
    desaturate: adjust("hue_saturation", function () { return { saturation: -100 }; }),
    threshold: adjust("threshold", function (level) { return { level: Math.round(finite(level, "threshold")) }; }),
    posterize: adjust("posterize", function (levels) { return { posterize_levels: Math.round(finite(levels, "posterize")) }; }),
    equalize: adjust("equalize"),
    autoLevels: function () { autoTone(this, false); },
    autoContrast: function () { autoTone(this, true); }
  };
  // The levels that stretch the layer's darkest and lightest 0.1 % to black
  // and white: each colour plane on its own, or the luminosity for all.
  function clipped(channel) {
    var h = ask("bq_histogram", { source: "layer", channel: channel });
    var bins = h.bins || [], cut = (h.pixels || 0) * 0.001, lo = 0, hi = 255, seen = 0;
    while (lo < 255 && seen + (bins[lo] || 0) <= cut) seen += bins[lo++] || 0;
    seen = 0;
    while (hi > lo && seen + (bins[hi] || 0) <= cut) seen += bins[hi--] || 0;
    return [lo, Math.round((lo + hi) / 2), hi, 0, 255, 100];
  }
  function autoTone(layer, together) {
    var mode = info().mode;
    if (mode !== "rgb" && mode !== "grayscale") refuse("ArtLayer", together ? "autoContrast" : "autoLevels", "RGB and Grayscale documents only");
    activate(layer.id);
    var still = [0, 128, 255, 0, 255, 100], bands;
    if (together || mode === "grayscale") bands = clipped(mode === "rgb" ? -1 : 0).concat(still, still, still);
    else bands = still.concat(clipped(0), clipped(1), clipped(2));
    step("bq_adjust", { op: "levels", bands: bands });
  }
  for (var f in FILTERS) ArtLayer.prototype[f] = FILTERS[f];
  for (var a in ADJUSTMENTS) ArtLayer.prototype[a] = ADJUSTMENTS[a];

  function LayerSet(id) { Layer.call(this, id); }
  LayerSet.prototype = Object.create(Layer.prototype);
  Object.defineProperties(LayerSet.prototype, __wexo_props({
    typename: { value: "LayerSet" },
    artLayers: { get: function () { return layerList(this.id, isArt, this.id); } },
    layerSets: { get: function () { return layerList(this.id, isGroup, this.id); } },
    merge: { value: function () { refuse("LayerSet", "merge", "use Layer > Merge Group"); } }
  }));

  // ---- the selection ----
  var selection = {
    typename: "Selection",
    get solid() { return !!info().has_selection; },
    get bounds() {
      var b = info().selection_bounds;
      if (!b) throw new Error("There is no selection.");
      return boundsOf(b);
    },
    selectAll: function () { step("bq_select", { action: "all" }); },
    deselect: function () { step("bq_select", { action: "none" }); },
    invert: function () { step("bq_select", { action: "inverse" }); },
    feather: function (r) { step("bq_select", { action: "feather", radius: px(r) }); },
    // By whole pixels, as Select > Modify grows and shrinks a selection.
    expand: function (by) { step("bq_select", { action: "expand", by: modifyWidth(by, "expand") }); },
    contract: function (by) { step("bq_select", { action: "contract", by: modifyWidth(by, "contract") }); },
    // Points [[x, y], …] in ruler units; four on a box's edges make a box.
    select: function (region, type, feather, antiAlias) {
      if (!region || region.length < 3) throw new TypeError("select needs at least three [x, y] points");
      var pts = [];
      for (var i = 0; i < region.length; i++) {
        if (!region[i] || region[i].length < 2) throw new TypeError("select needs [x, y] points, not " + String(region[i]));
        pts.push({ x: px(region[i][0]), y: px(region[i][1]) });
      }
      var combine = type == null ? "replace" : plain(type, SelectionType);
      var args = { combine: combine, radius: feather ? px(feather) : 0, anti_alias: antiAlias !== false };
      var xs = pts.map(function (p) { return p.x; }), ys = pts.map(function (p) { return p.y; });
      var l = Math.min.apply(null, xs), r = Math.max.apply(null, xs), t = Math.min.apply(null, ys), b = Math.max.apply(null, ys);
      var box = pts.length === 4 && pts.every(function (p) { return (p.x === l || p.x === r) && (p.y === t || p.y === b); });
      if (box) { args.action = "rect"; args.x = l; args.y = t; args.width = r - l; args.height = b - t; }
      else { args.action = "lasso"; args.points = pts; }
      step("bq_select", args);
    },
    fill: function (color, mode, opacity, preserveTransparency) {
      var args = { color: hexOf(color, "fill"), opacity: opacity == null ? 100 : finite(opacity, "opacity") };
      if (mode != null) args.mode = plain(mode, ColorBlendMode);
      if (preserveTransparency) args.preserve_transparency = true;
      step("bq_fill", args);
    },
    stroke: function (color, width, location, mode, opacity) {
      var args = { color: hexOf(color, "stroke"), width: Math.round(px(width)),
        location: location == null ? "center" : plain(location, StrokeLocation),
        opacity: opacity == null ? 100 : finite(opacity, "opacity") };
      if (mode != null) args.mode = plain(mode, ColorBlendMode);
      step("bq_stroke", args);
    },
    copy: function (merged) { ask("bq_clipboard", { action: merged ? "copy_merged" : "copy" }); },
    cut: function () { step("bq_clipboard", { action: "cut" }); },
    clear: function () { step("bq_clear", {}); }
  };

  // ---- saving ----
  function options(type, fields) {
    // A default given as a function is the member of an enumeration, made
    // when the options are. The type names the format: it is only read.
    var make = function () {
      for (var k in fields) this[k] = typeof fields[k] === "function" ? fields[k]() : fields[k];
    };
    make.prototype.typename = type;
    make.typename = type;
    make.fields = Object.keys(fields);
    return make;
  }
  var JPEGSaveOptions = options("JPEGSaveOptions", { quality: 8, embedColorProfile: true });
  var PNGSaveOptions = options("PNGSaveOptions", { compression: 6, interlaced: false });
  function named(owner, name) { return function () { return E[owner][name]; }; }
  var TiffSaveOptions = options("TiffSaveOptions", { layers: true, imageCompression: named("TIFFEncoding", "NONE"),
    byteOrder: named("ByteOrder", "MACOS"), layerCompression: named("LayerCompression", "RLE"), jpegQuality: 10, interleaveChannels: true,
    saveImagePyramid: false, transparency: true });
  // Every option of the TIFF writer, checked as the dialog checks it.
  function tiffArgs(o) {
    var a = {}, compression = TIFF_COMPRESSION[__wexo_plain(o.imageCompression)];
    if (!compression) throw new TypeError("imageCompression needs a TIFFEncoding, not " + String(o.imageCompression));
    var order = __wexo_plain(o.byteOrder), layers = __wexo_plain(o.layerCompression);
    if (!ByteOrder[order]) throw new TypeError("byteOrder needs a ByteOrder, not " + String(o.byteOrder));
    if (!LayerCompression[layers]) throw new TypeError("layerCompression needs a LayerCompression, not " + String(o.layerCompression));
    var quality = Math.round(finite(o.jpegQuality, "jpegQuality"));
    if (quality < 0 || quality > 12) throw new RangeError("jpegQuality takes 0 to 12, not " + quality);
    a.compression = compression;
    a.byte_order = order === ByteOrder.IBM ? "ibm" : "macos";
    a.layer_compression = layers.toLowerCase();
    a.jpeg_quality = quality;
    a.layers = !!o.layers;
    a.interleave = !!o.interleaveChannels;
    a.pyramid = !!o.saveImagePyramid;
    a.transparency = !!o.transparency;
    return a;
  }
  var PhotoshopSaveOptions = options("PhotoshopSaveOptions", { layers: true });
  var BMPSaveOptions = options("BMPSaveOptions", {});
  var ExportOptionsSaveForWeb = options("ExportOptionsSaveForWeb", { format: named("SaveDocumentType", "JPEG"), quality: 60 });
  var FORMAT = { JPEGSaveOptions: "jpg", PNGSaveOptions: "png", TiffSaveOptions: "tif", PhotoshopSaveOptions: "psd", BMPSaveOptions: "bmp" };
  function pathOf(file, what) {
    var p = file && (file.fsName !== undefined ? file.fsName : file);
    if (!p || typeof p !== "string") throw new TypeError(what + " needs a File");
    return p;
  }
  // Each format's options as its writer takes them; the PNG level is checked as the dialog checks it.
  function pngArgs(o) {
    var level = finite(o.compression, "compression");
    if (level !== Math.round(level) || level < 0 || level > 9) throw new RangeError("compression takes 0 to 9, not " + level);
    return { level: level, interlaced: !!o.interlaced };
  }
  function writerArgs(format, o) {
    if (!o) return undefined;
    if (format === "tif") return tiffArgs(o);
    if (format === "png") return pngArgs(o);
    if (format === "jpg") return { embed_profile: !!o.embedColorProfile };
    if (format === "psd") return { layers: !!o.layers };
    return undefined;
  }
  function exportTo(path, format, quality, extra) {
    var args = { path: path, overwrite: true };
    if (format) args.format = format;
    if (quality !== undefined) args.quality = Math.round(clamp(quality, 0, 100));
    for (var k in extra || {}) args[k] = extra[k];
    ask("bq_export", args);
  }
  // The file's name with the format's extension in the case asked for (a
  // name without it gets it); Extension.NONE and no case keep the name.
  var EXTENSIONS = { jpg: ["jpg", "jpeg", "jpe"], png: ["png"], tif: ["tif", "tiff"], psd: ["psd"], bmp: ["bmp"] };
  function withExtension(path, format, how) {
    how = __wexo_plain(how);
    if (how == null || how === Extension.NONE) return path;
    if (!Extension[how]) throw new TypeError("saveAs needs an Extension, not " + String(how));
    var upper = how === Extension.UPPERCASE;
    var m = /^(.*\/)?([^\/]*?)(?:\.([^.\/]*))?$/.exec(path);
    var ext = m[3], known = EXTENSIONS[format || String(ext).toLowerCase()] || [];
    if (ext !== undefined && known.indexOf(ext.toLowerCase()) >= 0) {
      return (m[1] || "") + m[2] + "." + (upper ? ext.toUpperCase() : ext.toLowerCase());
    }
    if (!format) return path;
    return path + "." + (upper ? format.toUpperCase() : format);
  }

  // A state is read, never renamed or moved.
  function HistoryState(name, index) { Object.defineProperties(this, { __name: { value: name }, __index: { value: index } }); }
  HistoryState.prototype = {
    typename: "HistoryState",
    get name() { return this.__name; },
    get index() { return this.__index; }
  };

  // ---- the document ----
  var sizeOf = function () { var i = info(); return [i.width, i.height]; };
  var vector = global.app ? global.app.activeDocument : null;
  var document = {
    typename: "Document",
    get name() { return info().name; },
    get path() { var p = info().path; return p ? new global.Folder(p.replace(/\/[^\/]*$/, "")) : refuse("Document", "path", "the document has not been saved"); },
    get fullName() { var p = info().path; return p ? new global.File(p) : refuse("Document", "fullName", "the document has not been saved"); },
    get width() { return fromPx(sizeOf()[0]); },
    get height() { return fromPx(sizeOf()[1]); },
    get resolution() { return info().dpi; },
    set resolution(v) { this.resizeImage(undefined, undefined, v, ResampleMethod.NONE); },
    get mode() { var m = MODES[info().mode]; return m ? E.DocumentMode[m] : info().mode; },
    get bitsPerChannel() {
      var m = /(\d+)/.exec(String(info().mode_depth || "8"));
      return __wexo_member_of(E.BitsPerChannelType, m ? Number(m[1]) : 8);
    },
    set bitsPerChannel(v) {
      v = __wexo_plain(v);
      if (v !== 8 && v !== 16) throw new TypeError("bitsPerChannel takes BitsPerChannelType.EIGHT or SIXTEEN in Korvi, not " + String(v));
      step("bq_mode", { bits_per_channel: v });
    },
    get layers() { return layerList(0, any, 0); },
    get artLayers() { return layerList(0, isArt, 0); },
    get layerSets() { return layerList(0, isGroup, 0); },
    get activeLayer() { var id = info().active_layer_id; return id ? layerOf(record(id)) : null; },
    set activeLayer(l) {
      if (!l || l.id === undefined) throw new TypeError("activeLayer takes a layer of the document");
      ask("bq_layers", { action: "select", id: l.id });
      cached = null;
    },
    get selection() { return selection; },
    get historyStates() {
      var h = ask("bq_history", { action: "get" });
      var list = [new HistoryState("Open", 0)];
      (h.steps || []).forEach(function (name, i) { list.push(new HistoryState(String(name), i + 1)); });
      list.getByName = function (name) {
        for (var i = list.length - 1; i >= 0; i--) if (list[i].name === String(name)) return list[i];
        throw new Error("No History state is named \u201c" + name + "\u201d.");
      };
      return __wexo_list("historyStates", list);
    },
    get activeHistoryState() { var h = ask("bq_history", { action: "get" }); return this.historyStates[h.cursor]; },
    set activeHistoryState(s) {
      if (!s || typeof s.index !== "number") throw new TypeError("activeHistoryState takes one of historyStates");
      step("bq_history", { action: "goto", index: s.index });
    },
    resizeImage: function (width, height, res, method) {
      var size = sizeOf(), args = {};
      method = __wexo_plain(method);
      if (method === ResampleMethod.NONE || (width == null && height == null)) {
        if (res == null) throw new TypeError("resizeImage needs a width, a height or a resolution");
        step("bq_image_size", { resample: false, dpi: finite(res, "resolution") });
        return;
      }
      var w = width == null ? undefined : px(width, size[0]);
      var h = height == null ? undefined : px(height, size[1]);
      if (w === undefined) w = size[0] * h / size[1];
      if (h === undefined) h = size[1] * w / size[0];
      args.width = Math.max(1, Math.round(w));
      args.height = Math.max(1, Math.round(h));
      if (res != null) args.dpi = finite(res, "resolution");
      if (method != null) args.interp = method;
      step("bq_image_size", args);
    },
    resizeCanvas: function (width, height, anchor) {
      var size = sizeOf();
      step("bq_canvas_size", { width: Math.round(px(width == null ? size[0] : width, size[0])),
        height: Math.round(px(height == null ? size[1] : height, size[1])), anchor: anchor == null ? 4 : __wexo_plain(anchor) });
    },
    crop: function (bounds, angle) {
      if (angle) refuse("Document", "crop", "a crop at an angle");
      if (!bounds || bounds.length < 4) throw new TypeError("crop needs [left, top, right, bottom]");
      var l = px(bounds[0]), t = px(bounds[1]), r = px(bounds[2]), b = px(bounds[3]);
      if (!(r > l && b > t)) throw new RangeError("crop needs right above left and bottom below top");
      step("bq_crop", { x: Math.round(l), y: Math.round(t), width: Math.round(r - l), height: Math.round(b - t) });
    },
    rotateCanvas: function (angle) {
      var a = ((finite(angle, "rotateCanvas") % 360) + 360) % 360;
      if (a === 0) return;
      var action = a === 90 ? "rotate_90_cw" : a === 270 ? "rotate_90_ccw" : a === 180 ? "rotate_180" : "rotate_arbitrary";
      step("bq_rotate_flip", action === "rotate_arbitrary" ? { action: action, degrees: finite(angle, "rotateCanvas") } : { action: action });
    },
    flipCanvas: function (direction) {
      direction = __wexo_plain(direction);
      if (!FLIP[direction]) throw new TypeError("flipCanvas needs a Direction, not " + String(direction));
      step("bq_rotate_flip", { action: FLIP[direction] });
    },
    flatten: function () { step("bq_layers", { action: "flatten" }); },
    mergeVisibleLayers: function () { step("bq_layers", { action: "merge_visible" }); },
    changeMode: function (mode) {
      mode = __wexo_plain(mode);
      var key = null;
      for (var k in MODES) if (MODES[k] === mode) key = k;
      if (!key) throw new TypeError("changeMode needs a ChangeMode, not " + String(mode));
      var args = { target: key };
      if (key === "bitmap" || key === "indexed" || key === "multichannel") args.flatten = true;
      step("bq_mode", args);
    },
    // As Edit > Convert to Profile: "Working RGB" or an installed RGB
    // profile by the name the dialog lists; black-point compensation and
    // dither are the conversion's own.
    convertProfile: function (destinationProfile, intent) {
      if (typeof destinationProfile !== "string" || !destinationProfile) throw new TypeError("convertProfile needs the name of a profile");
      var n = intent == null ? Intent.RELATIVECOLORIMETRIC : __wexo_plain(intent);
      if (n !== 0 && n !== 1 && n !== 2 && n !== 3) throw new TypeError("convertProfile needs an Intent, not " + String(intent));
      step("bq_convert_profile", { profile: destinationProfile, intent: n });
    },
    paste: function (into) { step("bq_clipboard", { action: into ? "paste_into" : "paste" }); return this.activeLayer; },
    saveAs: function (file, opts, asCopy, extensionType) {
      var format = opts && FORMAT[opts.typename];
      if (opts && !format) throw new TypeError("saveAs takes JPEGSaveOptions, PNGSaveOptions, TiffSaveOptions, PhotoshopSaveOptions or BMPSaveOptions");
      var path = withExtension(pathOf(file, "saveAs"), format, extensionType);
      var quality = opts && opts.typename === "JPEGSaveOptions" ? clamp(opts.quality, 0, 12) * 100 / 12 : undefined;
      exportTo(path, format, quality, writerArgs(format, opts));
    },
    exportDocument: function (file, type, opts) {
      if (type != null && __wexo_plain(type) !== "SAVEFORWEB") refuse("Document", "exportDocument", "only ExportType.SAVEFORWEB");
      var o = opts || new ExportOptionsSaveForWeb(), format = __wexo_plain(o.format);
      exportTo(pathOf(file, "exportDocument"), format || "jpg", format === "jpg" || !format ? o.quality : undefined);
    },
    save: function () {
      var p = info().path;
      if (!/\.tiff?$/i.test(p || "")) refuse("Document", "save", "only a TIFF saves in place; use saveAs");
      ask("bq_save_tiff", {});
    },
    close: function (how) {
      how = __wexo_member_of(SaveOptions, __wexo_plain(how));
      if (how === SaveOptions.SAVECHANGES) this.save();
      if (how === SaveOptions.PROMPTTOSAVECHANGES) refuse("Document", "close", "a script cannot ask to save");
      documentsChanged = true;
      if (__PS_host.began) __PS_host.began(-1);
      ask("bq_close", { discard: how === SaveOptions.DONOTSAVECHANGES });
      cached = null; noRaster = false;
    },
    // The paths overlay keeps the vector model's drawing.
    get pathItems() { return vector.pathItems; },
    get textFrames() { return vector.textFrames; },
    get groupItems() { return vector.groupItems; },
    get pageItems() { return vector.pageItems; },
    toSVG: function () { return vector.toSVG(); },
    printOut: function () { refuse("Document", "printOut", "use File > Print"); }
  };

  // Asked once a run, and again after a script opened or closed a document.
  function isRaster() {
    if (cached) return true;
    if (noRaster) return false;
    try { info(); return true; } catch (e) { noRaster = true; return false; }
  }
  var documents = { typename: "Documents" };
  // The window's tools work on the document the script was run on: a new
  // or opened document comes up through File > New or File > Open once the
  // run has ended.
  function openAfterRun(member, tool, args) {
    stillHere();
    args.check = true;
    var r = call(tool, args);
    if (!r || r.ok === false) throw new Error(r && r.error ? r.error : member + " was refused.");
    __wexo_after_run.push(function () {
      args.check = false;
      __Wexo_after_run("photo", JSON.stringify({ tool: tool, args: args || {} }));
    });
    opening = member;
    // The new document is not the window's until the run has ended.
    return new Proxy({}, { get: function (t, key) {
      if (key === "typename") return "Document";
      if (typeof key !== "string" || key === "toJSON") return undefined;
      stillHere();
    } });
  }
  documents.add = function (width, height, res, name, mode, fill) {
    var dpi = res == null ? 72 : finite(res, "resolution");
    var args = { width: Math.round(px(width == null ? 504 : width, undefined, dpi)),
      height: Math.round(px(height == null ? 360 : height, undefined, dpi)), dpi: dpi };
    mode = __wexo_plain(mode); fill = __wexo_plain(fill);
    if (name != null) args.name = String(name);
    if (mode != null) args.mode = String(mode).toLowerCase();
    if (fill != null) args.contents = fill === DocumentFill.BACKGROUNDCOLOR ? "background" : String(fill).toLowerCase();
    return openAfterRun("documents.add", "bq_new_document", args);
  };
  documents.getByName = function (name) {
    if (isRaster() && info().name === String(name)) return document;
    throw new Error("No open document is named \u201c" + name + "\u201d.");
  };
  // This document first, then the other open windows' documents.
  function documentList() {
    var here = isRaster(), reply = here ? call("bq_documents", {}) : null;
    var list = __wexo_document_list(here ? document : null, reply && reply.ok !== false ? reply.others : []);
    list.typename = "Documents";
    list.add = documents.add;
    return __wexo_list("documents", list);
  }

  function foreground(background) {
    var r = call("bq_color", { action: "get" });
    if (r && r.ok !== false) return colour(background ? r.background : r.foreground);
    return colour(call("ps_host_env")[background ? "background" : "foreground"]);
  }
  var ps = {
    get foregroundColor() { return colour(call("ps_host_env").foreground); },
    get backgroundColor() { return colour(call("ps_host_env").background); },
    host: function (tool, args) { return call(tool, args); }
  };
  global.SolidColor = SolidColor;
  global.photoshop = ps;
  global.UnitValue = UnitValue;
  // The enumerations scripts see, over the tables above.
  [["Units", Units], ["BlendMode", BlendMode], ["DocumentMode", DocumentMode], ["ChangeMode", ChangeMode],
   ["NewDocumentMode", NewDocumentMode], ["DocumentFill", DocumentFill], ["BitsPerChannelType", BitsPerChannelType],
   ["LayerKind", LayerKind], ["AnchorPosition", AnchorPosition], ["ResampleMethod", ResampleMethod],
   ["SelectionType", SelectionType], ["ColorBlendMode", ColorBlendMode], ["StrokeLocation", StrokeLocation],
   ["NoiseDistribution", NoiseDistribution], ["Direction", Direction], ["Extension", Extension], ["TypeUnits", TypeUnits],
   ["TIFFEncoding", TIFFEncoding], ["ByteOrder", ByteOrder], ["LayerCompression", LayerCompression], ["Intent", Intent],
   ["SaveDocumentType", SaveDocumentType]].forEach(function (row) {
    E[row[0]] = global[row[0]] = __wexo_enum(row[0], row[1]);
  });
  // SaveOptions, ElementPlacement and ExportType join the vector model's.
  if (!global.SaveOptions) global.SaveOptions = __wexo_enum("SaveOptions", SaveOptions);
  if (!global.ElementPlacement) global.ElementPlacement = __wexo_enum("ElementPlacement", ElementPlacement);
  SaveOptions = global.SaveOptions;
  ElementPlacement = global.ElementPlacement;
  var exportTypes = {};
  Object.keys(global.ExportType || {}).forEach(function (k) { exportTypes[k] = __wexo_plain(global.ExportType[k]); });
  for (var t in ExportType) exportTypes[t] = ExportType[t];
  global.ExportType = __wexo_enum("ExportType", exportTypes);
  global.JPEGSaveOptions = JPEGSaveOptions;
  global.PNGSaveOptions = PNGSaveOptions;
  global.TiffSaveOptions = TiffSaveOptions;
  global.PhotoshopSaveOptions = PhotoshopSaveOptions;
  global.BMPSaveOptions = BMPSaveOptions;
  global.ExportOptionsSaveForWeb = ExportOptionsSaveForWeb;
  global.ArtLayer = ArtLayer;
  global.LayerSet = LayerSet;
  if (global.app) {
    var app = global.app;
    // A window without a raster document keeps the vector model.
    Object.defineProperty(app, "activeDocument", { get: function () { return isRaster() ? document : vector; }, configurable: true });
    Object.defineProperty(app, "documents", { get: function () { return isRaster() || documentsChanged ? documentList() : [vector]; }, configurable: true });
    Object.defineProperty(app, "preferences", { get: function () { return preferences; }, configurable: true });
    Object.defineProperty(app, "open", { value: function (file) {
      return openAfterRun("app.open", "bq_open", { path: pathOf(file, "app.open") });
    }, configurable: true });
    Object.defineProperty(app, "foregroundColor", {
      get: function () { return foreground(false); },
      set: function (c) { ask("bq_color", { action: "set_foreground", color: hexOf(c, "foregroundColor") }); },
      configurable: true
    });
    Object.defineProperty(app, "backgroundColor", {
      get: function () { return foreground(true); },
      set: function (c) { ask("bq_color", { action: "set_background", color: hexOf(c, "backgroundColor") }); },
      configurable: true
    });
    __wexo_members("Application", app);
  }

  // The members each class offers: a write to any other throws.
  __wexo_members("Layer", Layer.prototype, ["id"]);
  __wexo_members("ArtLayer", ArtLayer.prototype);
  __wexo_members("LayerSet", LayerSet.prototype);
  __wexo_members("Document", document);
  __wexo_members("Selection", selection);
  __wexo_members("Preferences", preferences);
  __wexo_members("Documents", documents);
  __wexo_members("Photoshop", ps);
  __wexo_members("UnitValue", UnitValue.prototype, ["value", "type"]);
  SolidColor.prototype.typename = "SolidColor";
  __wexo_members("SolidColor", SolidColor.prototype, ["rgb", "cmyk", "hsb", "lab", "gray", "model", "isEqual"]);
  __wexo_members("HistoryState", HistoryState.prototype);
  [JPEGSaveOptions, PNGSaveOptions, TiffSaveOptions, PhotoshopSaveOptions, BMPSaveOptions, ExportOptionsSaveForWeb].forEach(function (make) {
    __wexo_members(make.typename, make.prototype, make.fields);
  });
  // What photoshop_type.js, loaded next, builds the type layers on.
  global.__PS_type = { type: type, E: E, preferences: preferences, ask: ask, step: step, record: record, activate: activate,
    resolution: resolution, px: px, fromPx: fromPx, colour: colour, hexOf: hexOf };
})(this);
