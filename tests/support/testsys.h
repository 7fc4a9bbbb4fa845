#pragma once
// System records built in memory for the tests: small ones written out by hand, ready to
// solve or only to search, and random ones that lean on the awkward cases (a Y beyond the
// order, syntax errors, functions of Y, powers, the chain Y1' = Y2, ...).

#include <initializer_list>
#include <random>
#include <string>

#include "platform/codepage1251.h"
#include "sysdesc/dynsys.h"
#include "sysdesc/textutil.h"

namespace dovev::test {

// UTF-8 to code page 866, as texts stand in a record.
inline std::string Oem(std::string_view utf8)
{
    return AnsiToOemStr(dovev::platform::Utf8ToAnsi(utf8));
}

// The right-hand sides only, as the search reads them.
inline TDynSys MakeSys(std::initializer_list<const char*> equations)
{
    TDynSys sys;
    for (const char* eq : equations)
        sys.Eq[++sys.EqCount] = eq;
    return sys;
}

// A system ready to solve: cleared to the defaults, then its equations, interval, initial
// values and constants.
inline TDynSys MakeSystem(std::initializer_list<std::string> equations, double x0, double x1,
                          std::initializer_list<double> y0, std::initializer_list<double> c = {})
{
    TDynSys sys;
    ClearDynSys(sys);
    int i = 0;
    for (const std::string& eq : equations)
        sys.Eq[static_cast<std::size_t>(++i)] = eq;
    sys.EqCount = static_cast<std::uint8_t>(i);
    sys.X0 = x0;
    sys.X1 = x1;
    i = 0;
    for (double y : y0)
        sys.Y0[static_cast<std::size_t>(++i)] = y;
    i = 0;
    for (double value : c)
        sys.C[static_cast<std::size_t>(++i)] = value;
    return sys;
}

class TRandomSystems {
public:
    explicit TRandomSystems(unsigned seed) : rng_(seed) {}

    TDynSys Next()
    {
        TDynSys sys;
        const int n = Pick(1, 5);
        sys.EqCount = static_cast<std::uint8_t>(n);
        const bool chain = Pick(0, 5) == 0;
        for (int i = 1; i <= n; ++i)
            sys.Eq[std::size_t(i)] = chain && i < n ? "Y" + IntStr(i + 1) : Expression(n, 3);
        if (Pick(0, 9) == 0)  // damaged: a syntax error somewhere
            sys.Eq[std::size_t(Pick(1, n))] = Expression(n, 2) + (Pick(0, 1) ? "+" : ")");
        if (Pick(0, 14) == 0)  // the count disagrees with the right-hand sides
            sys.EqCount = static_cast<std::uint8_t>(Pick(0, n));
        for (int k = 1; k <= 30; ++k)
            if (Pick(0, 3) == 0)
                sys.C[std::size_t(k)] = Pick(0, 4) * 0.5;
        sys.HasDflt = Pick(0, 1) == 1;
        sys.Dflt6 = static_cast<std::int16_t>(Pick(0, 2));
        sys.Title = Oem(Pick(0, 1) ? "Маятник " + IntStr(Pick(0, 99))
                                   : "Система Лоренца " + IntStr(Pick(0, 99)));
        sys.Notes[std::size_t(Pick(1, 10))] =
            Oem(Pick(0, 1) ? "см. http://example.org" : "Примечание");
        return sys;
    }

private:
    std::mt19937 rng_;

    int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    std::string Atom(int n)
    {
        switch (Pick(0, 5)) {
        case 0:
            return "X";
        case 1:
            return "C" + IntStr(Pick(1, 30));
        case 2:
            return IntStr(Pick(0, 3)) + (Pick(0, 3) == 0 ? ".5" : "");
        case 3:
            return "Y" + IntStr(Pick(1, n + (Pick(0, 6) == 0 ? 2 : 0)));  // sometimes beyond n
        default:
            return (Pick(0, 4) == 0 ? "y" : "Y") + IntStr(Pick(1, n));
        }
    }

    std::string Expression(int n, int depth)
    {
        if (depth == 0)
            return Atom(n);
        const std::string a = Expression(n, depth - 1);
        switch (Pick(0, 9)) {
        case 0:
            return a + "+" + Expression(n, depth - 1);
        case 1:
            return a + "*" + Expression(n, depth - 1);
        case 2:
            return a + "/" + Expression(n, depth - 1);
        case 3:
            return "(" + a + ")^" + (Pick(0, 2) ? IntStr(Pick(0, 3)) : Atom(n));
        case 4:
            return "-" + a;
        case 5:
            return (Pick(0, 1) ? "SIN(" : "ABS(") + a + ")";
        case 6:
            return "IF(" + a + ">0," + Expression(n, depth - 1) + "," + Atom(n) + ")";
        case 7:
            return "HYPOT(" + a + "," + Atom(n) + ")";
        default:
            return a;
        }
    }
};

}  // namespace dovev::test
