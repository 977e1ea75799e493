// Drives the raster tools of `Korvi --mcp-stdio` through the MCP SDK's own
// client: a new document, then each tool once in an order where each call
// has what it needs, then Undo and Redo. Prints one JSON line: per call its
// tool, "ok", "step" and "error"; the test judges them.
// Usage: node sdk_raster_tools.cjs <peers folder> <Korvi executable>
const path = require("path");
const { createRequire } = require("module");
const peers = createRequire(path.join(process.argv[2], "package.json"));
const { Client } = peers("@modelcontextprotocol/sdk/client/index.js");
const { StdioClientTransport } = peers("@modelcontextprotocol/sdk/client/stdio.js");

const calls = [
  ["bq_new_document", { width: 40, height: 30, name: "Raster SDK" }],
  ["bq_layers", { action: "new", name: "Ink" }],
  ["bq_fill", { use: "black" }],
  ["bq_adjust", { op: "invert" }],
  ["bq_filter", { id: "gaussian_blur", args: { radius: 2 } }],
  ["bq_transform", { action: "move", dx: 3 }],
  ["bq_channels", { action: "new_alpha", name: "Keep" }],
  ["bq_channels", { action: "select", row: 0 }],
  ["bq_color", { action: "set_foreground", color: "#FF0000" }],
  ["bq_swatches", {}],
  ["bq_tool", { action: "set", tool: "bqbrush" }],
  ["bq_proof", {}],
  ["bq_clear", {}],
  ["bq_stroke", {}],
  ["bq_gradient", { angle: 90 }],
  ["bq_bucket", { x: 1, y: 1 }],
  ["bq_define_pattern", { action: "get" }],
  ["bq_define_brush", {}],
  ["bq_smart_object", {}],
  ["bq_clipboard", { action: "copy" }],
  ["bq_paths", { action: "create", d: "M 2 2 L 10 2 L 10 10 Z", name: "Wedge" }],
  ["bq_canvas_size", { width: 50, height: 40 }],
  ["bq_image_size", { width: 60, height: 48 }],
  ["bq_rotate_flip", { action: "rotate_90_cw" }],
  ["bq_crop", { x: 0, y: 0, width: 20, height: 20 }],
  ["bq_mode", { target: "indexed" }],
  ["bq_mode", { target: "cmyk" }],
  ["bq_trap", { width: 1 }],
  ["bq_undo", { times: 3 }],
  ["bq_redo", { times: 3 }],
  ["bq_get_document_info", { include_history: true }],
  ["bq_layers", { action: "flatten" }],
  ["bq_apply_image", { blending: "multiply" }],
  ["bq_split_channels", {}],
  ["bq_calculate", { op: "multiply" }],
  ["bq_pixel", { x: 1, y: 1 }],
  ["bq_filter_list", {}],
  ["bq_histogram", {}],
  ["bq_guides", { kind: "h", coord: 5 }],
  ["bq_brush_stroke", { points: [[0, 0], [4, 4]] }],
  ["bq_select", { action: "rect", x: 1, y: 2, width: 5, height: 4, combine: "add" }],
  ["bq_layer_mask", { action: "add", init: "reveal_selection" }],
  ["bq_adjustment_layer", { action: "new", kind: "levels", params: { bands: [[10, 128, 240, 0, 255, 100]] } }],
  ["bq_layer_effects", { action: "copy" }],
  ["bq_export", { path: path.join(process.env.TMPDIR || "/tmp", "sdk export.png") }],
  ["bq_screenshot", { path: path.join(process.env.TMPDIR || "/tmp", "sdk shot.png") }],
  ["bq_place", { path: path.join(process.env.TMPDIR || "/tmp", "sdk export.png"), name: "Again" }],
  ["bq_text", { text: "Hi" }],
  ["bq_text", { text: "Hello", x: 2, y: 12, size: 9, color: " 00ff80 ", bold: true }],
  ["bq_text", { action: "Edit", text: "Bye" }],
];

(async () => {
  const client = new Client({ name: "raster", version: "1.0.0" });
  const transport = new StdioClientTransport({
    command: process.argv[3], args: ["--mcp-stdio"], env: process.env, stderr: "ignore",
  });
  await client.connect(transport);
  const listed = await client.listTools();
  const out = { tools: listed.tools.map((t) => t.name), calls: [] };
  for (const [name, args] of calls) {
    const result = await client.callTool({ name, arguments: args });
    const text = result.content && result.content[0] ? result.content[0].text : "";
    let answer = {};
    try {
      answer = JSON.parse(text);
    } catch (e) {
      answer = { ok: false, error: "not JSON: " + text };
    }
    out.calls.push({
      tool: name, ok: answer.ok === true, step: answer.step || null, error: answer.error || null,
      history: answer.history ? answer.history.length : null, count: answer.count, mode: answer.mode || null,
      source_closed: answer.source_closed, label: answer.undo_label || null, kind: answer.kind || null,
      name: answer.name || null,
    });
  }
  await client.close();
  process.stdout.write(JSON.stringify(out) + "\n");
})().catch((e) => {
  process.stdout.write(JSON.stringify({ failure: String(e && e.stack ? e.stack : e) }) + "\n");
  process.exit(1);
});
