// Replays one agent request through a provider's own client library at a
// capturing fake, and prints what the library sent: {path, body}.
// node sdk_replay.cjs <peers folder> <request.json>
// request.json: {"provider": "claude" | "openai" | "responses" | "gemini", "body": …}
const path = require("path");
const http = require("http");
const fs = require("fs");
const peers = process.argv[2];
const request = JSON.parse(fs.readFileSync(process.argv[3], "utf8"));
const need = (name) => require(path.join(peers, "node_modules", name));

const replies = {
  claude: { id: "m", type: "message", role: "assistant", model: "x", content: [], stop_reason: "end_turn",
            usage: { input_tokens: 1, output_tokens: 1 } },
  openai: { id: "c", object: "chat.completion", created: 1, model: "x", choices: [] },
  responses: { id: "r", object: "response", created_at: 1, model: "x", output: [], status: "completed" },
  gemini: { candidates: [] },
};

let captured = null;
const server = http.createServer((req, res) => {
  let body = "";
  req.on("data", (c) => (body += c));
  req.on("end", () => {
    captured = { path: req.url.split("?")[0], body: JSON.parse(body) };
    // The Gemini library always adds its empty generation settings.
    const g = captured.body.generationConfig;
    if (g && typeof g === "object" && Object.keys(g).length === 0) delete captured.body.generationConfig;
    res.writeHead(200, { "Content-Type": "application/json" });
    res.end(JSON.stringify(replies[request.provider]));
  });
});

// The Gemini library takes its own (camelCase) names.
const camel = (v) => Array.isArray(v) ? v.map(camel) : v && typeof v === "object"
  ? Object.fromEntries(Object.entries(v).map(([k, x]) => [k.replace(/_([a-z])/g, (m, c) => c.toUpperCase()), camel(x)]))
  : v;

server.listen(0, "127.0.0.1", async () => {
  const base = "http://127.0.0.1:" + server.address().port;
  const b = request.body;
  try {
    if (request.provider === "claude") {
      const Anthropic = need("@anthropic-ai/sdk").default;
      // An explicit timeout stands for the library's own long-request guard.
      await new Anthropic({ apiKey: "k", baseURL: base, maxRetries: 0 }).messages.create(b, { timeout: 600000 });
    } else if (request.provider === "openai" || request.provider === "responses") {
      const OpenAI = need("openai").default;
      const client = new OpenAI({ apiKey: "k", baseURL: base + "/v1", maxRetries: 0 });
      if (request.provider === "openai") await client.chat.completions.create(b);
      else await client.responses.create(b);
    } else {
      const { GoogleGenAI } = need("@google/genai");
      const ai = new GoogleGenAI({ apiKey: "k", httpOptions: { baseUrl: base } });
      const c = camel(b);
      await ai.models.generateContent({ model: request.model, contents: c.contents,
        config: { tools: c.tools, systemInstruction: c.systemInstruction } });
    }
  } catch (e) {
    if (!captured) { console.log(JSON.stringify({ error: String(e) })); process.exit(1); }
  }
  console.log(JSON.stringify(captured));
  server.close();
});
