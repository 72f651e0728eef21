// How many pixels a canvas draws: the browser's window asks this for its drawing buffer, which the
// page then stretches over the canvas's CSS box. Full device resolution on a DPR-3 phone is 3.5
// million pixels a frame, more than an ordinary phone fills at 60 Hz; past 2 device pixels per CSS
// pixel the picture looks the same.
#pragma once

namespace pelmora {

namespace engine {

struct DrawingBufferSize {
  int width = 1, height = 1;
};

/// At most this many device pixels per CSS pixel, unless a ratio is chosen.
inline constexpr double kMaxDrawingBufferRatio = 2.0;
/// At most this many pixels in the buffer, unless a ratio is chosen.
inline constexpr double kMaxDrawingBufferPixels = 2.5e6;
/// The range of a chosen ratio.
inline constexpr double kMinChosenRatio = 0.25, kMaxChosenRatio = 4.0;

/// The drawing buffer for a canvas of cssWidth x cssHeight CSS pixels on a screen of deviceRatio
/// device pixels per CSS pixel: the device's resolution capped at kMaxDrawingBufferRatio and at
/// kMaxDrawingBufferPixels, the aspect kept. A chosenRatio above 0 is used instead of both caps
/// (clamped to kMinChosenRatio..kMaxChosenRatio). Sizes and ratios that are not positive numbers
/// count as 1; the result is at least 1 x 1.
DrawingBufferSize drawingBufferSize(double cssWidth, double cssHeight, double deviceRatio,
                                    double chosenRatio = 0);

}  // namespace engine

}  // namespace pelmora
