// Drives bq_depth_map through `Korvi --mcp-stdio` with the MCP SDK's own
// client: opens the picture, runs the tool with the given arguments and
// prints one JSON line with the tool's listing and replies.
// Usage: node sdk_depth_map.cjs <peers folder> <Korvi executable> <picture>
const path = require("path");
const { createRequire } = require("module");
const peers = createRequire(path.join(process.argv[2], "package.json"));
const { Client } = peers("@modelcontextprotocol/sdk/client/index.js");
const { StdioClientTransport } = peers("@modelcontextprotocol/sdk/client/stdio.js");

function text(result) {
  return result.content && result.content[0] ? result.content[0].text : "";
}

(async () => {
  const client = new Client({ name: "depth", version: "1.0.0" });
  const transport = new StdioClientTransport({
    command: process.argv[3], args: ["--mcp-stdio"], env: process.env, stderr: "ignore" });
  await client.connect(transport);
  const out = {};
  const listed = await client.listTools();
  out.listed = listed.tools.some((t) => t.name === "bq_depth_map");
  out.opened = JSON.parse(text(await client.callTool({ name: "bq_open", arguments: { path: process.argv[4] } })));
  out.depth = JSON.parse(text(await client.callTool({ name: "bq_depth_map", arguments: {} })));
  out.server = JSON.parse(text(await client.callTool({ name: "bq_depth_map", arguments: { source: "server" } })));
  out.info = JSON.parse(text(await client.callTool({ name: "bq_get_document_info", arguments: {} })));
  await client.close();
  process.stdout.write(JSON.stringify(out) + "\n");
})().catch((e) => {
  process.stdout.write(JSON.stringify({ failure: String(e && e.stack ? e.stack : e) }) + "\n");
  process.exit(1);
});
