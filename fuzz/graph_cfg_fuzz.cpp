// Any bytes as the graph configuration file of KLV.EXE: never a crash; whatever is read lies
// in range and makes a window around its plot area; and what is read, written again, reads
// back the same. A title of bytes the catalogue never writes (code page 866 box characters,
// which come back as letters) settles one generation later.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "graphcfg/graphcfg.h"
#include "graphcfg/grfsettings.h"

namespace {

bool InRange(const dovev::TGraphCfg& cfg)
{
    const dovev::TGrfSettings& g = cfg.Grf;
    const auto& c = cfg.Coords;
    const auto color = [](int v) { return v >= 0 && v <= dovev::MaxColor; };
    return color(g.GrfColor) && color(g.GrfBkColor) && color(g.GrfFrColor) &&
           g.GrfLineWidth >= dovev::MinLineWidth && g.GrfLineWidth <= dovev::MaxLineWidth &&
           g.GrfDelay >= dovev::MinDelay && g.GrfDelay <= dovev::MaxDelay &&
           c[dovev::ccWinX1] <= c[dovev::ccPlotLeft] &&
           c[dovev::ccPlotLeft] < c[dovev::ccPlotRight] &&
           c[dovev::ccPlotRight] <= c[dovev::ccWinX2] && c[dovev::ccWinY1] <= c[dovev::ccPlotTop] &&
           c[dovev::ccPlotTop] < c[dovev::ccPlotBottom] &&
           c[dovev::ccPlotBottom] <= c[dovev::ccWinY2];
}

bool SameNumbers(const dovev::TGraphCfg& a, const dovev::TGraphCfg& b)
{
    const dovev::TGrfSettings &x = a.Grf, &y = b.Grf;
    return a.Coords == b.Coords && x.GrfColor == y.GrfColor && x.GrfBkColor == y.GrfBkColor &&
           x.GrfFrColor == y.GrfFrColor && x.GrfLineWidth == y.GrfLineWidth &&
           x.GrfDelay == y.GrfDelay && x.GrfGrid == y.GrfGrid;
}

bool SameTitles(const dovev::TGraphCfg& a, const dovev::TGraphCfg& b)
{
    return a.Grf.GrfHdrMain == b.Grf.GrfHdrMain && a.Grf.GrfHdrX == b.Grf.GrfHdrX &&
           a.Grf.GrfHdrY == b.Grf.GrfHdrY;
}

dovev::TCfgRead Again(const dovev::TGraphCfg& cfg, const dovev::TGraphCfg& defaults)
{
    const dovev::TCfgRead again = dovev::DecodeGraphCfg(dovev::EncodeGraphCfg(cfg), defaults);
    if (!again.Problems.empty())
        std::abort();
    return again;
}

void Check(std::string_view bytes, const dovev::TGraphCfg& defaults)
{
    const dovev::TCfgRead read = dovev::DecodeGraphCfg(bytes, defaults);
    if (!InRange(read.Cfg))
        std::abort();
    const dovev::TCfgRead second = Again(read.Cfg, defaults);
    const dovev::TCfgRead third = Again(second.Cfg, defaults);
    if (!SameNumbers(second.Cfg, read.Cfg) || !SameTitles(third.Cfg, second.Cfg))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    dovev::TGrfSettings grf;
    grf.GrfMode = 2;
    grf.GrfHdrMain = "Graph";
    const dovev::TGraphCfg defaults = dovev::GraphCfgOf(grf);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Check(bytes, defaults);
    // Most inputs are not 360 bytes long: read them once more cut or padded to that size, so
    // that the fields themselves are exercised.
    std::string sized = bytes;
    sized.resize(dovev::DefaultCfgSize, '\0');
    Check(sized, defaults);
    return 0;
}
