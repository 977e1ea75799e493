// The action manager of the Photoshop-style object model: type ids,
// descriptors, lists and references as scripts build them, and
// executeAction for the events a Korvi command carries out, each through
// the object model (so each is one History step as the model's own call
// is). Any other event is refused by name.
(function (global) {
  if (!global.app || !global.SolidColor) return;

  // ---- type ids ----
  // A four-character code is its own 32-bit number; a string id paired with
  // one gets the same number, any other string id a number of its own.
  var PAIRS = {
    "HStr": "hueSaturation", "Lvls": "levels", "Crvs": "curves", "BrgC": "brightnessEvent", "GsnB": "gaussianBlur",
    "UnsM": "unsharpMask", "AdNs": "addNoise", "MtnB": "motionBlur", "HghP": "highPass", "Mdn ": "median",
    "Mxm ": "maximum", "Mnm ": "minimum", "Blr ": "blur", "BlrM": "blurMore", "Shrp": "sharpen", "ShrM": "sharpenMore",
    "ShrE": "sharpenEdges", "Dspc": "despeckle", "Invr": "invert", "Dstt": "desaturate", "Thrs": "thresholdClassEvent",
    "Pstr": "posterization", "Eqlz": "equalize", "FltI": "flattenImage", "Mrg2": "mergeLayersNew",
    "MrgV": "mergeVisible", "Dplc": "duplicate", "Mk  ": "make", "Dlt ": "delete", "slct": "select", "setd": "set",
    "Invs": "inverse", "null": "null", "Lyr ": "layer", "Dcmn": "document", "Chnl": "channel", "fsel": "selection",
    "Ordn": "ordinal", "Trgt": "targetEnum", "Al  ": "allEnum", "None": "none", "T   ": "to", "Nm  ": "name",
    "Usng": "using", "Adjs": "adjustment", "Hst2": "hueSatAdjustmentV2", "H   ": "hue", "Strt": "saturation",
    "Lght": "lightness", "Clrz": "colorize", "LvlA": "levelsAdjustment", "Inpt": "input", "Otpt": "output",
    "Gmm ": "gamma", "CrvA": "curvesAdjustment", "Crv ": "curve", "Pnt ": "paint", "Hrzn": "horizontal",
    "Vrtc": "vertical", "Cmps": "composite", "Rds ": "radius", "Amnt": "amount", "Thsh": "threshold",
    "Brgh": "brightness", "Cntr": "contrast", "Lvl ": "level", "Angl": "angle", "Dstn": "distance", "Nose": "noise",
    "Dstr": "distribution", "Gsn ": "gaussianDistribution", "Unfr": "uniformDistribution", "Mnch": "monochromatic",
    "#Pxl": "pixelsUnit", "#Prc": "percentUnit", "#Ang": "angleUnit", "Rctn": "rectangle", "Top ": "top",
    "Left": "left", "Btom": "bottom", "Rght": "right"
  };
  var STRING_TO_CHAR = {};
  for (var c in PAIRS) STRING_TO_CHAR[PAIRS[c]] = c;
  var ownIds = {}, idNames = {}, nextId = 0x7fff0000;
  function code(text) { return ((text.charCodeAt(0) << 24) | (text.charCodeAt(1) << 16) | (text.charCodeAt(2) << 8) | text.charCodeAt(3)) >>> 0; }
  function charIDToTypeID(text) {
    var t = String(text);
    if (t.length !== 4) throw new TypeError("charIDToTypeID needs four characters, not \u201c" + t + "\u201d");
    return code(t);
  }
  function stringIDToTypeID(text) {
    var t = String(text);
    if (STRING_TO_CHAR[t]) return code(STRING_TO_CHAR[t]);
    if (!ownIds[t]) { ownIds[t] = nextId++; idNames[ownIds[t]] = t; }
    return ownIds[t];
  }
  function typeIDToCharID(id) {
    var n = Number(id) >>> 0;
    if (idNames[n]) return "";
    return String.fromCharCode((n >>> 24) & 255, (n >>> 16) & 255, (n >>> 8) & 255, n & 255);
  }
  function typeIDToStringID(id) {
    var n = Number(id) >>> 0;
    if (idNames[n]) return idNames[n];
    return PAIRS[typeIDToCharID(n)] || "";
  }
  // The string id of a type id, for the tables below (a bare char id when unpaired).
  function nameOf(id) { return typeIDToStringID(id) || typeIDToCharID(id); }

  function names(list) { var o = {}; list.forEach(function (n) { o[n] = n; }); return o; }
  // Enumerations as scripts see them, compared here by their members.
  var DescValueType = __wexo_enum("DescValueType", names(["INTEGERTYPE", "DOUBLETYPE", "UNITDOUBLE", "BOOLEANTYPE", "STRINGTYPE", "ENUMERATEDTYPE",
    "REFERENCETYPE", "OBJECTTYPE", "LISTTYPE", "CLASSTYPE", "ALIASTYPE", "RAWTYPE", "LARGEINTEGERTYPE"]));
  var ReferenceFormType = __wexo_enum("ReferenceFormType", names(["CLASSTYPE", "ENUMERATED", "IDENTIFIER", "INDEX", "NAME",
    "OFFSET", "PROPERTY"]));
  var DialogModes = __wexo_enum("DialogModes", names(["ALL", "ERROR", "NO"]));

  function typeId(v, what) {
    var n = Number(v);
    if (!isFinite(n)) throw new TypeError(what + " needs a type id, not " + String(v));
    return n >>> 0;
  }
  function number(v, what) {
    var n = Number(v);
    if (!isFinite(n)) throw new TypeError(what + " must be a number, not " + String(v));
    return n;
  }

  // ---- values: the shared part of descriptors and lists ----
  // Each value is {type, value, unit, enumType, classId}.
  function putters(owner, store) {
    return {
      putInteger: function (k, v) { store(k, { type: DescValueType.INTEGERTYPE, value: Math.round(number(v, owner + ".putInteger")) }); },
      putLargeInteger: function (k, v) { store(k, { type: DescValueType.LARGEINTEGERTYPE, value: Math.round(number(v, owner + ".putLargeInteger")) }); },
      putDouble: function (k, v) { store(k, { type: DescValueType.DOUBLETYPE, value: number(v, owner + ".putDouble") }); },
      putUnitDouble: function (k, unit, v) {
        store(k, { type: DescValueType.UNITDOUBLE, unit: typeId(unit, owner + ".putUnitDouble"), value: number(v, owner + ".putUnitDouble") });
      },
      putBoolean: function (k, v) { store(k, { type: DescValueType.BOOLEANTYPE, value: !!v }); },
      putString: function (k, v) { store(k, { type: DescValueType.STRINGTYPE, value: String(v) }); },
      putEnumerated: function (k, enumType, v) {
        store(k, { type: DescValueType.ENUMERATEDTYPE, enumType: typeId(enumType, owner + ".putEnumerated"), value: typeId(v, owner + ".putEnumerated") });
      },
      putClass: function (k, v) { store(k, { type: DescValueType.CLASSTYPE, value: typeId(v, owner + ".putClass") }); },
      putReference: function (k, r) {
        if (!(r instanceof ActionReference)) throw new TypeError(owner + ".putReference needs an ActionReference");
        store(k, { type: DescValueType.REFERENCETYPE, value: r });
      },
      putObject: function (k, classId, d) {
        if (!(d instanceof ActionDescriptor)) throw new TypeError(owner + ".putObject needs an ActionDescriptor");
        store(k, { type: DescValueType.OBJECTTYPE, classId: typeId(classId, owner + ".putObject"), value: d });
      },
      putList: function (k, l) {
        if (!(l instanceof ActionList)) throw new TypeError(owner + ".putList needs an ActionList");
        store(k, { type: DescValueType.LISTTYPE, value: l });
      }
    };
  }
  function getters(owner, fetch) {
    function typed(type, pick) {
      return function (k) {
        var v = fetch(k);
        if (v.type !== type && !(type === DescValueType.INTEGERTYPE && v.type === DescValueType.LARGEINTEGERTYPE)) {
          throw new TypeError(owner + ": the value is " + v.type + ", not " + type);
        }
        return pick ? pick(v) : v.value;
      };
    }
    return {
      getType: function (k) { return fetch(k).type; },
      getInteger: typed(DescValueType.INTEGERTYPE),
      getLargeInteger: typed(DescValueType.INTEGERTYPE),
      getDouble: typed(DescValueType.DOUBLETYPE),
      getUnitDoubleValue: typed(DescValueType.UNITDOUBLE),
      getUnitDoubleType: typed(DescValueType.UNITDOUBLE, function (v) { return v.unit; }),
      getBoolean: typed(DescValueType.BOOLEANTYPE),
      getString: typed(DescValueType.STRINGTYPE),
      getEnumerationValue: typed(DescValueType.ENUMERATEDTYPE),
      getEnumerationType: typed(DescValueType.ENUMERATEDTYPE, function (v) { return v.enumType; }),
      getClass: typed(DescValueType.CLASSTYPE),
      getReference: typed(DescValueType.REFERENCETYPE),
      getObjectValue: typed(DescValueType.OBJECTTYPE),
      getObjectType: typed(DescValueType.OBJECTTYPE, function (v) { return v.classId; }),
      getList: typed(DescValueType.LISTTYPE)
    };
  }
  function mix(target, members) { for (var k in members) target[k] = members[k]; }

  function ActionDescriptor() {
    if (!(this instanceof ActionDescriptor)) return new ActionDescriptor();
    var keys = [], values = {};
    mix(this, putters("ActionDescriptor", function (k, v) {
      var id = typeId(k, "ActionDescriptor key");
      if (!(id in values)) keys.push(id);
      values[id] = v;
    }));
    mix(this, getters("ActionDescriptor", function (k) {
      var id = typeId(k, "ActionDescriptor key");
      if (!(id in values)) throw new Error("The descriptor has no key \u201c" + nameOf(id) + "\u201d.");
      return values[id];
    }));
    Object.defineProperty(this, "count", { get: function () { return keys.length; } });
    this.hasKey = function (k) { return typeId(k, "hasKey") in values; };
    this.getKey = function (i) {
      var n = number(i, "getKey");
      if (n < 0 || n >= keys.length) throw new RangeError("getKey takes 0 to " + (keys.length - 1) + ", not " + n);
      return keys[n];
    };
    this.erase = function (k) {
      var id = typeId(k, "erase");
      if (id in values) { delete values[id]; keys.splice(keys.indexOf(id), 1); }
    };
    this.clear = function () { keys = []; values = {}; };
    this.isEqual = function (other) { return other === this; };
  }

  function ActionList() {
    if (!(this instanceof ActionList)) return new ActionList();
    var items = [];
    var put = putters("ActionList", function (k, v) { items.push(v); });
    // A list's values take no key: its put members take the key's place.
    var self = this;
    Object.keys(put).forEach(function (m) {
      self[m] = function () { return put[m].apply(null, [0].concat(Array.prototype.slice.call(arguments))); };
    });
    mix(this, getters("ActionList", function (i) {
      var n = number(i, "ActionList index");
      if (n < 0 || n >= items.length) throw new RangeError("the list holds " + items.length + " values, not an index " + n);
      return items[n];
    }));
    Object.defineProperty(this, "count", { get: function () { return items.length; } });
    this.clear = function () { items = []; };
  }

  function ActionReference() {
    if (!(this instanceof ActionReference)) return new ActionReference();
    this._parts = [];
  }
  function part(form, fields) { fields.form = form; return fields; }
  ActionReference.prototype = {
    typename: "ActionReference",
    putClass: function (c) { this._parts.push(part(ReferenceFormType.CLASSTYPE, { desiredClass: typeId(c, "putClass") })); },
    putEnumerated: function (c, t, v) {
      this._parts.push(part(ReferenceFormType.ENUMERATED, { desiredClass: typeId(c, "putEnumerated"),
        enumType: typeId(t, "putEnumerated"), value: typeId(v, "putEnumerated") }));
    },
    putIdentifier: function (c, v) { this._parts.push(part(ReferenceFormType.IDENTIFIER, { desiredClass: typeId(c, "putIdentifier"), value: number(v, "putIdentifier") })); },
    putIndex: function (c, v) { this._parts.push(part(ReferenceFormType.INDEX, { desiredClass: typeId(c, "putIndex"), value: number(v, "putIndex") })); },
    putName: function (c, v) { this._parts.push(part(ReferenceFormType.NAME, { desiredClass: typeId(c, "putName"), value: String(v) })); },
    putOffset: function (c, v) { this._parts.push(part(ReferenceFormType.OFFSET, { desiredClass: typeId(c, "putOffset"), value: number(v, "putOffset") })); },
    putProperty: function (c, v) { this._parts.push(part(ReferenceFormType.PROPERTY, { desiredClass: typeId(c, "putProperty"), value: typeId(v, "putProperty") })); },
    _first: function () {
      if (!this._parts.length) throw new Error("The reference is empty.");
      return this._parts[0];
    },
    getForm: function () { return this._first().form; },
    getDesiredClass: function () { return this._first().desiredClass; },
    getName: function () { return this._first().value; },
    getIndex: function () { return this._first().value; },
    getIdentifier: function () { return this._first().value; },
    getOffset: function () { return this._first().value; },
    getProperty: function () { return this._first().value; },
    getEnumeratedType: function () { return this._first().enumType; },
    getEnumeratedValue: function () { return this._first().value; },
    getContainer: function () {
      var rest = new ActionReference();
      rest._parts = this._parts.slice(1);
      return rest;
    }
  };

  // ---- events ----
  function s(id) { return stringIDToTypeID(id); }
  function has(d, key) { return d && d.hasKey(s(key)); }
  function opt(d, key, read, fallback) { return has(d, key) ? read.call(d, s(key)) : fallback; }
  function numberAt(d, key, fallback) {
    if (!has(d, key)) return fallback;
    var t = d.getType(s(key));
    return t === DescValueType.UNITDOUBLE ? d.getUnitDoubleValue(s(key)) : t === DescValueType.DOUBLETYPE ? d.getDouble(s(key)) : d.getInteger(s(key));
  }
  function target(d) { return has(d, "null") ? d.getReference(s("null")) : null; }
  function doc() { return app.activeDocument; }
  function layer() {
    var l = doc().activeLayer;
    if (!l) throw new Error("There is no active layer.");
    return l;
  }
  function refuse(event, why) {
    throw new TypeError("executeAction(\u201c" + event + "\u201d) is not available in Korvi" + (why ? ": " + why : ""));
  }
  // The first entry of an adjustment list, which must be for the composite.
  function adjustment(d, event) {
    if (!has(d, "adjustment")) refuse(event, "the descriptor needs its adjustment list");
    var list = d.getList(s("adjustment"));
    if (list.count < 1) refuse(event, "the adjustment list is empty");
    var entry = list.getObjectValue(0);
    if (entry.hasKey(s("channel"))) {
      var ch = entry.getReference(s("channel"));
      if (ch.getForm() !== ReferenceFormType.ENUMERATED || ch.getEnumeratedValue() !== s("composite")) {
        refuse(event, "only the composite channel is adjusted");
      }
    }
    return entry;
  }
  function findLayer(list, name) {
    for (var i = 0; i < list.length; i++) {
      if (list[i].name === name) return list[i];
      if (list[i].typename === "LayerSet") { var inner = findLayer(list[i].layers, name); if (inner) return inner; }
    }
    return null;
  }
  function isLayerClass(ref) { return ref && (ref.getDesiredClass() === s("layer")); }
  function filter(method, args) {
    return function (d) { var l = layer(); l[method].apply(l, args ? args(d) : []); };
  }
  function radius(d) { return [numberAt(d, "radius", 1)]; }
  // Every event Korvi carries out: its string id and the command it runs.
  var EVENTS = {
    hueSaturation: function (d) {
      var e = adjustment(d, "hueSaturation");
      layer().adjustHueSaturation(numberAt(e, "hue", 0), numberAt(e, "saturation", 0), numberAt(e, "lightness", 0),
        opt(d, "colorize", d.getBoolean, false));
    },
    levels: function (d) {
      var e = adjustment(d, "levels");
      var input = opt(e, "input", e.getList, null), output = opt(e, "output", e.getList, null);
      layer().adjustLevels(input ? input.getInteger(0) : 0, input ? input.getInteger(1) : 255, numberAt(e, "gamma", 1),
        output ? output.getInteger(0) : 0, output ? output.getInteger(1) : 255);
    },
    curves: function (d) {
      var e = adjustment(d, "curves");
      if (!has(e, "curve")) refuse("curves", "the adjustment needs its curve of points");
      var list = e.getList(s("curve")), points = [];
      for (var i = 0; i < list.count; i++) {
        var p = list.getObjectValue(i);
        points.push([numberAt(p, "horizontal", 0), numberAt(p, "vertical", 0)]);
      }
      layer().adjustCurves(points);
    },
    brightnessEvent: function (d) { layer().adjustBrightnessContrast(numberAt(d, "brightness", 0), numberAt(d, "contrast", 0)); },
    invert: filter("invert"),
    desaturate: filter("desaturate"),
    thresholdClassEvent: function (d) { layer().threshold(numberAt(d, "level", 128)); },
    posterization: function (d) { layer().posterize(numberAt(d, "levels", 4)); },
    equalize: filter("equalize"),
    gaussianBlur: filter("applyGaussianBlur", radius),
    unsharpMask: filter("applyUnsharpMask", function (d) {
      return [numberAt(d, "amount", 50), numberAt(d, "radius", 1), numberAt(d, "threshold", 0)];
    }),
    addNoise: filter("applyAddNoise", function (d) {
      var gaussian = has(d, "distribution") && d.getEnumerationValue(s("distribution")) === s("gaussianDistribution");
      return [numberAt(d, "noise", 10), gaussian ? NoiseDistribution.GAUSSIAN : NoiseDistribution.UNIFORM,
        opt(d, "monochromatic", d.getBoolean, false)];
    }),
    motionBlur: filter("applyMotionBlur", function (d) { return [numberAt(d, "angle", 0), numberAt(d, "distance", 10)]; }),
    highPass: filter("applyHighPass", radius),
    median: filter("applyMedianNoise", radius),
    maximum: filter("applyMaximum", radius),
    minimum: filter("applyMinimum", radius),
    blur: filter("applyBlur"),
    blurMore: filter("applyBlurMore"),
    sharpen: filter("applySharpen"),
    sharpenMore: filter("applySharpenMore"),
    sharpenEdges: filter("applySharpenEdges"),
    despeckle: filter("applyDespeckle"),
    flattenImage: function () { doc().flatten(); },
    mergeLayersNew: function () { layer().merge(); },
    mergeVisible: function () { doc().mergeVisibleLayers(); },
    make: function (d) {
      var ref = target(d);
      if (!ref) refuse("make", "the descriptor needs the class to make");
      var made;
      if (isLayerClass(ref)) made = doc().artLayers.add();
      else if (ref.getDesiredClass() === s("layerSection")) made = doc().layerSets.add();
      else refuse("make", "Korvi makes layers and layer sets");
      var using = opt(d, "using", d.getObjectValue, null);
      if (using && has(using, "name")) made.name = using.getString(s("name"));
    },
    duplicate: function (d) {
      var ref = target(d);
      if (ref && !isLayerClass(ref)) refuse("duplicate", "Korvi duplicates layers");
      var copy = layer().duplicate();
      if (has(d, "name")) copy.name = d.getString(s("name"));
    },
    "delete": function (d) {
      var ref = target(d);
      if (ref && !isLayerClass(ref)) refuse("delete", "Korvi deletes layers");
      layer().remove();
    },
    select: function (d) {
      var ref = target(d);
      if (!isLayerClass(ref)) refuse("select", "Korvi selects layers");
      if (ref.getForm() === ReferenceFormType.NAME) {
        var found = findLayer(doc().layers, ref.getName());
        if (!found) throw new Error("No layer is named \u201c" + ref.getName() + "\u201d.");
        doc().activeLayer = found;
      } else if (ref.getForm() !== ReferenceFormType.ENUMERATED) {
        refuse("select", "a layer is chosen by its name");
      }
    },
    // Only the selection is set: all, none, or a rectangle.
    set: function (d) {
      var ref = target(d);
      if (!ref || ref.getForm() !== ReferenceFormType.PROPERTY || ref.getProperty() !== s("selection") || !has(d, "to")) {
        refuse("set", "Korvi sets the selection only");
      }
      var t = d.getType(s("to")), sel = doc().selection;
      if (t === DescValueType.ENUMERATEDTYPE && d.getEnumerationValue(s("to")) === s("allEnum")) sel.selectAll();
      else if (t === DescValueType.ENUMERATEDTYPE && d.getEnumerationValue(s("to")) === s("none")) sel.deselect();
      else if (t === DescValueType.OBJECTTYPE && d.getObjectType(s("to")) === s("rectangle")) {
        var r = d.getObjectValue(s("to"));
        var top = numberAt(r, "top", 0), left = numberAt(r, "left", 0), bottom = numberAt(r, "bottom", 0), right = numberAt(r, "right", 0);
        sel.select([[left, top], [right, top], [right, bottom], [left, bottom]]);
      } else refuse("set", "the selection is set to all, none or a rectangle");
    },
    inverse: function () { doc().selection.invert(); }
  };

  function executeAction(eventId, descriptor, dialogs) {
    var event = nameOf(typeId(eventId, "executeAction"));
    if (descriptor !== undefined && descriptor !== null && !(descriptor instanceof ActionDescriptor)) {
      throw new TypeError("executeAction needs an ActionDescriptor, not " + String(descriptor));
    }
    if (!Object.prototype.hasOwnProperty.call(EVENTS, event)) refuse(event, "no Korvi command carries out this event");
    EVENTS[event](descriptor || new ActionDescriptor());
    return new ActionDescriptor();
  }

  global.ActionDescriptor = ActionDescriptor;
  global.ActionList = ActionList;
  global.ActionReference = ActionReference;
  global.DescValueType = DescValueType;
  global.ReferenceFormType = ReferenceFormType;
  global.DialogModes = DialogModes;
  global.charIDToTypeID = charIDToTypeID;
  global.stringIDToTypeID = stringIDToTypeID;
  global.typeIDToCharID = typeIDToCharID;
  global.typeIDToStringID = typeIDToStringID;
  global.executeAction = executeAction;
  var app = global.app, displayDialogs = DialogModes.ALL;
  Object.defineProperty(app, "displayDialogs", {
    get: function () { return displayDialogs; },
    set: function (v) {
      var m = __wexo_member_of(DialogModes, __wexo_plain(v));
      if (!m || !m.__owner) throw new TypeError("displayDialogs needs a DialogModes value, not " + String(v));
      displayDialogs = m;
    },
    configurable: true
  });
  // Each class names itself; the name is only read.
  ActionDescriptor.prototype.typename = "ActionDescriptor";
  ActionList.prototype.typename = "ActionList";
  __wexo_members("ActionDescriptor", ActionDescriptor.prototype, Object.keys(new ActionDescriptor()));
  __wexo_members("ActionList", ActionList.prototype, Object.keys(new ActionList()));
  __wexo_members("ActionReference", ActionReference.prototype, ["_parts"]);
})(this);
