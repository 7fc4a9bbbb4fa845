// Every system of the bundled catalogue goes out as .ODE and comes back with
// the same meaning: the same values of the right-hand sides at a few points,
// the same interval and initial values, and the parameters it uses with
// their values, matched through the notes the import writes.

#include <cmath>
#include <map>
#include <regex>

#include "exchange/exchangemsgs.h"
#include "exchange/odeexport.h"
#include "exchange/odeimport.h"
#include "exchange_testutil.h"
#include "platform/files.h"
#include "sysdesc/dynsys.h"
#include "sysdesc/exprcheck.h"

using namespace dovev;
using namespace dovev::testing;

namespace {

// Any non-zero value counts as true for If, Or and And, and that includes NaN, since NaN != 0.
bool Truth(double value)
{
    return value != 0;
}

// Just enough of an evaluator to compare two trees: `values` is indexed like
// the variable table the trees were built with.
double Eval(const TExprNode* node, const std::vector<double>& values)
{
    const auto arg = [&](const TExprTree& a) { return Eval(a.get(), values); };
    // Node kinds or functions not handled here fall out of the switches and give NaN, which
    // SameValue matches only with another NaN. Comparisons and logic give 1.0 or 0.0 through the
    // conversion from bool.
    switch (node->Kind) {
    case TNodeKind::nkNumber:
        return node->Value;
    case TNodeKind::nkVar:
        return values[node->Index];
    case TNodeKind::nkNeg:
        return -arg(node->Arg1);
    case TNodeKind::nkFunc:
        switch (node->Func) {
        case TExprFunc::efSin:
            return std::sin(arg(node->Arg1));
        case TExprFunc::efCos:
            return std::cos(arg(node->Arg1));
        case TExprFunc::efExp:
            return std::exp(arg(node->Arg1));
        case TExprFunc::efLn:
            return std::log(arg(node->Arg1));
        case TExprFunc::efSqrt:
            return std::sqrt(arg(node->Arg1));
        case TExprFunc::efAbs:
            return std::fabs(arg(node->Arg1));
        case TExprFunc::efIf:
            return Truth(arg(node->Arg1)) ? arg(node->Arg2) : arg(node->Arg3);
        case TExprFunc::efAtan:
            return std::atan(arg(node->Arg1));
        case TExprFunc::efSh:
            return std::sinh(arg(node->Arg1));
        case TExprFunc::efCh:
            return std::cosh(arg(node->Arg1));
        case TExprFunc::efTh:
            return std::tanh(arg(node->Arg1));
        case TExprFunc::efTg:
            return std::tan(arg(node->Arg1));
        case TExprFunc::efHypot:
            return std::hypot(arg(node->Arg1), arg(node->Arg2));
        case TExprFunc::efSqr:
            return arg(node->Arg1) * arg(node->Arg1);
        case TExprFunc::efLg:
            return std::log10(arg(node->Arg1));
        }
        break;
    case TNodeKind::nkBinOp: {
        const double a = arg(node->Arg1), b = arg(node->Arg2);
        switch (node->Op) {
        case TExprOp::eoAdd:
            return a + b;
        case TExprOp::eoSub:
            return a - b;
        case TExprOp::eoMul:
            return a * b;
        case TExprOp::eoDiv:
            return a / b;
        case TExprOp::eoPow:
            return std::pow(a, b);
        case TExprOp::eoOr:
            return Truth(a) || Truth(b);
        case TExprOp::eoAnd:
            return Truth(a) && Truth(b);
        case TExprOp::eoLess:
            return a < b;
        case TExprOp::eoLessEq:
            return a <= b;
        case TExprOp::eoGreater:
            return a > b;
        case TExprOp::eoGreaterEq:
            return a >= b;
        case TExprOp::eoEqual:
            return a == b;
        case TExprOp::eoNotEqual:
            return a != b;
        }
    }
    }
    return NAN;
}

bool SameValue(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    if (std::isinf(a) || std::isinf(b))
        return a == b;
    return std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

// Imported parameter k -> the catalogue parameter j it came from, read from
// the notes' items "ck=Cj".
std::map<int, int> ParameterOrigins(const TDynSys& sys)
{
    // A lower-case c takes the imported index and an upper-case C the catalogue index. A note
    // "c1=C3, c2=C7" yields {1: 3, 2: 7}, and if an index k repeats, its last item wins.
    static const std::regex item(R"(\bc(\d+)=C(\d+)\b)");
    std::map<int, int> origins;
    for (const Str255& note : sys.Notes) {
        const std::string text = note.str();
        for (std::sregex_iterator m(text.begin(), text.end(), item), end; m != end; ++m)
            origins[std::stoi((*m)[1])] = std::stoi((*m)[2]);
    }
    return origins;
}

// X, Y1..Yn, C1..C30 at a point; the parameters at `paramValues`.
std::vector<double> Point(std::mt19937& random, int eqCount, const std::vector<double>& params)
{
    std::uniform_real_distribution<double> near(0.3, 2.5);
    std::vector<double> values(1, 0.0);  // entry 0: the tables count from 1
    for (int i = 0; i <= eqCount; ++i)
        values.push_back(near(random));
    // The parameters go after X and the Y's, skipping params[0], so the vector has 1 + (eqCount +
    // 1) + (params.size() - 1) entries.
    values.insert(values.end(), params.begin() + 1, params.end());
    return values;
}

class CatalogueRoundTrip : public TempDirTest {
protected:
    // Sends `original` out and back; returns the system read back.
    TDynSys RoundTrip(const fs::path& source)
    {
        // Every system reuses the same file names in the one directory, so the copy must overwrite
        // the previous system's file.
        fs::copy_file(source, dir / "sys.EQN", fs::copy_options::overwrite_existing);
        EXPECT_EQ(ExportOdeFile(Path("sys.EQN"), Path("sys.ode")), exOk);
        EXPECT_EQ(ImportOdeFile(Path("sys.ode"), Path("back.EQN"), "T"), ioOk);
        TDynSys back;
        std::uint8_t code = 0;
        ReadEqnFile(Path("back.EQN"), back, code);
        // On a failed read the exported .ode text is printed to show what the import was given.
        // Because this is EXPECT and not ASSERT, the function still returns the partly read
        // system.
        EXPECT_EQ(code, rcOk) << ReadBytes(dir / "sys.ode");
        return back;
    }
};

void ExpectSameMeaning(const TDynSys& original, const TDynSys& back, const std::string& where)
{
    // ASSERT inside this helper leaves only the helper, so the test loop still goes on to the next
    // catalogue system.
    ASSERT_EQ(back.EqCount, original.EqCount) << where;
    EXPECT_TRUE(SameValue(back.X0, original.X0)) << where;
    EXPECT_TRUE(SameValue(back.X1, original.X1)) << where << ": " << back.X1;
    for (std::size_t k = 1; k <= original.EqCount; ++k)
        EXPECT_TRUE(SameValue(back.Y0[k], original.Y0[k])) << where << " Y" << k;

    const std::map<int, int> origins = ParameterOrigins(back);
    // Only parameters named in the notes are compared here; an imported parameter with no note
    // item is checked only through the equations below.
    for (const auto& [imported, source] : origins)
        EXPECT_TRUE(SameValue(back.C[static_cast<std::size_t>(imported)],
                              original.C[static_cast<std::size_t>(source)]))
            << where << " c" << imported << "=C" << source;

    const TNameTable& vars = StandardVarTable(original.EqCount);
    // A fixed seed makes every run draw the same five points.
    std::mt19937 random(16);
    std::uniform_real_distribution<double> near(0.3, 2.5);
    for (int point = 0; point < 5; ++point) {
        // mapped gives each imported parameter the value its catalogue source got. Slots with no
        // origin stay NaN, so an equation that uses such a parameter evaluates to NaN and fails
        // the comparison unless the original also gives NaN.
        std::vector<double> params(MaxParams + 1), mapped(MaxParams + 1, NAN);
        for (double& value : params)
            value = near(random);
        for (const auto& [imported, source] : origins)
            mapped[static_cast<std::size_t>(imported)] = params[static_cast<std::size_t>(source)];
        const std::vector<double> at = Point(random, original.EqCount, params);
        std::vector<double> backAt = at;
        // The last MaxParams entries of the point are the parameters. Overwriting them lets the
        // imported system see the same X and Y's under its own parameter numbering.
        std::copy(mapped.begin() + 1, mapped.end(), backAt.end() - MaxParams);
        for (std::size_t k = 1; k <= original.EqCount; ++k) {
            // Both equations are parsed against the one table built for the original, so their
            // variable indexes line up with at and backAt.
            const TExprResult a = CheckExpr(original.Eq[k], vars);
            const TExprResult b = CheckExpr(back.Eq[k], vars);
            ASSERT_TRUE(a.Tree && b.Tree) << where << ": " << back.Eq[k].str();
            EXPECT_TRUE(SameValue(Eval(a.Tree.get(), at), Eval(b.Tree.get(), backAt)))
                << where << "\n  " << original.Eq[k].str() << "\n  " << back.Eq[k].str();
        }
    }
}

TEST_F(CatalogueRoundTrip, EveryBundledSystemComesBackWithTheSameMeaning)
{
    int systems = 0;
    // Walks the catalogue directory and its subdirectories, taking files whose extension is EQN in
    // any letter case.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(DOVEV_CATALOGUE_DIR)) {
        if (!entry.is_regular_file() ||
            !dovev::platform::HasExtensionCI(entry.path().string(), "EQN"))
            continue;
        ++systems;
        const std::string where = entry.path().string();
        TDynSys original;
        std::uint8_t code = 0;
        ReadEqnFile(where, original, code);
        // An unreadable catalogue file ends the whole test here.
        ASSERT_EQ(code, rcOk) << where;
        ExpectSameMeaning(original, RoundTrip(entry.path()), where);
    }
    // Guards against an empty or wrongly set catalogue path, where the loop would pass without
    // checking anything.
    EXPECT_GT(systems, 0);
}

}  // namespace
