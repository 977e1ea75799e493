# Runs raster object-model scripts in `Korvi --mcp-stdio` against a running
# Korvi, and prints one JSON line of what came back; the test judges it.
# Usage: python3 script_models.py <Korvi executable> <private home> [<svg>]
# With an SVG, Korvi opens it and a vector script renames its layers and
# exports it; without, a raster script builds and saves a document.
import json, pathlib, sys, time

sys.dont_write_bytecode = True  # the source folder stays as it is
from korvi_mcp_session import Stdio, private_env, start_app  # noqa: E402

korvi, home = sys.argv[1], pathlib.Path(sys.argv[2])
svg = sys.argv[3] if len(sys.argv) > 3 else None
env = private_env(home)
app = start_app(korvi, env, home, [svg] if svg else [])
out = {}
try:
    stdio = Stdio(korvi, env, home)
    call = stdio.call

    folder = str(home / "tmp")
    if svg:
        vector = """
var d = app.activeDocument, L = d.layers;
for (var i = 0; i < L.length; i++) L[i].name = 'Renamed ' + i;
var p = d.pathItems.add(); p.setEntirePath([[10, -10], [60, -10], [60, -40]]); p.closed = true;
var c = new RGBColor(); c.blue = 255; p.fillColor = c; p.filled = true; p.stroked = false;
var o = new ExportOptionsPNG24(); o.horizontalScale = o.verticalScale = 200; o.transparency = false;
o.artBoardClipping = true;
d.exportFile(new File('DIR/out.png'), ExportType.PNG24, o);
var q = new ExportOptionsPNG24(); q.verticalScale = 300; q.antiAliasing = false;
d.exportFile(new File('DIR/tall.png'), ExportType.PNG24, q);
q.antiAliasing = true; d.exportFile(new File('DIR/soft.png'), ExportType.PNG24, q);
d.saveAs(new File('DIR/out.svg')); d.saveAs(new File('DIR/out.pdf'), new PDFSaveOptions());
var older = new PDFSaveOptions(); older.compatibility = PDFCompatibility.ACROBAT5; d.saveAs(new File('DIR/older.pdf'), older);
var refused = ''; try { d.exportFile(new File('/etc/korvi-out.png')); } catch (e) { refused = e.message; }
L.length + ' ' + L[L.length - 1].name + ' | ' + refused
""".replace("DIR", folder)
        out["vector"] = call("run_script", {"code": vector})
        # Save and close reach the window once the run has ended.
        out["save_close"] = call("run_script", {"code": "var d = app.activeDocument; d.layers[0].name = 'Saved';"
                                                         " d.save(); d.close(); d.layers.length"})
        start = time.time()
        while "Saved" not in pathlib.Path(svg).read_text() and time.time() - start < 10:
            time.sleep(0.1)
        time.sleep(0.5)
        out["after_close"] = call("run_script", {"code": "app.activeDocument.layers.length"})
        stdio.close()
        raise SystemExit(0)
    call("bq_new_document", {"width": 60, "height": 40, "name": "Three"})
    script = """
var d = app.activeDocument;
var a = d.artLayers.add(); a.name = 'Red'; a.opacity = 50; a.blendMode = BlendMode.MULTIPLY;
var red = new SolidColor(); red.rgb.hexValue = 'FF0000';
d.selection.select([[0, 0], [30, 0], [30, 20], [0, 20]]); d.selection.fill(red); d.selection.deselect();
var b = d.artLayers.add(); b.name = 'Blue'; b.opacity = 75; b.blendMode = BlendMode.SCREEN;
var blue = new SolidColor(); blue.rgb.hexValue = '0000FF';
d.selection.select([[30, 20], [60, 20], [60, 40], [30, 40]]); d.selection.fill(blue); d.selection.deselect();
d.saveAs(new File('DIR/three.psd'), new PhotoshopSaveOptions());
d.saveAs(new File('DIR/three.png'), new PNGSaveOptions());
d.saveAs(new File('DIR/three.tif'), new TiffSaveOptions());
d.resizeImage(UnitValue(200, '%'));
d.saveAs(new File('DIR/three.jpg'), new JPEGSaveOptions());
[d.width.value, d.height.value, d.layers.length, d.layers[0].name, d.layers[1].opacity, d.layers[1].blendMode].join(' ')
""".replace("DIR", folder)
    out["made"] = call("bq_run_script", {"source": script})
    # Everyday options: each TIFF option reaches the file, null keeps a side
    # in proportion, enumerations print by name and an unknown member's
    # write is refused.
    everyday = """
var d = app.activeDocument;
var t = new TiffSaveOptions(); t.byteOrder = ByteOrder.IBM; t.imageCompression = TIFFEncoding.TIFFZIP; t.layers = false;
d.saveAs(new File('DIR/ibm.tif'), t, true);
var m = new TiffSaveOptions(); m.byteOrder = ByteOrder.MACOS; m.imageCompression = TIFFEncoding.TIFFLZW;
m.layerCompression = LayerCompression.ZIP;
d.saveAs(new File('DIR/mac.tif'), m, true);
var refused = []; try { d.rulerOrigin = [0, 0]; } catch (e) { refused.push(e.name + ': ' + e.message); }
try { t.compression = 5; } catch (e) { refused.push(e.message); }
d.resizeImage(UnitValue(50, '%'), null, null, ResampleMethod.BICUBIC);
var halved = d.width.value + 'x' + d.height.value;
d.activeHistoryState = d.historyStates[d.historyStates.length - 2];
[String(d.bitsPerChannel), d.bitsPerChannel == BitsPerChannelType.EIGHT, String(d.mode), halved, d.width.value,
 refused.join(' / ')].join(' | ')
""".replace("DIR", folder)
    out["everyday"] = call("bq_run_script", {"source": everyday})
    out["before"] = call("bq_get_document_info", {"include_history": False})
    failing = "var d = app.activeDocument; d.flatten(); d.resizeCanvas(10, 10); d.layers[0].blendMode = 'sideways';"
    out["failed"] = call("bq_run_script", {"source": failing})
    out["after"] = call("bq_get_document_info", {"include_history": False})
    out["fill"] = call("bq_run_script", {"source": "var d = app.activeDocument, l = d.layers[0]; l.fillOpacity = 40;"
                                                    " d.convertProfile('Working RGB', Intent.PERCEPTUAL); var h = d.historyStates;"
                                                    " [l.fillOpacity, l.opacity, h.length, h[h.length - 1].name].join(' ')"})
    # Open and New come up once the run has ended, as the front document.
    opening = ("var refused = ''; try { app.open(new File('/etc/hostname')); } catch (e) { refused = e.message; }"
               " app.open(new File('DIR/three.png')); refused").replace("DIR", folder)
    out["open"] = call("bq_run_script", {"source": opening})

    def front_named(name):
        return stdio.front_named(name, 10)
    out["opened"] = front_named("three.png")
    out["add"] = call("bq_run_script", {"source": "app.documents.add(30, 20, 72, 'Fresh').typename"})
    out["added"] = front_named("Fresh")
    out["listed"] = call("bq_run_script", {"source": "var l = app.documents;"
                                                      " [l[0].name, l.getByName('three.png').typename, l.length].join(' ')"})
    # Select > Modify, a flip by Direction and an action-manager event on it.
    marked = """
var d = app.activeDocument, red = new SolidColor(); red.rgb.hexValue = 'FF0000';
d.selection.select([[0, 0], [4, 0], [4, 4], [0, 4]]); d.selection.expand(3); d.selection.fill(red); d.selection.deselect();
d.flipCanvas(Direction.HORIZONTAL);
executeAction(charIDToTypeID('Invr'), undefined, DialogModes.NO);
d.saveAs(new File('DIR/fresh'), new PNGSaveOptions(), true, Extension.LOWERCASE);
var h = d.historyStates; h[h.length - 1].name
""".replace("DIR", folder)
    out["marked"] = call("bq_run_script", {"source": marked})
    # Each option of the JPEG, PNG and Photoshop saves reaches its file, and
    # read-only members refuse writes.
    saving = """
var d = app.activeDocument;
d.convertProfile('Working RGB', Intent.RELATIVECOLORIMETRIC);
var top = d.artLayers.add(); top.name = 'Top'; var green = new SolidColor(); green.rgb.hexValue = '00FF00';
d.selection.select([[0, 0], [10, 0], [10, 10], [0, 10]]); d.selection.fill(green); d.selection.deselect();
var j = new JPEGSaveOptions(); j.embedColorProfile = false; d.saveAs(new File('DIR/bare.jpg'), j, true);
d.saveAs(new File('DIR/tagged.jpg'), new JPEGSaveOptions(), true);
var p = new PNGSaveOptions(); p.compression = 0; p.interlaced = true; d.saveAs(new File('DIR/stored.png'), p, true);
p.compression = 9; p.interlaced = false; d.saveAs(new File('DIR/packed.png'), p, true);
var flat = new PhotoshopSaveOptions(); flat.layers = false; d.saveAs(new File('DIR/flat.psd'), flat, true);
d.saveAs(new File('DIR/layered.psd'), new PhotoshopSaveOptions(), true);
var refused = [];
try { d.historyStates[0].name = 'x'; } catch (e) { refused.push(e.name + ': ' + e.message); }
try { d.activeHistoryState.index = 0; } catch (e) { refused.push(e.message); }
try { j.typename = 'PNGSaveOptions'; } catch (e) { refused.push(e.message); }
refused.join(' / ')
""".replace("DIR", folder)
    out["saving"] = call("bq_run_script", {"source": saving})
    stdio.close()
finally:
    app.kill()
    app.wait()
    print(json.dumps(out))
