/*
 * Builds the graph window's settings from three layers: the screen defaults, the command line's
 * /IG mode, and an optional configuration file. LoadKlvConfig starts from SetDefaultGrf, puts the
 * mode over it and converts the result with GraphCfgOf. It then reads at most MaxCfgRead bytes of
 * the /C file and lets DecodeGraphCfg lay the file's fields over those defaults. Each problem the
 * decoder reports becomes one clause of CfgProblemsMessage. CommandLineWarning and
 * MissingSystemMessage only format text for the starter to show.
 */
#include "klv/klvconfig.h"

#include "graphcfg/grfsettings.h"
#include "localisation/translate.h"
#include "platform/files.h"
#include "sysdesc/pathtext.h"

namespace dovev {

namespace {

// A configuration file is 360 bytes; anything far larger is not read into memory.
constexpr std::uintmax_t MaxCfgRead = 64 * 1024;

std::string ProblemText(const TCfgProblem& problem)
{
    // Each problem kind gives one clause of the message; several clauses are joined by semicolons
    // in CfgProblemsMessage.
    switch (problem.Kind) {
    case TCfgProblem::cpWrongSize:
        return TranslateMsg("размер") + " " + std::to_string(problem.Value) + " " +
               TranslateMsg("байт вместо") + " " + std::to_string(DefaultCfgSize);
    case TCfgProblem::cpOutOfRange:
        // Field is dereferenced here, so this kind needs it set; the nullptr built in
        // LoadKlvConfig goes only with cpWrongSize.
        return TranslateMsg(problem.Field->Name) + " = " + std::to_string(problem.Value);
    case TCfgProblem::cpBadGeometry:
        return TranslateMsg("координаты окна");
    }
    return {};
}

}  // namespace

std::string CfgProblemsMessage(const std::string& fileName, const TCfgRead& read)
{
    if (read.Problems.empty())
        return {};
    std::string text = TranslateMsg("Неверный файл настройки графика") + " " + fileName + ": ";
    for (std::size_t i = 0; i < read.Problems.size(); ++i)
        text += (i > 0 ? "; " : "") + ProblemText(read.Problems[i]);
    return text + ". " + TranslateMsg("Взяты значения по умолчанию.");
}

TKlvConfig LoadKlvConfig(const TKlvCommandLine& line, int screenWidth, int screenHeight)
{
    TGrfSettings grf;
    SetDefaultGrf(grf, screenWidth, screenHeight);
    if (line.Mode != 0)
        grf.GrfMode = line.Mode;
    TKlvConfig config{GraphCfgOf(grf), {}};
    if (line.CfgFile.empty())
        return config;
    const std::optional<std::string> bytes = platform::ReadFileBytes(line.CfgFile, MaxCfgRead);
    const std::string name = NameOfPath(line.CfgFile);
    // When ReadFileBytes gives nothing but the file has a size, as with one larger than
    // MaxCfgRead, the size found is reported as a wrong-size problem against DefaultCfgSize rather
    // than as an unreadable file.
    if (const auto size = platform::FileSize(line.CfgFile); !bytes && size) {
        TCfgRead tooLarge{config.Cfg, {{TCfgProblem::cpWrongSize, nullptr, (long long)*size}}};
        config.Warning = CfgProblemsMessage(name, tooLarge);
        return config;
    }
    if (!bytes) {
        config.Warning = TranslateMsg("Не удалось прочитать файл настройки графика") + " " + name +
                         ". " + TranslateMsg("Взяты значения по умолчанию.");
        return config;
    }
    // The defaults are passed in, so the decoder lays the file's fields over them, and the warning
    // lists whatever it found wrong.
    const TCfgRead read = DecodeGraphCfg(*bytes, config.Cfg);
    config.Cfg = read.Cfg;
    config.Warning = CfgProblemsMessage(name, read);
    return config;
}

std::string CommandLineWarning(const TKlvCommandLine& line)
{
    std::string text;
    for (const std::string& sw : line.UnknownSwitches)
        text += (text.empty() ? "" : " ") + TranslateMsg("Неизвестный ключ") + " " + sw + ".";
    for (const std::string& extra : line.ExtraFiles)
        text += (text.empty() ? "" : " ") + TranslateMsg("Лишний аргумент") + " " + extra + ".";
    return text;
}

std::string MissingSystemMessage()
{
    return TranslateMsg("Не задан файл системы.") +
           " KLV.EXE [/NW] [/IG640|/IG800|/IG1024|/IG1280] [/CFILE] SYSTEM.EQN";
}

}  // namespace dovev
