// Korvi scripting shim: console output, the dialog functions, the member
// guard, the enumerations and the names of files every object model builds
// on. Runs first in every script context.
var __wexo_out = [];
function __wexo_print(text) {
  var line = String(text);
  __wexo_out.push(line);
  if (typeof ace_wk_logger !== "undefined") ace_wk_logger.log(line);
}
var console = {
  log: function () { __wexo_print(Array.prototype.join.call(arguments, " ")); },
  warn: function () { __wexo_print(Array.prototype.join.call(arguments, " ")); },
  error: function () { __wexo_print(Array.prototype.join.call(arguments, " ")); }
};
var $ = {
  writeln: function () { __wexo_print(Array.prototype.join.call(arguments, "")); },
  write: function () { __wexo_print(Array.prototype.join.call(arguments, "")); },
  global: this
};
// The object models' refusals and number checks, alike in every model.
// A member a model offers by name but Korvi cannot carry out:
function __wexo_refuse(owner, member, why) {
  throw new TypeError(owner + "." + member + " is not available in Korvi" + (why ? ": " + why : ""));
}
function __wexo_finite(value, what) {
  var n = Number(value);
  if (!isFinite(n)) throw new TypeError(what + " must be a number, not " + String(value));
  return n;
}
function alert(message) {
  if (typeof __Wexo_host !== "undefined") __Wexo_host.alert(message === undefined ? "" : String(message));
}
function confirm(message) {
  return typeof __Wexo_host !== "undefined" ? __Wexo_host.confirm(message === undefined ? "" : String(message)) : false;
}
function prompt(message, answer) {
  if (typeof __Wexo_host === "undefined") return null;
  return __Wexo_host.prompt(message === undefined ? "" : String(message), answer === undefined ? "" : String(answer));
}
// The open documents as a script lists them: `here` (the document the run
// works in) first, then one stand-in per other document, named as the
// window names it; a stand-in refuses everything else, since a run works
// only in its own document. `names` is what the window answered.
function __wexo_document_list(here, names) {
  var list = here ? [here] : [];
  (names || []).forEach(function (name) {
    list.push(new Proxy({}, { get: function (t, key) {
      if (key === "typename") return "Document";
      if (key === "name") return String(name);
      if (typeof key !== "string" || key === "toJSON") return undefined;
      __wexo_refuse("Document", key, "a script works in the document it was run on");
    }, set: function (t, key) {
      __wexo_refuse("Document", String(key), "a script works in the document it was run on");
    } }));
  });
  list.getByName = function (name) {
    for (var i = 0; i < list.length; i++) if (list[i].name === String(name)) return list[i];
    throw new Error("No open document is named \u201c" + name + "\u201d.");
  };
  return list;
}

// ---- enumerations ----
// A value of an enumeration prints as the model names it
// ("BitsPerChannelType.EIGHT"), joined to text as well; as a number
// (Number(…), arithmetic) it is its plain value. Each member exists once,
// so `==` and `===` compare it with the enumeration's own members.
var __wexo_enum_value = Object.create(Object.prototype, {
  toString: { value: function () { return this.__owner + "." + this.__name; } },
  toJSON: { value: function () { return this.__owner + "." + this.__name; } },
  valueOf: { value: function () { return this.__value; } }
});
Object.defineProperty(__wexo_enum_value, Symbol.toPrimitive, { value: function (hint) {
  return hint === "number" ? this.__value : this.__owner + "." + this.__name;
} });
// The enumeration `owner` of the members of `values` ({NAME: plain value}).
function __wexo_enum(owner, values) {
  var members = {};
  Object.keys(values).forEach(function (name) {
    Object.defineProperty(members, name, { enumerable: true, configurable: true, value: Object.freeze(Object.create(__wexo_enum_value, {
      __owner: { value: owner }, __name: { value: name }, __value: { value: values[name] }
    })) });
  });
  Object.defineProperty(members, "__enumeration", { value: owner });
  return __wexo_members(owner, members);
}
// The plain value of a member of any enumeration; anything else as it is.
function __wexo_plain(value) {
  return value !== null && typeof value === "object" && Object.getPrototypeOf(value) === __wexo_enum_value ?
    value.__value : value;
}
// The member of `enumeration` named `name`, or standing for the plain value
// `value` (the first that does); the plain value itself when none does.
function __wexo_member_of(enumeration, value) {
  if (Object.prototype.hasOwnProperty.call(enumeration, value)) return enumeration[value];
  var names = Object.keys(enumeration);
  for (var i = 0; i < names.length; i++) if (enumeration[names[i]].__value === value) return enumeration[names[i]];
  return value;
}

