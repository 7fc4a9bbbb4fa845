#pragma once
// The atlas's thumbnail of a phase portrait, drawn by the plot painter of KLV.EXE into an
// image: no window is needed, but QtGui is (a QGuiApplication must exist for the texts).

#include <string>

#include "atlas/atlascompute.h"

namespace dovev {

// A TThumbnailWriter: the portrait fitted to the picture, written as PNG through a temporary
// file. False when the picture could not be written.
bool WritePortraitPng(const TPortrait& portrait, int width, int height, const std::string& path);

}  // namespace dovev
