# Runs raster object-model scripts that make, save, reopen and edit a text
# layer in `Korvi --mcp-stdio` against a running Korvi, and prints one JSON
# line of what came back; the test judges it.
# Usage: python3 script_text_layers.py <Korvi executable> <private home>
import json, pathlib, sys

sys.dont_write_bytecode = True  # the source folder stays as it is
from korvi_mcp_session import Stdio, private_env, start_app  # noqa: E402

korvi, home = sys.argv[1], pathlib.Path(sys.argv[2])
env = private_env(home)
app = start_app(korvi, env, home)
out = {}
try:
    stdio = Stdio(korvi, env, home)
    call = stdio.call

    def front_named(name):
        return stdio.front_named(name, 20)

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
    stdio.close()
finally:
    app.kill()
    app.wait()
    print(json.dumps(out))
