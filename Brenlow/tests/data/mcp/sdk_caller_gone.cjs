// Starts a call of an endless script through the MCP SDK's own client and,
// once told on its standard input, kills itself in the middle of that call:
// the server it started is left with pipes nobody holds.
// Usage: node sdk_caller_gone.cjs <peers folder> <Korvi executable>
const path = require("path");
const { createRequire } = require("module");
const peers = createRequire(path.join(process.argv[2], "package.json"));
const { Client } = peers("@modelcontextprotocol/sdk/client/index.js");
const { StdioClientTransport } = peers("@modelcontextprotocol/sdk/client/stdio.js");

(async () => {
  const client = new Client({ name: "doomed", version: "1.0.0" });
  await client.connect(
    new StdioClientTransport({ command: process.argv[3], args: ["--mcp-stdio"], env: process.env, stderr: "ignore" }));
  process.stdin.once("data", () => process.kill(process.pid, "SIGKILL"));
  await client.callTool({ name: "run_script", arguments: { code: "while (true) {}" } }, undefined, { timeout: 600000 });
  process.stdout.write("the endless call came back\n");
  process.exit(1);
})().catch((e) => {
  process.stdout.write(String(e) + "\n");
  process.exit(1);
});
