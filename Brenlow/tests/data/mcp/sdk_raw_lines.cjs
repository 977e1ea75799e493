// Sends raw protocol lines to `Korvi --mcp-stdio` and reads every reply (each
// message of a batch reply too) with the MCP SDK's own message schema. Prints
// one JSON line of findings; the test judges them.
// Usage: node sdk_raw_lines.cjs <peers folder> <Korvi executable>
const path = require("path");
const readline = require("readline");
const { spawn } = require("child_process");
const { createRequire } = require("module");
const peers = createRequire(path.join(process.argv[2], "package.json"));
const { JSONRPCMessageSchema } = peers("@modelcontextprotocol/sdk/types.js");

const lines = [
  { jsonrpc: "2.0", id: 1, method: "initialize",
    params: { protocolVersion: "2025-03-26", capabilities: {}, clientInfo: { name: "raw", version: "1.0.0" } } },
  { jsonrpc: "2.0", method: "notifications/initialized" },
  { jsonrpc: "2.0", id: 2, method: 7 },
  { jsonrpc: "2.0", id: "three" },
  [
    { jsonrpc: "2.0", id: 4, method: "ping" },
    { jsonrpc: "2.0", method: "notifications/cancelled", params: { requestId: 99 } },
    { jsonrpc: "2.0", id: "five", method: "tools/list" },
    { jsonrpc: "2.0", id: 6, method: "nope" },
  ],
  { jsonrpc: "2.0", id: 7, method: "ping" },
];

const child = spawn(process.argv[3], ["--mcp-stdio"], { env: process.env, stdio: ["pipe", "pipe", "ignore"] });
// A server that leaves a request unanswered ends the run with what came.
const giveUp = setTimeout(() => child.stdin.end(), 60000);
const out = { replies: [], schemaErrors: [] };
const reader = readline.createInterface({ input: child.stdout });
reader.on("line", (line) => {
  const reply = JSON.parse(line);
  out.replies.push(reply);
  for (const message of Array.isArray(reply) ? reply : [reply]) {
    const checked = JSONRPCMessageSchema.safeParse(message);
    if (!checked.success) out.schemaErrors.push(JSON.stringify(message).slice(0, 200) + ": " + checked.error.message);
  }
  if (out.replies.length === 5) child.stdin.end();
});
child.on("exit", (code) => {
  clearTimeout(giveUp);
  // Tool lists are long; their names are enough here.
  for (const reply of out.replies)
    for (const message of Array.isArray(reply) ? reply : [reply])
      if (message.result && message.result.tools) message.result.tools = message.result.tools.length;
  out.exit = code;
  process.stdout.write(JSON.stringify(out) + "\n");
});
for (const line of lines) child.stdin.write(JSON.stringify(line) + "\n");
