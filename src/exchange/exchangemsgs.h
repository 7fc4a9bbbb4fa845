#pragma once
// Result codes of the four converters and the messages the exchange commands
// show for them (UTF-8, untranslated: the message boxes translate them).

#include <string_view>

namespace dovev {

// ImportOdeFile
enum ImportOdeCode : int {
    ioOk = 0,
    ioCannotOpen = 1,
    ioTooManyFuncParams = 3,
    ioTooManyFuncs = 4,
    ioTooManyVars = 5,
    ioTooManyParams = 6,
    ioCannotCreate = 7,
};

// ImportDsFile; 1 to 3 are the codes of WriteEqnFile.
enum ImportDsCode : int {
    idOk = 0,
    idTargetExists = 1,
    idNoEquations = 2,
    idCannotCreate = 3,
    idCannotOpen = 101,
    idBadType = 102,
    idBadOrder = 103,
    idBadIndependent = 104,
    idBadVariableName = 105,
    idNotDsFile = 106,
    idShortBlock = 107,  // a block holds fewer lines than its count asks for
};

// ExportOdeFile and ExportDsFile
enum ExportCode : int {
    exOk = 0,
    exCannotOpen = 1,
    exBadSource = 2,
    exCannotCreate = 3,
    exNoTemplate = 4,  // ExportDsFile only
};

std::string_view ImportOdeMessage(int code);
std::string_view ImportDsMessage(int code);
std::string_view ExportOdeMessage(int code);
// For code 0 the target's name follows the text.
std::string_view ExportDsMessage(int code);

}  // namespace dovev
