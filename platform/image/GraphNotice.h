#pragma once
// The one-line notice that the main program writes across the bottom of every graph it
// shows. The charts keep its band free of their own drawing, so that neither covers the
// other.
namespace qv::notice {

// Left edge of the text, in pixels from the graph's left edge.
inline constexpr int kLeft = 30;
// Top edge of the text, in pixels above the bottom edge of the graph box.
inline constexpr int kRise = 25;
// Height of the font in pixels (12 points at 96 dpi).
inline constexpr int kPixelSize = 16;
// The rows at the bottom of a graph that the notice may cover: its whole line of text
// lies in them.
inline constexpr int kBandHeight = 30;

} // namespace qv::notice
