/*
 * Three diagnostic commands over system files and expression texts. "check" reads each named file
 * and prints a tab-separated line: the file, the numeric read code, then either "ok" or the
 * translated reason. "expr" checks one expression against the standard variable table, optionally
 * narrowed by a leading --equations. It prints either the error code, position and message, or the
 * expression reprinted from its parsed tree. "format" reads SRC and writes it to DST, printing
 * both codes. Each command returns 0 on success and 1 otherwise.
 */
#include <ostream>

#include "cli/commands.h"
#include "localisation/translate.h"
#include "sysdesc/dynsys.h"
#include "sysdesc/exprcheck.h"
#include "sysdesc/exprprint.h"

namespace dovev::cli {

int RunCheck(const Args& args, std::ostream& out, std::ostream& err)
{
    if (args.empty())
        return Usage(err, "check needs at least one file");
    bool allGood = true;
    for (const std::string& file : args) {
        TDynSys sys;
        std::uint8_t code = 0;
        TEqnReadDetail detail;
        ReadEqnFile(file, sys, code, &detail);
        // rcBadTail counts as good alongside rcOk; for any other code, the line carries the
        // message built from the code and the read detail.
        const bool good = code == rcOk || code == rcBadTail;
        // Once one file fails, the status stays failed, but the remaining files are still checked
        // and listed.
        allGood = allGood && good;
        out << OneLine(file) << '\t' << int(code) << '\t'
            << (good ? std::string("ok") : ReadResultMessage(code, detail, &TranslateMsg)) << '\n';
    }
    return allGood ? 0 : 1;
}

int RunExpr(const Args& args, std::ostream& out, std::ostream& err)
{
    int equations = MaxEquations;
    std::size_t i = 0;
    // --equations is recognised only as the first argument. The arguments "--equations 3 TEXT" set
    // equations to 3 and i to 2, so TEXT must then be the last argument.
    if (i < args.size() && args[i] == "--equations") {
        std::optional<double> value;
        const TNumberOption option{"--equations", TNumberKind::Whole, &value, 0, MaxEquations};
        // A lone "--equations" leaves `value` empty, and so does a number outside 0..MaxEquations;
        // both give the usage error.
        if (i + 1 < args.size())
            value = ParseNumber(args[i + 1], option);
        if (!value)
            return Usage(err, "--equations needs a number from 0 to 25");
        equations = static_cast<int>(*value);
        i += 2;
    }
    // Exactly one argument must follow; the words of an unquoted expression are not joined.
    if (args.size() != i + 1)
        return Usage(err, "expr needs exactly one expression text");
    const TNameTable& vars = StandardVarTable(equations);
    const TExprResult result = CheckExpr(args[i], vars);
    if (result.Code != ExprOk) {
        out << "error\t" << result.Code << '\t' << result.Position << '\t'
            << TranslateMsg(ExprErrorText(result.Code));
        if (result.Code == ExprTooLong)  // the length too, as every too-long message gives it
            out << " (" << args[i].size() << " > " << Str255::MaxLength << ")";
        out << '\n';
        return 1;
    }
    // On success, the expression is printed as rebuilt from its tree, not as typed.
    out << "ok\t" << ExprToText(result.Tree.get(), vars) << '\n';
    return 0;
}

int RunFormat(const Args& args, std::ostream& out, std::ostream& err)
{
    if (args.size() != 2)
        return Usage(err, "format needs SRC and DST");
    TDynSys sys;
    std::uint8_t readCode = 0;
    ReadEqnFile(args[0], sys, readCode);
    out << "read\t" << int(readCode) << '\n';
    // rcCheckFailed still lets the system be written, so a file with equation syntax errors can be
    // reformatted, but the exit status is then 1.
    if (readCode != rcOk && readCode != rcCheckFailed)
        return 1;
    std::uint8_t writeCode = 0;
    WriteEqnFile(args[1], sys, writeCode);
    out << "write\t" << int(writeCode) << '\n';
    return readCode == rcOk && writeCode == wcOk ? 0 : 1;
}

}  // namespace dovev::cli