// ---- members ----
// Every class and object of the models declares its members in one place,
// here: `target` is its prototype (or the object itself), holding its
// accessors and methods; `fields` name the data its instances carry. A
// write to any other member throws a TypeError naming the class and the
// member, and so does a write to a member offered only to be read or called;
// reads are left alone. One guard at the end of a prototype chain serves
// every class along it. A prototype is guarded before anything inherits
// from it: the engine answers a proxy put into the chain of an object that
// already serves as a prototype by walking its whole heap.
var __wexo_guards = new WeakSet();
function __wexo_class_name(object, name) {
  var typename;
  try { typename = object && object.typename; } catch (e) { typename = undefined; }
  return typeof typename === "string" && typename ? typename : name;
}
function __wexo_describe() {
  var name;
  try { name = this.name; } catch (e) { name = undefined; }
  return "[" + __wexo_class_name(this, "Object") + (typeof name === "string" && name ? " " + name : "") + "]";
}
// Property descriptors as the models define them, each one the member
// declaration below may replace.
function __wexo_props(descriptors) {
  Object.keys(descriptors).forEach(function (key) { descriptors[key].configurable = true; });
  return descriptors;
}
function __wexo_members(name, target, fields) {
  var allowed = Object.create(null);
  (fields || []).forEach(function (f) { allowed[f] = true; });
  Object.getOwnPropertyNames(target).forEach(function (key) {
    var d = Object.getOwnPropertyDescriptor(target, key);
    if (!d.configurable || key === "constructor" || key.indexOf("__") === 0) return;
    var what = d.get ? (d.set ? null : "read-only") : typeof d.value === "function" ? "a method" :
      d.writable && allowed[key] ? null : "read-only";
    if (!what) return;
    var get = d.get || (function (value) { return function () { return value; }; })(d.value);
    Object.defineProperty(target, key, { get: get, enumerable: d.enumerable, configurable: true, set: function () {
      throw new TypeError(__wexo_class_name(this, name) + "." + key + " is " + what + (what === "a method" ? ", not a value one sets" : ""));
    } });
  });
  for (var up = Object.getPrototypeOf(target); up; up = Object.getPrototypeOf(up)) {
    if (__wexo_guards.has(up)) {
      // A subclass: its own fields join the guard's.
      Object.keys(allowed).forEach(function (f) { up.__wexo_fields[f] = true; });
      return target;
    }
  }
  var end = Object.getPrototypeOf(target) || null;
  var guard = new Proxy(end || Object.create(null), {
    set: function (inner, key, value, receiver) {
      if (typeof key === "string" && (allowed[key] || key.indexOf("__") === 0)) {
        Object.defineProperty(receiver, key, { value: value, writable: true, enumerable: true, configurable: true });
        return true;
      }
      throw new TypeError(__wexo_class_name(receiver, name) + "." + String(key) + " is not a member Korvi offers");
    },
    get: function (inner, key, receiver) {
      if (key === "__wexo_fields") return allowed;
      // Printed, an object names its class and itself, as "[ArtLayer Sky]".
      if (key === "toString" && inner.toString === Object.prototype.toString) return __wexo_describe;
      return Reflect.get(inner, key, receiver);
    }
  });
  __wexo_guards.add(guard);
  Object.setPrototypeOf(target, guard);
  return target;
}
// A list the model hands out (an array with its own members added): the
// same guard, once it is built.
function __wexo_list(name, list) {
  var members = Object.create(Array.prototype);
  Object.keys(list).forEach(function (key) {
    if (!/^[0-9]+$/.test(key) && typeof list[key] === "function") {
      Object.defineProperty(members, key, { value: list[key], configurable: true });
      delete list[key];
    }
  });
  Object.setPrototypeOf(list, __wexo_members(name, members));
  return list;
}

// ---- files ----
(function (global) {
  // Names of files and folders, handed to the commands that read and write
  // them under their own path rules; scripts read and write no files here.
  var NO_FILES = "scripts reach files only through the document's own commands (open, saveAs, exportDocument)";
  // A name is only read: a file is renamed by making a new one.
  function File(path) {
    if (!(this instanceof File)) return new File(path);
    Object.defineProperty(this, "__text", { value: String(path === undefined ? "" : path) });
  }
  function Folder(path) { if (!(this instanceof Folder)) return new Folder(path); File.call(this, path); }
  File.prototype.typename = "File";
  File.prototype.toString = function () { return this.fsName; };
  Object.defineProperties(File.prototype, __wexo_props({
    fsName: { get: function () { return this.__text; } },
    fullName: { get: function () { return this.__text; } },
    absoluteURI: { get: function () { return this.__text; } },
    name: { get: function () { return this.__text.replace(/^.*\//, ""); } },
    path: { get: function () { var t = this.__text; return t.indexOf("/") >= 0 ? t.replace(/\/[^\/]*$/, "") || "/" : ""; } }
  }));
  Object.defineProperty(File.prototype, "parent", { get: function () { return new Folder(this.path); }, configurable: true });
  ["open", "read", "readln", "write", "writeln", "close", "remove", "rename", "copy", "execute", "getFiles", "create"].forEach(function (m) {
    File.prototype[m] = function () { __wexo_refuse(this.typename, m, NO_FILES); };
  });
  Object.defineProperty(File.prototype, "exists", { get: function () { __wexo_refuse(this.typename, "exists", NO_FILES); }, configurable: true });
  ["temp", "desktop", "myDocuments", "userData", "current"].forEach(function (m) {
    Object.defineProperty(Folder, m, { get: function () { __wexo_refuse("Folder", m, NO_FILES); } });
  });
  Folder.selectDialog = function () { __wexo_refuse("Folder", "selectDialog", NO_FILES); };
  File.openDialog = File.saveDialog = function () { __wexo_refuse("File", "openDialog", NO_FILES); };
  __wexo_members("File", File.prototype);
  // Inherited only once guarded, and so guarded by the guard of File.
  Folder.prototype = Object.create(File.prototype, {
    typename: { value: "Folder", writable: true, enumerable: true, configurable: true }
  });
  __wexo_members("Folder", Folder.prototype);
  global.File = File;
  global.Folder = Folder;
})(this);
