/*
 * Lists the options once as a macro that takes four other macros and applies the matching one to
 * each row. The option enumeration, the run-time rows and the model's accessors expand from it, so
 * one new row adds an option to all three. Row order sets the enumeration's values and the table's
 * indexes alike, while stored values are found by key, so moving a row loses nothing but renaming
 * a key leaves the old value unread. The rule must name a case of WexoToolOptionRule, and a
 * default must lie within its range, because the readers return it without limiting it.
 */
#pragma once

// The one table of the persistent raster tool options: every option's
// property, user-defaults key ("bq.tool." tool "." option), kind, default and
// write rule. The model's accessors, its runtime table and its readers are all
// generated from this list.
//
//   NUMBER(property, key, default, rule, low, high)
//     rule kept: limited to [low, high], fractions kept; rounded: rounded half
//     away from zero, then limited; by_hand: rounded, limited, then the hand-edit
//     step of the brush (a hand-set diameter or hardness drops a shaped tip).
//   FLAG(property, key, default)
//   TEXT(property, key, default)  stored unchanged (blend-mode keys, stop lists)
//   CHOICE(property, key, kind, default case)  stored as the case's text; a
//     text that names no case reads as the default case.

#define WEXO_TOOL_OPTIONS(NUMBER, FLAG, TEXT, CHOICE)                                      \
  TEXT(blurMode, "bq.tool.blur.mode", "normal")                                            \
  NUMBER(blurPressure, "bq.tool.blur.pressure", 50, rounded, 1, 100)                       \
  TEXT(sharpenMode, "bq.tool.sharpen.mode", "normal")                                      \
  NUMBER(sharpenPressure, "bq.tool.sharpen.pressure", 50, rounded, 1, 100)                 \
  CHOICE(dodgeRange, "bq.tool.dodge.range", WexoToneRange, midtones)                       \
  NUMBER(dodgeExposure, "bq.tool.dodge.exposure", 50, rounded, 1, 100)                     \
  CHOICE(burnRange, "bq.tool.burn.range", WexoToneRange, midtones)                         \
  NUMBER(burnExposure, "bq.tool.burn.exposure", 50, rounded, 1, 100)                       \
  CHOICE(marqueeStyle, "bq.tool.marquee.style", WexoMarqueeStyle, normal)                  \
  NUMBER(marqueeWidth, "bq.tool.marquee.width", 1, kept, 0, 30000)                         \
  NUMBER(marqueeHeight, "bq.tool.marquee.height", 1, kept, 0, 30000)                       \
  NUMBER(marqueeFeather, "bq.tool.marquee.feather", 0, kept, 0, 250)                       \
  FLAG(marqueeAntialias, "bq.tool.marquee.antialias", true)                                \
  NUMBER(lassoFeather, "bq.tool.lasso.feather", 0, kept, 0, 250)                           \
  FLAG(lassoAntialias, "bq.tool.lasso.antialias", true)                                    \
  NUMBER(wandTolerance, "bq.tool.wand.tolerance", 32, rounded, 0, 255)                     \
  FLAG(wandAntialias, "bq.tool.wand.antialias", true)                                      \
  FLAG(wandContiguous, "bq.tool.wand.contiguous", true)                                    \
  FLAG(wandSampleAll, "bq.tool.wand.sampleall", false)                                     \
  FLAG(moveAutoSelect, "bq.tool.move.autoselect", false)                                   \
  FLAG(moveShowTransform, "bq.tool.move.showtransform", false)                             \
  CHOICE(cropRatio, "bq.tool.crop.ratio", WexoCropRatio, free)                             \
  NUMBER(cropWidth, "bq.tool.crop.width", 0, kept, 0, 30000)                               \
  NUMBER(cropHeight, "bq.tool.crop.height", 0, kept, 0, 30000)                             \
  NUMBER(cropResolution, "bq.tool.crop.resolution", 0, kept, 0, 10000)                     \
  FLAG(cropDeleteCropped, "bq.tool.crop.deletecropped", true)                              \
  CHOICE(eyedropperSampleSize, "bq.tool.eyedropper.samplesize", WexoEyedropperSample, point) \
  TEXT(pencilMode, "bq.tool.pencil.mode", "normal")                                        \
  NUMBER(pencilOpacity, "bq.tool.pencil.opacity", 100, rounded, 0, 100)                    \
  NUMBER(pencilFade, "bq.tool.pencil.fade", 0, rounded, 0, 9999)                           \
  FLAG(pencilAutoErase, "bq.tool.pencil.autoerase", false)                                 \
  FLAG(pencilPressure, "bq.tool.pencil.pressure", false)                                   \
  TEXT(brushMode, "bq.tool.brush.mode", "normal")                                          \
  NUMBER(brushOpacity, "bq.tool.brush.opacity", 100, rounded, 0, 100)                      \
  NUMBER(brushFade, "bq.tool.brush.fade", 0, rounded, 0, 9999)                             \
  FLAG(brushWetEdges, "bq.tool.brush.wetedges", false)                                     \
  FLAG(brushPressure, "bq.tool.brush.pressure", false)                                     \
  TEXT(airbrushMode, "bq.tool.airbrush.mode", "normal")                                    \
  NUMBER(airbrushPressure, "bq.tool.airbrush.pressure", 50, rounded, 1, 100)               \
  NUMBER(airbrushRate, "bq.tool.airbrush.rate", 20, rounded, 1, 100)                       \
  NUMBER(airbrushFade, "bq.tool.airbrush.fade", 0, rounded, 0, 9999)                       \
  CHOICE(eraserMode, "bq.tool.eraser.mode", WexoEraserMode, brush)                         \
  NUMBER(eraserOpacity, "bq.tool.eraser.opacity", 100, rounded, 0, 100)                    \
  NUMBER(eraserFade, "bq.tool.eraser.fade", 0, rounded, 0, 9999)                           \
  FLAG(eraserToTransparent, "bq.tool.eraser.totransparent", true)                          \
  TEXT(stampMode, "bq.tool.stamp.mode", "normal")                                          \
  NUMBER(stampOpacity, "bq.tool.stamp.opacity", 100, rounded, 0, 100)                      \
  FLAG(stampAligned, "bq.tool.stamp.aligned", true)                                        \
  FLAG(stampSampleAll, "bq.tool.stamp.sampleall", false)                                   \
  TEXT(smudgeMode, "bq.tool.smudge.mode", "normal")                                        \
  NUMBER(smudgePressure, "bq.tool.smudge.pressure", 50, rounded, 1, 100)                   \
  FLAG(smudgeFingerPainting, "bq.tool.smudge.fingerpainting", false)                       \
  CHOICE(spongeMode, "bq.tool.sponge.mode", WexoSpongeMode, desaturate)                    \
  NUMBER(spongeFlow, "bq.tool.sponge.flow", 50, rounded, 1, 100)                           \
  FLAG(healAligned, "bq.tool.heal.aligned", true)                                          \
  CHOICE(bucketFill, "bq.tool.bucket.fill", WexoBucketFill, foreground)                    \
  TEXT(bucketMode, "bq.tool.bucket.mode", "normal")                                        \
  NUMBER(bucketOpacity, "bq.tool.bucket.opacity", 100, rounded, 0, 100)                    \
  NUMBER(bucketTolerance, "bq.tool.bucket.tolerance", 32, rounded, 0, 255)                 \
  FLAG(bucketAntialias, "bq.tool.bucket.antialias", true)                                  \
  FLAG(bucketContiguous, "bq.tool.bucket.contiguous", true)                                \
  FLAG(bucketAllLayers, "bq.tool.bucket.alllayers", false)                                 \
  CHOICE(gradientSource, "bq.tool.gradient.source", WexoGradientSource, fgbg)              \
  CHOICE(gradientType, "bq.tool.gradient.type", WexoGradientKind, linear)                  \
  TEXT(gradientMode, "bq.tool.gradient.mode", "normal")                                    \
  NUMBER(gradientOpacity, "bq.tool.gradient.opacity", 100, rounded, 0, 100)                \
  NUMBER(gradientMidpoint, "bq.tool.gradient.midpoint", 50, rounded, 1, 99)                \
  FLAG(gradientDither, "bq.tool.gradient.dither", true)                                    \
  FLAG(gradientReverse, "bq.tool.gradient.reverse", false)                                 \
  FLAG(gradientTransparency, "bq.tool.gradient.transparency", true)                        \
  TEXT(gradientStops, "bq.tool.gradient.stops", "")                                        \
  NUMBER(lineWidth, "bq.tool.line.width", 1, rounded, 1, 1000)                             \
  FLAG(lineAntialias, "bq.tool.line.antialias", true)                                      \
  FLAG(lineArrowStart, "bq.tool.line.arrowstart", false)                                   \
  FLAG(lineArrowEnd, "bq.tool.line.arrowend", false)                                       \
  NUMBER(lineArrowWidth, "bq.tool.line.arrowwidth", 500, rounded, 10, 5000)                \
  NUMBER(lineArrowLength, "bq.tool.line.arrowlength", 1000, rounded, 10, 5000)             \
  NUMBER(lineArrowConcavity, "bq.tool.line.arrowconcavity", 0, rounded, -50, 50)           \
  NUMBER(shapeRadius, "bq.tool.shape.radius", 10, rounded, 0, 1000)                        \
  NUMBER(shapeSides, "bq.tool.shape.sides", 5, rounded, 3, 100)                            \
  FLAG(zoomResizeWindows, "bq.tool.zoom.resizewindows", false)                             \
  NUMBER(brushDiameter, "bq.tool.brush.diameter", 13, by_hand, 1, 999)                     \
  NUMBER(brushHardness, "bq.tool.brush.hardness", 100, by_hand, 0, 100)                    \
  NUMBER(brushSpacing, "bq.tool.brush.spacing", 25, rounded, 1, 999)

