// A small Photoshop-style object model: requests go to the photo host.
(function (global) {
  function call(tool, args) {
    var reply = __PS_host.call(JSON.stringify({ tool: tool, args: args || {} }));
    try { return JSON.parse(reply); } catch (e) { return { ok: false, error: String(reply) }; }
  }
  function SolidColor() { this.rgb = { hexValue: "000000", red: 0, green: 0, blue: 0 }; }
  function colour(hex) {
    var c = new SolidColor();
    var h = String(hex || "#000000").replace("#", "");
    c.rgb.hexValue = h;
    c.rgb.red = parseInt(h.substr(0, 2), 16) || 0;
    c.rgb.green = parseInt(h.substr(2, 2), 16) || 0;
    c.rgb.blue = parseInt(h.substr(4, 2), 16) || 0;
    return c;
  }
  var ps = {
    get foregroundColor() { return colour(call("ps_host_env").foreground); },
    get backgroundColor() { return colour(call("ps_host_env").background); },
    host: function (tool, args) { return call(tool, args); }
  };
  global.SolidColor = SolidColor;
  global.photoshop = ps;
  if (global.app) {
    Object.defineProperty(global.app, "foregroundColor", { get: function () { return ps.foregroundColor; } });
    Object.defineProperty(global.app, "backgroundColor", { get: function () { return ps.backgroundColor; } });
  }
})(this);
