# A running Korvi in a private home, and `Korvi --mcp-stdio` beside it, as an
# MCP client starts them: what the scripts of this folder share.
import json, os, subprocess, time


def private_env(home):
    """The environment of a Korvi whose every folder is under `home`, with external control allowed."""
    env = {"HOME": str(home), "XDG_DATA_HOME": str(home / "data"), "XDG_CONFIG_HOME": str(home / "config"),
           "XDG_CACHE_HOME": str(home / "cache"), "XDG_RUNTIME_DIR": str(home / "run"), "TMPDIR": str(home / "tmp"),
           "QT_QPA_PLATFORM": "offscreen", "PATH": "/usr/bin:/bin"}
    for key in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
        if key in os.environ:
            env[key] = os.environ[key]
    for d in (home / "data", home / "config" / "Korvi", home / "tmp", home / "run", home / "cache"):
        d.mkdir(parents=True, exist_ok=True)
        os.chmod(d, 0o700)
    (home / "config" / "Korvi" / "defaults.json").write_text(json.dumps({"WexoMCPExternalControl": True}))
    return env


def start_app(korvi, env, home, files=()):
    return subprocess.Popen([korvi] + list(files), env=env, stdin=subprocess.DEVNULL,
                            stdout=open(home / "app.log", "w"), stderr=subprocess.STDOUT)


class Stdio:
    """`Korvi --mcp-stdio`, started once the app's bridge is up; `call` sends one tool call and reads its reply."""

    def __init__(self, korvi, env, home):
        alive = home / "data" / "Korvi" / "WexoMCPBridge" / "host.alive"
        start = time.time()
        while not alive.exists() and time.time() - start < 120:
            time.sleep(0.1)
        self.process = subprocess.Popen([korvi, "--mcp-stdio"], env=env, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=open(home / "stdio.log", "w"), text=True)
        self.count = 0

    def call(self, tool, args=None):
        self.count += 1
        self.process.stdin.write(json.dumps({"jsonrpc": "2.0", "id": self.count, "method": "tools/call",
                                             "params": {"name": tool, "arguments": args or {}}}) + "\n")
        self.process.stdin.flush()
        reply = json.loads(self.process.stdout.readline())
        text = reply["result"]["content"][0]["text"]
        try:
            return json.loads(text)
        except ValueError:
            return {"text": text}

    def front_named(self, name, seconds):
        """The front document's info once it is `name`, or the last info after `seconds`."""
        start = time.time()
        while time.time() - start < seconds:
            info = self.call("bq_get_document_info", {"include_history": False})
            if info.get("name") == name:
                return info
            time.sleep(0.2)
        return info

    def close(self):
        self.process.stdin.close()
        self.process.wait(20)
