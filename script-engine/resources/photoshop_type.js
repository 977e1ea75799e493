// Type layers of the Photoshop-style object model: `kind = LayerKind.TEXT`
// on a new empty layer and the text item that edits the type layer. A text
// item reads its layer through the window and changes it through bq_text,
// which lays the text out again as a new layer in the same place: the layer
// object follows the new id. Builds on the requests and units the model
// hands over (`__PS_type`) and fills in the model's `type` with what its
// layers ask of this file.
(function (global) {
  var M = global.__PS_type;
  if (!M) return;
  delete global.__PS_type;
  var refuse = __wexo_refuse, finite = __wexo_finite, E = M.E, UnitValue = global.UnitValue;
  function names(list) { var o = {}; list.forEach(function (n) { o[n] = n; }); return o; }
  function is(value, member) { return __wexo_plain(value) === __wexo_plain(member); }

  var JUSTIFICATION = names(["LEFT", "CENTER", "RIGHT", "LEFTJUSTIFIED", "CENTERJUSTIFIED", "RIGHTJUSTIFIED", "FULLYJUSTIFIED"]);
  var ANCHOR = { LEFT: "start", CENTER: "middle", RIGHT: "end" };
  // The vector model's kinds of text beside this model's own; the vector
  // model's text frames name theirs from the same enumeration.
  var TEXT_TYPE = names(["POINTTEXT", "AREATEXT", "PATHTEXT", "PARAGRAPHTEXT"]);
  E.Justification = global.Justification = __wexo_enum("Justification", JUSTIFICATION);
  E.TextType = global.TextType = __wexo_enum("TextType", TEXT_TYPE);

  function typeLayer(layer) { var r = M.ask("bq_text_item", { id: layer.id }); return r.type_layer ? r : null; }
  function typeRead(layer) {
    var r = typeLayer(layer);
    if (!r) throw new TypeError("textItem needs a text layer: set kind to LayerKind.TEXT on a new empty layer");
    return r;
  }
  function typeEdit(layer, args) {
    args.action = "edit"; args.id = layer.id;
    layer.id = M.step("bq_text", args).layer_id;
  }
  // Document pixels per type unit.
  function typeScale() {
    var u = M.preferences.typeUnits;
    return is(u, E.TypeUnits.PIXELS) ? 1 : M.resolution() / (is(u, E.TypeUnits.MM) ? 25.4 : 72);
  }
  function typeSize(v) {
    var n = v instanceof UnitValue || typeof v === "string" ? M.px(v) : finite(v, "size") * typeScale();
    if (!(n > 0)) throw new RangeError("size must be above 0, not " + String(v));
    return n;
  }
  var TYPE_UNIT = { PIXELS: "px", POINTS: "pt", MM: "mm" };
  function sizeOfText(r) { return r.size || 24; }
  // kind = LayerKind.TEXT makes an empty layer a text layer in its place;
  // its text and size are the model's first ones until the script sets its own.
  function makeTypeLayer(layer, k) {
    if (is(k, layer.kind)) return;
    if (!is(k, E.LayerKind.TEXT)) refuse("ArtLayer", "kind", "only LayerKind.TEXT can be set, on an empty layer");
    var rec = M.record(layer.id);
    if (rec.kind !== "pixel" || rec.is_background || !M.ask("bq_text_item", { id: layer.id }).empty) {
      throw new TypeError("kind = LayerKind.TEXT needs a new empty layer; \u201c" + rec.name + "\u201d holds pixels");
    }
    M.activate(layer.id);
    var size = 12 * M.resolution() / 72;
    var made = M.step("bq_text", { action: "create", text: "Text", x: 0, y: Math.round(size), size: size });
    M.step("bq_layers", { action: "delete", id: layer.id });
    layer.id = made.layer_id;
  }

  function TextItem(layer) { Object.defineProperty(this, "__layer", { value: layer }); typeRead(layer); }
  Object.defineProperties(TextItem.prototype, __wexo_props({
    typename: { value: "TextItem" },
    parent: { get: function () { return this.__layer; } },
    contents: {
      get: function () { return typeRead(this.parent).text; },
      set: function (v) {
        var t = v === undefined || v === null ? "" : String(v);
        if (t === "") throw new Error("contents needs at least one character: a text layer is never empty");
        typeEdit(this.parent, { text: t });
      }
    },
    size: {
      get: function () {
        var n = sizeOfText(typeRead(this.parent)) / typeScale();
        return new UnitValue(Math.round(n * 1000) / 1000, TYPE_UNIT[__wexo_plain(M.preferences.typeUnits)]);
      },
      set: function (v) { typeEdit(this.parent, { size: typeSize(v) }); }
    },
    font: {
      get: function () { return typeRead(this.parent).font_family || "Helvetica"; },
      set: function (v) {
        if (!v) throw new TypeError("font needs the name of a font family");
        typeEdit(this.parent, { font_family: String(v) });
      }
    },
    // Where the first baseline starts, in ruler units.
    position: {
      get: function () { var r = typeRead(this.parent); return [M.fromPx(r.x), M.fromPx(r.y)]; },
      set: function (p) {
        if (!p || p.length < 2) throw new TypeError("position needs [x, y]");
        var r = typeRead(this.parent);
        this.parent.translate(new UnitValue(M.px(p[0]) - r.x, "px"), new UnitValue(M.px(p[1]) - r.y, "px"));
      }
    },
    color: {
      get: function () { return M.colour(typeRead(this.parent).color); },
      set: function (c) { typeEdit(this.parent, { color: M.hexOf(c, "color") }); }
    },
    justification: {
      get: function () {
        var a = typeRead(this.parent).anchor;
        return E.Justification[a === "middle" ? "CENTER" : a === "end" ? "RIGHT" : "LEFT"];
      },
      set: function (j) {
        j = __wexo_plain(j);
        if (!Object.prototype.hasOwnProperty.call(ANCHOR, j)) {
          refuse("TextItem", "justification", "a line of point text is LEFT, CENTER or RIGHT, not " + String(j));
        }
        typeEdit(this.parent, { anchor: ANCHOR[j] });
      }
    },
    fauxBold: {
      get: function () { return !!typeRead(this.parent).bold; },
      set: function (v) { typeEdit(this.parent, { bold: !!v }); }
    },
    fauxItalic: {
      get: function () { return !!typeRead(this.parent).italic; },
      set: function (v) { typeEdit(this.parent, { italic: !!v }); }
    },
    // Thousandths of an em.
    tracking: {
      get: function () { var r = typeRead(this.parent); return Math.round((r.letter_spacing || 0) / sizeOfText(r) * 1000); },
      set: function (v) {
        var r = typeRead(this.parent);
        typeEdit(this.parent, { letter_spacing: finite(v, "tracking") / 1000 * sizeOfText(r) });
      }
    },
    kind: {
      get: function () { return E.TextType[typeRead(this.parent).area ? "PARAGRAPHTEXT" : "POINTTEXT"]; },
      set: function () { refuse("TextItem", "kind", "area type is drawn with the Type tool"); }
    }
  }));
  // The members a text item offers: a write to any other throws.
  __wexo_members("TextItem", TextItem.prototype);

  M.type.layer = typeLayer;
  M.type.make = makeTypeLayer;
  M.type.item = function (layer) { return new TextItem(layer); };
})(this);
