// Times tool calls through the MCP SDK's own client against one stdio server
// (ours or a peer), for mcp_bench.cpp. Starts the server, runs the setup
// calls, then `count` timed calls of one tool, and prints one JSON line: the
// time from spawning the server to its first answered call, the timed calls'
// latencies, the CPU time the server and this client spent on them, and the
// server process's peak resident memory (its VmHWM, read before the client
// closes it). A failed or isError answer ends the run with
// {"failure": ...}.
// Usage: node mcp_driver.cjs <peers folder> <spec JSON> <command> [args...]
//   spec: {"setup": [{"name", "arguments"}], "tool", "arguments", "count"}
const fs = require("fs");
const path = require("path");
const { createRequire } = require("module");
const peers = createRequire(path.join(process.argv[2], "package.json"));
const { Client } = peers("@modelcontextprotocol/sdk/client/index.js");
const { StdioClientTransport } = peers("@modelcontextprotocol/sdk/client/stdio.js");
const spec = JSON.parse(process.argv[3]);
const command = process.argv[4];
const args = process.argv.slice(5);

function peakKb(pid) {
  try {
    const status = fs.readFileSync(`/proc/${pid}/status`, "utf8");
    const match = /VmHWM:\s*(\d+)/.exec(status);
    return match ? Number(match[1]) : 0;
  } catch (e) {
    return 0;
  }
}

// The process's CPU time (user and system) in microseconds, from
// /proc/<pid>/stat, whose clock ticks are 1/100 s on Linux.
function cpuUs(pid) {
  try {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, "utf8");
    const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    return (Number(fields[11]) + Number(fields[12])) * 10000;
  } catch (e) {
    return 0;
  }
}

async function answered(client, call) {
  const result = await client.callTool(call);
  if (result.isError) {
    const text = result.content && result.content[0] ? result.content[0].text : "";
    throw new Error(`${call.name} answered an error: ${text}`);
  }
  return result;
}

function percentile(sorted, p) {
  if (sorted.length === 0) return 0;
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}

(async () => {
  const started = process.hrtime.bigint();
  const client = new Client({ name: "korvi-bench", version: "1.0.0" });
  const transport = new StdioClientTransport({ command, args, env: process.env, stderr: "ignore" });
  await client.connect(transport);
  const calls = (spec.setup || []).concat([{ name: spec.tool, arguments: spec.arguments || {} }]);
  await answered(client, calls[0]);
  const coldMs = Number(process.hrtime.bigint() - started) / 1e6;
  for (const call of calls.slice(1)) await answered(client, call);
  const latencies = [];
  const call = { name: spec.tool, arguments: spec.arguments || {} };
  const serverCpuBefore = cpuUs(transport.pid);
  const clientCpuBefore = process.cpuUsage();
  for (let i = 0; i < (spec.count || 0); ++i) {
    const before = process.hrtime.bigint();
    await answered(client, call);
    latencies.push(Number(process.hrtime.bigint() - before) / 1e6);
  }
  const clientCpu = process.cpuUsage(clientCpuBefore);
  const serverCpuUs = cpuUs(transport.pid) - serverCpuBefore;
  const serverPeakKb = peakKb(transport.pid);
  await client.close();
  const total = latencies.reduce((a, b) => a + b, 0);
  latencies.sort((a, b) => a - b);
  process.stdout.write(
    JSON.stringify({
      cold_ms: coldMs,
      calls: latencies.length,
      total_ms: total,
      p50_ms: percentile(latencies, 50),
      p90_ms: percentile(latencies, 90),
      p95_ms: percentile(latencies, 95),
      p99_ms: percentile(latencies, 99),
      server_peak_kb: serverPeakKb,
      server_cpu_us: serverCpuUs,
      client_cpu_us: clientCpu.user + clientCpu.system,
    }) + "\n"
  );
})().catch((e) => {
  process.stdout.write(JSON.stringify({ failure: String(e && e.stack ? e.stack : e) }) + "\n");
  process.exit(1);
});
