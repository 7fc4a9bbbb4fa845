#pragma once
// The two 16x16 pictures of the list, drawn here so that they are sharp at any screen and
// need no files: a folder for a sub-directory and an arrow for the way up.

#include <QIcon>

namespace dovev {

QIcon FolderIcon();
QIcon UpDirIcon();

}  // namespace dovev
