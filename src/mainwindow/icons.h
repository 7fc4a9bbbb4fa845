#pragma once
// The 16x16 pictures of the list and the colour samples, drawn here so that they are sharp at any
// screen and need no files: a folder for a sub-directory, an arrow for the way up, a colour swatch.

#include <QIcon>

namespace dovev {

QIcon FolderIcon();
QIcon UpDirIcon();
// A colour's sample for the colour lists: a filled square with a dark edge.
QIcon SwatchIcon(const QColor& color);

}  // namespace dovev
