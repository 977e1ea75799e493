// Drives `Korvi --mcp-stdio` with the MCP SDK's own client: connect, ping,
// list (every input schema compiled by Ajv), calls, and two clients at
// once. Prints one JSON line of findings; the test judges them.
// Usage: node sdk_client.cjs <peers folder> <Korvi executable>
const path = require("path");
const { createRequire } = require("module");
const peers = createRequire(path.join(process.argv[2], "package.json"));
const { Client } = peers("@modelcontextprotocol/sdk/client/index.js");
const { StdioClientTransport } = peers("@modelcontextprotocol/sdk/client/stdio.js");
const Ajv = peers("ajv");
const korvi = process.argv[3];

async function connect(name) {
  const client = new Client({ name, version: "1.0.0" });
  const transport = new StdioClientTransport({ command: korvi, args: ["--mcp-stdio"], env: process.env, stderr: "ignore" });
  await client.connect(transport);
  return client;
}

function text(result) {
  return result.content && result.content[0] ? result.content[0].text : "";
}

(async () => {
  const out = {};
  const first = await connect("first");
  out.server = first.getServerVersion();
  out.ping = await first.ping();
  const listed = await first.listTools();
  out.tools = listed.tools.map((t) => t.name);
  const ajv = new Ajv({ strict: true });
  out.schemaErrors = [];
  for (const tool of listed.tools) {
    try {
      ajv.compile(tool.inputSchema);
    } catch (e) {
      out.schemaErrors.push(tool.name + ": " + e.message);
    }
  }
  const made = await first.callTool({ name: "bq_new_document", arguments: { width: 24, height: 16, name: "SDK" } });
  out.made = JSON.parse(text(made));
  const script = await first.callTool({ name: "run_script", arguments: { code: "'sdk ' + (20 + 22)" } });
  out.script = { text: text(script), isError: script.isError };
  const second = await connect("second");
  const both = await Promise.all([
    first.callTool({ name: "bq_get_document_info", arguments: { include_history: false } }),
    second.callTool({ name: "bq_history", arguments: {} }),
  ]);
  out.both = both.map((r) => JSON.parse(text(r)).ok);
  const unknown = await first.callTool({ name: "no_such_tool", arguments: {} });
  out.unknown = { text: text(unknown), isError: unknown.isError };
  await first.close();
  await second.close();
  process.stdout.write(JSON.stringify(out) + "\n");
})().catch((e) => {
  process.stdout.write(JSON.stringify({ failure: String(e && e.stack ? e.stack : e) }) + "\n");
  process.exit(1);
});
