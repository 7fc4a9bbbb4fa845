#pragma once
// The program's windows, made once in a fixed order with the main window first (its creation
// builds the catalogue list), each given the parts of the catalogue state it edits, and handed
// to the main window. The program and the main window's tests make them the same way.

#include <QWidget>
#include <vector>

#include "editor/editunit.h"
#include "exchange/impdlg.h"
#include "mainwindow/dbunit.h"
#include "mainwindow/setunit.h"
#include "search/condunit.h"
#include "search/fndunit.h"
#include "viewers/detunit.h"
#include "viewers/klvabout.h"

namespace dovev {

class TProgramWindows {
public:
    explicit TProgramWindows(const platform::TProgramPlaces& places);

    TForm1& Main() { return form1_; }
    // Every window, the main window first: the order they are translated in.
    std::vector<QWidget*> All();

private:
    // The other windows are top-level of their own, so that translating the main window does
    // not reach into them.
    TForm1 form1_;
    TForm2 form2_;
    TForm4 form4_;
    TForm5 form5_;
    TForm6 form6_;
    TForm7 form7_;
    TForm8 form8_;
    TForm9 form9_;
};

}  // namespace dovev
