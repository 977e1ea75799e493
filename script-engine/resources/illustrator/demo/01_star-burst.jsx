// Star Burst: a ring of stars around the artboard's centre.
// @param count | Stars | integer | 8 | 1..48
// @param radius | Ring radius | number | 150 | 10..2000
// @param color | Colour | menu | orange | orange, teal, purple
var P = Wexo_PARAMS || {};
var n = P.count || 8, r = P.radius || 150;
var colours = { orange: [245, 140, 30], teal: [20, 160, 150], purple: [130, 60, 190] };
var rgb = colours[P.color] || colours.orange;
var doc = app.activeDocument;
var cx = (doc.width || 600) / 2, cy = -(doc.height || 600) / 2;
for (var i = 0; i < n; i++) {
  var a = 2 * Math.PI * i / n;
  var star = doc.pathItems.star(cx + r * Math.cos(a), cy + r * Math.sin(a), 24, 10, 5);
  var c = new RGBColor();
  c.red = rgb[0]; c.green = rgb[1]; c.blue = rgb[2];
  star.fillColor = c;
}
$.writeln("Made " + n + " stars.");
