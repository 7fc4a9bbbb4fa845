/*
 * Turns each converter's result codes into the built-in message texts, which callers then
 * translate. The codes every converter shares are looked up first through CommonMessage by the ODE
 * import, DS import and ODE export mappers. The DS export mapper handles its own two codes and
 * passes every other code to the ODE export mapper, so it gets the shared texts too. A code that
 * is not listed gives an unknown-error text for imports or for exports.
 */
#include "exchange/exchangemsgs.h"

namespace dovev {

namespace {

// These texts are shared by several mappers, so the same failure reads the same in each.
constexpr std::string_view ImportDone = "Импорт выполнен";
constexpr std::string_view ExportDone = "Экспорт выполнен";
constexpr std::string_view SourceNotOpened = "Ошибка при открытии исходного файла";
constexpr std::string_view TargetNotCreated = "Ошибка при создании выходного файла";
constexpr std::string_view BadSource = "Неверный исходный файл";
constexpr std::string_view UnknownImportError = "Неизвестная ошибка при импорте";
constexpr std::string_view UnknownExportError = "Неизвестная ошибка при экспорте";

// The codes every converter shares; empty for any other.
std::string_view CommonMessage(int code)
{
    // An empty result tells the caller that the code is not a shared one and its own switch must
    // decide.
    switch (code) {
    case xcSourceNotAFile:
        return "Исходный файл - не обычный файл";
    case xcSourceTooLarge:
        return "Исходный файл слишком велик";
    case xcTargetReadOnly:
        return "Выходной файл защищен от записи";
    case xcBadTargetName:
        return "Неверное имя выходного файла";
    case xcTargetNotAFile:
        return "Выходной файл - не обычный файл";
    default:
        return {};
    }
}

}  // namespace

// The detail follows after one blank; an empty detail leaves the message as it is.
std::string WithDetail(std::string_view message, std::string_view detail)
{
    std::string text(message);
    if (!detail.empty())
        text += " " + std::string(detail);
    return text;
}

// The shared codes are checked before this converter's own codes.
std::string_view ImportOdeMessage(int code)
{
    if (const std::string_view common = CommonMessage(code); !common.empty())
        return common;
    switch (code) {
    case ioOk:
        return ImportDone;
    case ioCannotOpen:
        return SourceNotOpened;
    case ioTooManyFuncParams:
        return "Слишком много параметров функции";
    case ioTooManyFuncs:
        return "Слишком много функций";
    case ioTooManyVars:
        return "Слишком много переменных";
    case ioTooManyParams:
        return "Слишком много параметров(констант)";
    case ioCannotCreate:
        return TargetNotCreated;
    case ioTextTooLong:
        return "Слишком длинная правая часть";
    case ioBadNumber:
        return "Не число в строке";
    case ioNoEquations:
        return "В файле нет ни одного дифференциального уравнения";
    case ioNotText:
        return "Исходный файл не текстовый";
    default:
        return UnknownImportError;
    }
}

// idTextTooLong reads the same as the ODE import's too-long text; the caller can add the equation
// through WithDetail.
std::string_view ImportDsMessage(int code)
{
    if (const std::string_view common = CommonMessage(code); !common.empty())
        return common;
    switch (code) {
    case idOk:
        return ImportDone;
    case idTargetExists:
        return "Файл уже существует";
    case idNoEquations:
        return "Описание системы пусто";
    case idCannotCreate:
        return "Не удалось создать вых.файл";
    case idCannotOpen:
        return SourceNotOpened;
    case idBadType:
        return "Исх.систему этого типа нельзя импортировать";
    case idBadOrder:
        return "Неверный порядок исходной системы";
    case idBadIndependent:
        return "Неверное описание переменной в исх.системе";
    case idBadVariableName:
        return "Неверное имя переменной в исх.системе";
    case idNotDsFile:
        return "Кажется,исходный файл-это не файл Dynamics Solver";
    case idShortBlock:
        return "Неверная структура исходного файла";
    case idTextTooLong:
        return "Слишком длинная правая часть";
    default:
        return UnknownImportError;
    }
}

// Every code not listed gives the unknown export error.
std::string_view ExportOdeMessage(int code)
{
    if (const std::string_view common = CommonMessage(code); !common.empty())
        return common;
    switch (code) {
    case exOk:
        return ExportDone;
    case exCannotOpen:
        return SourceNotOpened;
    case exBadSource:
        return BadSource;
    case exCannotCreate:
        return TargetNotCreated;
    default:
        return UnknownExportError;
    }
}

// The success text ends with a blank because the caller appends the target's name. Codes other
// than exOk and exNoTemplate go through ExportOdeMessage, so both exports share the shared and
// open/create texts.
std::string_view ExportDsMessage(int code)
{
    switch (code) {
    case exOk:
        return "Экспорт выполнен, создан файл ";
    case exNoTemplate:
        return "Не найден файл-шаблон";
    default:
        return ExportOdeMessage(code);
    }
}

}  // namespace dovev
