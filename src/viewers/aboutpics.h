#pragma once
// The About window's pictures, drawn here so that they need no files: three small phase
// portraits for the strip at the top and the program's emblem at the bottom.

#include <QPixmap>
#include <array>

namespace dovev {

inline constexpr int AboutStripCount = 3;

// 64 x 50 each: a chaotic attractor, a stable focus, a limit cycle.
std::array<QPixmap, AboutStripCount> AboutStripPictures();
// 64 x 64.
QPixmap AboutEmblem();

}  // namespace dovev
