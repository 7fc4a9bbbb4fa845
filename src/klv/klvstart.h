#pragma once
// The start of KLV.EXE between its command line and its window: the messages about the
// command line and the configuration file, the system read, the window opened.

#include <QSize>
#include <memory>
#include <string>
#include <vector>

namespace dovev {

class TGraphForm;

// The window for the command line `args` (without the program's name), translated and not
// yet shown; nothing, after a message box, when the system cannot be read: then the
// program ends with status 1. Warnings about switches or the configuration are shown
// first and the window opens all the same.
std::unique_ptr<TGraphForm> OpenKlvWindow(const std::vector<std::string>& args, QSize screen,
                                          bool& noWelcome);

}  // namespace dovev
