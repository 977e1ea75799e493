// Korvi scripting shim: console output and the dialog functions every
// object model builds on. Runs first in every script context.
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
    } }));
  });
  list.getByName = function (name) {
    for (var i = 0; i < list.length; i++) if (list[i].name === String(name)) return list[i];
    throw new Error("No open document is named \u201c" + name + "\u201d.");
  };
  return list;
}
