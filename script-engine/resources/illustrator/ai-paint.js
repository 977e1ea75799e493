// Paint of the Illustrator-style object model: the colour classes scripts
// build, the CSS text of each, and an element's paint read and written as
// CSS ranks it. A declaration in the "style" attribute wins over the
// presentation attribute, and a property the element leaves unset comes
// from its parents (fill black, stroke none at the root). A change is
// written where the file keeps that property: Inkscape keeps paint in
// "style", the editor in attributes.
(function (global) {
  var S = __scene;
  var AIConfig = global.AIConfig || { coordinateSystem: "bottomup" };
  var YS = AIConfig.coordinateSystem === "topdown" ? 1 : -1;

  function num(v) { return Math.round(v * 10000) / 10000; }

  function RGBColor() { this.red = 0; this.green = 0; this.blue = 0; }
  function NoColor() {}
  function CMYKColor() { this.cyan = 0; this.magenta = 0; this.yellow = 0; this.black = 0; }
  function GrayColor() { this.gray = 0; }
  function Spot() { this.name = ""; this.color = new RGBColor(); }
  function SpotColor() { this.spot = null; this.tint = 100; }
  // Gradients and patterns as scripts build them; a paint of either is drawn
  // flat where no gradient definition is made (colorText).
  function Gradient() {
    var list = [];
    this.type = global.GradientType.LINEAR;
    this.gradientStops = {
      _list: list,
      get length() { return list.length; },
      add: function () { var stop = new GradientStop(); list.push(stop); return stop; }
    };
    __wexo_members("GradientStops", this.gradientStops, ["_list"]);
  }
  function GradientStop() { this.rampPoint = 0; this.color = new RGBColor(); this.opacity = 100; }
  GradientStop.prototype = { typename: "GradientStop" };
  __wexo_members("GradientStop", GradientStop.prototype, ["rampPoint", "color", "opacity"]);
  function GradientColor() { this.gradient = null; this.angle = 0; }
  function Pattern() {}
  function PatternColor() { this.pattern = null; this.rotation = 0; this.scaleFactor = 100; }

  function hex2(v) {
    var n = Math.max(0, Math.min(255, Math.round(Number(v) || 0)));
    return (n < 16 ? "0" : "") + n.toString(16);
  }
  function clamp01(v) { var n = Number(v) || 0; return n < 0 ? 0 : n > 1 ? 1 : n; }
  function colorText(c) {
    if (!c || c.typename === "NoColor") return "none";
    if (c.typename === "RGBColor") {
      return c._css !== undefined ? c._css : "#" + hex2(c.red) + hex2(c.green) + hex2(c.blue);
    }
    if (c.typename === "CMYKColor") {
      var k = 1 - clamp01(c.black / 100);
      return "#" + hex2(255 * (1 - clamp01(c.cyan / 100)) * k) + hex2(255 * (1 - clamp01(c.magenta / 100)) * k) +
        hex2(255 * (1 - clamp01(c.yellow / 100)) * k);
    }
    if (c.typename === "GrayColor") { var g = hex2(255 * (1 - clamp01(c.gray / 100))); return "#" + g + g + g; }
    if (c.typename === "SpotColor") return colorText(c.spot && c.spot.color);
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
  // The basic colour keywords, so that a script compares their components.
  var NAMED = { black: "000000", white: "ffffff", red: "ff0000", lime: "00ff00", green: "008000", blue: "0000ff",
    yellow: "ffff00", cyan: "00ffff", aqua: "00ffff", magenta: "ff00ff", fuchsia: "ff00ff", gray: "808080",
    grey: "808080", silver: "c0c0c0", maroon: "800000", olive: "808000", navy: "000080", purple: "800080",
    teal: "008080", orange: "ffa500" };
  function cssToRGB(text) {
    var t = String(text === undefined || text === null ? "" : text).replace(/^\s+|\s+$/g, "");
    var c = new RGBColor();
    var m = /^#([0-9a-fA-F])([0-9a-fA-F])([0-9a-fA-F])$/.exec(t);
    if (m) t = "#" + m[1] + m[1] + m[2] + m[2] + m[3] + m[3];
    if (NAMED[t.toLowerCase()]) t = "#" + NAMED[t.toLowerCase()];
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
    // Any other colour keeps its own spelling.
    c._css = t || "#000000";
    return c;
  }
  function parseColor(text) {
    if (text === null || text === undefined || text === "none" || text === "transparent") return new NoColor();
    return cssToRGB(text);
  }

  // The declarations of a "style" attribute, each [name, value, piece index].
  function declarations(style) {
    var pieces = String(style).split(";"), out = [];
    for (var i = 0; i < pieces.length; i++) {
      var at = pieces[i].indexOf(":");
      if (at < 0) continue;
      out.push([pieces[i].substring(0, at).trim().toLowerCase(),
        pieces[i].substring(at + 1).replace(/!\s*important\s*$/i, "").trim(), i]);
    }
    return out;
  }
  function styleValue(h, name) {
    var style = S.getAttr(h, "style"), found = null;
    if (style === null) return null;
    declarations(style).forEach(function (d) { if (d[0] === name) found = d[1]; });
    return found;
  }
  // The element's own value: its style's declaration, else its attribute.
  function own(h, name) {
    var v = styleValue(h, name);
    return v !== null ? v : S.getAttr(h, name);
  }
  var INITIAL = { fill: "#000000", stroke: "none", "stroke-width": "1", "font-size": "12", "font-family": "sans-serif" };
  // The value as drawn: the element's own, else its nearest parent's.
  function computed(h, name) {
    for (var up = h, depth = 0; up && depth < 256; up = S.parent(up), depth++) {
      var v = own(up, name);
      if (v !== null && v !== "" && v !== "inherit") return v;
    }
    return INITIAL[name] !== undefined ? INITIAL[name] : null;
  }
  function write(h, name, value) {
    var style = S.getAttr(h, "style");
    if (style !== null) {
      var pieces = String(style).split(";"), hit = false;
      declarations(style).forEach(function (d) {
        if (d[0] !== name) return;
        var piece = pieces[d[2]];
        pieces[d[2]] = piece.substring(0, piece.indexOf(":") + 1) + value;
        hit = true;
      });
      if (hit) { S.setAttr(h, "style", pieces.join(";")); return; }
    }
    S.setAttr(h, name, value);
  }

  // A gradient paint becomes a gradient definition of the document; an
  // agent's tool run draws it flat, as its tools tell the model.
  function paintText(c) {
    if (c === undefined || c === null || typeof c !== "object") throw new TypeError("a colour object is needed, not " + String(c));
    if (YS < 0 && c.typename === "GradientColor" && c.gradient && c.gradient.gradientStops._list.length >= 2) {
      var stops = c.gradient.gradientStops._list.map(function (s) {
        return { offset: num(s.rampPoint / 100), color: colorText(s.color), opacity: num(s.opacity / 100) };
      });
      var id = S.gradientDef(JSON.stringify({ type: __wexo_plain(c.gradient.type) === "radial" ? "radial" : "linear", angle: c.angle || 0, stops: stops }));
      if (id) return "url(#" + id + ")";
    }
    return colorText(c);
  }

  // Each class names itself; the name is only read.
  [[RGBColor, "RGBColor"], [NoColor, "NoColor"], [CMYKColor, "CMYKColor"], [GrayColor, "GrayColor"], [Spot, "Spot"],
   [SpotColor, "SpotColor"], [Gradient, "Gradient"], [GradientColor, "GradientColor"], [Pattern, "Pattern"],
   [PatternColor, "PatternColor"]].forEach(function (row) { row[0].prototype.typename = row[1]; });
  __wexo_members("RGBColor", RGBColor.prototype, ["red", "green", "blue", "_css"]);
  __wexo_members("NoColor", NoColor.prototype);
  __wexo_members("CMYKColor", CMYKColor.prototype, ["cyan", "magenta", "yellow", "black"]);
  __wexo_members("GrayColor", GrayColor.prototype, ["gray"]);
  __wexo_members("Spot", Spot.prototype, ["name", "color"]);
  __wexo_members("SpotColor", SpotColor.prototype, ["spot", "tint"]);
  __wexo_members("Gradient", Gradient.prototype, ["type", "gradientStops"]);
  __wexo_members("GradientColor", GradientColor.prototype, ["gradient", "angle"]);
  __wexo_members("Pattern", Pattern.prototype, ["name", "color"]);
  __wexo_members("PatternColor", PatternColor.prototype, ["pattern", "rotation", "scaleFactor"]);
  global.__wexo_paint = { colorText: colorText, cssToRGB: cssToRGB, parseColor: parseColor, paintText: paintText,
    own: own, computed: computed, write: write };
  global.RGBColor = RGBColor;
  global.NoColor = NoColor;
  global.CMYKColor = CMYKColor;
  global.GrayColor = GrayColor;
  global.Spot = Spot;
  global.SpotColor = SpotColor;
  global.Gradient = Gradient;
  global.GradientType = __wexo_enum("GradientType", { LINEAR: "linear", RADIAL: "radial" });
  global.GradientColor = GradientColor;
  global.Pattern = Pattern;
  global.PatternColor = PatternColor;
})(this);
