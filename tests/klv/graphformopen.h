#pragma once
// Opens the graph window on a system given as the bytes of its file, as KLV.EXE opens it on a
// 1280×1024 screen, with no drawing delay, shown: the start of every window test of an
// analysis page or panel.

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "graphcfg/grfsettings.h"
#include "klv/graphunit.h"
#include "localisation/translateform.h"

namespace dovev::test {

struct TGraphFormOptions {
    std::optional<int> Mode;  // the window's size mode; unset: the settings' default
    bool Translate = false;   // translate the window through the language table
};

// Nothing (after a test failure) when the bytes are no system; `sys` holds what was read.
inline std::unique_ptr<TGraphForm> OpenGraphForm(const char* bytes, TDynSys& sys,
                                                 const char* fileName,
                                                 const TGraphFormOptions& options = {})
{
    const std::uint8_t code = ReadEqnBytes(bytes, sys);
    EXPECT_EQ(code, rcOk) << bytes;
    if (code != rcOk)
        return nullptr;
    TGrfSettings grf;
    SetDefaultGrf(grf, 1280, 1024);
    if (options.Mode)
        grf.GrfMode = *options.Mode;
    grf.GrfDelay = 0;
    auto form = std::make_unique<TGraphForm>(sys, fileName, GraphCfgOf(grf));
    if (options.Translate)
        TranslateForm(form.get());
    form->show();
    return form;
}

}  // namespace dovev::test
