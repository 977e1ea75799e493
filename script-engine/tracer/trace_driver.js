// Drives the image tracer for Convert to Vector and Trace Image: the pixels
// arrive as Base64 text of straight RGBA rows, the options as the program's
// record. The tracer picks random colours for empty palette entries; a
// seeded generator makes the same pixels give the same text everywhere.
var Wexo_TRACE = (function () {
  var ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';

  function decode(text, length) {
    var table = new Int16Array(128);
    for (var t = 0; t < 128; t++) table[t] = -1;
    for (var a = 0; a < 64; a++) table[ALPHABET.charCodeAt(a)] = a;
    var out = new Uint8ClampedArray(length);
    var acc = 0, bits = 0, o = 0;
    for (var i = 0; i < text.length && o < length; i++) {
      var c = text.charCodeAt(i);
      var v = c < 128 ? table[c] : -1;
      if (v < 0) continue;
      acc = ((acc << 6) | v) & 0xffffff;
      bits += 6;
      if (bits >= 8) {
        bits -= 8;
        out[o++] = (acc >> bits) & 255;
      }
    }
    return out;
  }

  function seeded(seed) {
    var s = seed >>> 0;
    return function () {
      s = (Math.imul(s, 1664525) + 1013904223) >>> 0;
      return s / 4294967296;
    };
  }

  function toGrey(data, threshold) {
    for (var p = 0; p < data.length; p += 4) {
      var g = Math.round(0.2126 * data[p] + 0.7152 * data[p + 1] + 0.0722 * data[p + 2]);
      if (threshold) g = g < 128 ? 0 : 255;
      data[p] = data[p + 1] = data[p + 2] = g;
    }
  }

  function run(tracer, width, height, base64, spec) {
    var data = decode(base64, width * height * 4);
    var mode = spec.mode;
    if (mode === 'gray' || mode === 'bw') toGrey(data, mode === 'bw');
    var options = {
      numberofcolors: mode === 'bw' ? 2 : Math.max(2, Math.min(256, spec.colors | 0)),
      ltres: spec.ltres,
      qtres: spec.qtres,
      pathomit: spec.pathomit,
      blurradius: Math.max(0, Math.min(5, Math.round(spec.blur))),
      roundcoords: 2,
      viewbox: false
    };
    var random = Math.random;
    Math.random = seeded(width * 7919 + height);
    try {
      return tracer.imagedataToSVG({ width: width, height: height, data: data }, options);
    } finally {
      Math.random = random;
    }
  }

  return { run: run };
})();
