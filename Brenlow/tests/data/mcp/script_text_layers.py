# Runs raster object-model scripts that make, save, reopen and edit a text
# layer in `Korvi --mcp-stdio` against a running Korvi, and prints one JSON
# line of what came back; the test judges it.
# Usage: python3 script_text_layers.py <Korvi executable> <private home>
import json, os, pathlib, subprocess, sys, time

korvi, home = sys.argv[1], pathlib.Path(sys.argv[2])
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
app = subprocess.Popen([korvi], env=env, stdin=subprocess.DEVNULL, stdout=open(home / "app.log", "w"),
                       stderr=subprocess.STDOUT)
out = {}
try:
    alive = home / "data" / "Korvi" / "WexoMCPBridge" / "host.alive"
    start = time.time()
    while not alive.exists() and time.time() - start < 120:
        time.sleep(0.1)
    stdio = subprocess.Popen([korvi, "--mcp-stdio"], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=open(home / "stdio.log", "w"), text=True)
    count = [0]

    def call(tool, args=None):
        count[0] += 1
        stdio.stdin.write(json.dumps({"jsonrpc": "2.0", "id": count[0], "method": "tools/call",
                                      "params": {"name": tool, "arguments": args or {}}}) + "\n")
        stdio.stdin.flush()
        reply = json.loads(stdio.stdout.readline())
        text = reply["result"]["content"][0]["text"]
        try:
            return json.loads(text)
        except ValueError:
            return {"text": text}

    def front_named(name):
        start = time.time()
        while time.time() - start < 20:
            info = call("bq_get_document_info", {"include_history": False})
            if info.get("name") == name:
                return info
            time.sleep(0.2)
        return info

    folder = str(home / "tmp")
    call("bq_new_document", {"width": 400, "height": 200, "name": "Caption"})
    out["before"] = call("bq_get_document_info", {"include_history": True})
    # A watermark as its users write one.
    made = """
var d = app.activeDocument;
var l = d.artLayers.add(); l.kind = LayerKind.TEXT;
var t = l.textItem; t.contents = 'Korvi 2027'; t.font = 'DejaVu Sans'; t.size = 30;
var c = new SolidColor(); c.rgb.hexValue = '2040C0'; t.color = c;
t.justification = Justification.CENTER; t.position = [200, 120]; l.opacity = 60;
d.saveAs(new File('DIR/caption.psd'), new PhotoshopSaveOptions());
[l.kind, t.contents, t.size.value, t.font, t.position.join(','), t.color.rgb.hexValue, t.justification,
 d.layers.length, d.layers[0].name].join(' ')
""".replace("DIR", folder)
    out["made"] = call("bq_run_script", {"source": made})
    out["after"] = call("bq_get_document_info", {"include_history": True})
    out["open"] = call("bq_run_script", {"source": "app.open(new File('DIR/caption.psd')); 1".replace("DIR", folder)})
    out["opened"] = front_named("caption.psd")
    read = """
var d = app.activeDocument, l = d.layers[0], t = l.textItem;
var seen = [l.kind == LayerKind.TEXT, t.contents, t.size.value, t.font, t.justification, t.color.rgb.hexValue,
            Math.round(t.position[0].value), Math.round(t.position[1].value), l.opacity, d.layers[1].kind];
t.contents = 'Edited'; seen.push(d.layers[0].textItem.contents, d.layers[0].kind); seen.join(' ')
"""
    out["read"] = call("bq_run_script", {"source": read})
    stdio.stdin.close()
    stdio.wait(20)
finally:
    app.kill()
    app.wait()
    print(json.dumps(out))
