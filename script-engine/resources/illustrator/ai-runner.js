// Runs one script text: reads the values of the parameters line into
// Wexo_PARAMS, evaluates the text and answers {ok, output, value, error}.
// The script's line of an error the script itself threw; an object
// model's refusal carries the model file's line, which is no help, and a
// script eval could not read carries the line of the eval here.
function scriptLine(e, text) {
  if (!e || typeof e !== "object") return "";
  if (e.line && !e.sourceURL) return " (line " + e.line + ")";
  var line = e instanceof SyntaxError && typeof __Wexo_syntax_line === "function" ? __Wexo_syntax_line(text) : 0;
  return line > 0 ? " (line " + line + ")" : "";
}
function AI_runJsx(src) {
  var ARGS = "//__Wexo_JSX_ARGS__:";
  var params = {};
  var text = String(src);
  var at = text.lastIndexOf("\n" + ARGS);
  if (at >= 0 || text.indexOf(ARGS) === 0) {
    var start = at >= 0 ? at + 1 + ARGS.length : ARGS.length;
    var end = text.indexOf("\n", start);
    try { params = JSON.parse(text.substring(start, end < 0 ? text.length : end)) || {}; } catch (e) { params = {}; }
  }
  // ExtendScript's preprocessor lines (#target illustrator, #targetengine)
  // are no JavaScript: blanked, so that line numbers stay true.
  text = text.replace(/^[ \t]*#[A-Za-z][^\n]*/gm, "");
  this.Wexo_PARAMS = params;
  __wexo_out = [];
  // What a script asks of its window beyond the document (save, close,
  // open) is handed to the runner once the script has run without error;
  // the runner sends it once the script's promise jobs have too.
  __wexo_after_run = [];
  var answer = { ok: true, output: "", value: null, error: null };
  try {
    var value = (0, eval)(text);
    for (var i = 0; i < __wexo_after_run.length; i++) __wexo_after_run[i]();
    if (value !== undefined && value !== null) {
      // An enumeration's member answers its name, as it prints.
      answer.value = typeof value === "object" && __wexo_plain(value) === value ? JSON.stringify(value) : String(value);
    }
  } catch (e) {
    answer.ok = false;
    answer.error = String(e && e.message !== undefined ? (e.name || "Error") + ": " + e.message : e) +
      scriptLine(e, text);
  }
  answer.output = __wexo_out.join("\n");
  return answer;
}