namespace brenlow {

// The brush keys outside the table: written by their own operations only.
inline constexpr const char* kBrushShapeIdKey = "bq.tool.brush.shapeid";
// Rows of the sampled tip, 1 to 999. This key and the next two hold one value between them:
// setBrushTip writes or removes all three, and brushTip() returns nothing unless they agree. As
// the key has no row in the table, read_int does not limit it, and brushTip() tests the sides
// itself. That matters, because a stored 2000 then means no tip, whereas a limit would turn it
// into 999 and change the shape the bytes are read in.
inline constexpr const char* kBrushTipRowsKey = "bq.tool.brush.tiprows";
// Columns of the sampled tip, under the same limits as the rows. Only the product of the two sides
// is compared with the data, so a 2 × 6 tip read as 3 × 4 would pass with its 12 bytes in the
// wrong places. Anything that writes a side therefore has to write the other side and the bytes
// with it, as setBrushTip does.
inline constexpr const char* kBrushTipColsKey = "bq.tool.brush.tipcols";
// The tip's rows × cols bytes as padded base64 text: a 5 × 5 tip has 25 bytes and takes 36
// characters, the largest, 999 × 999, takes 1330668. A text of another length is not decoded and
// counts as no tip. Setting brushDiameter or brushHardness through the model removes a stored tip
// and returns the shape id to 0, so code that applies a whole brush must set those two first and
// store the tip and shape id afterwards. Setting brushSpacing has no such effect, since its rule
// is rounded.
inline constexpr const char* kBrushTipDataKey = "bq.tool.brush.tipdata";

}  // namespace brenlow
