#pragma once
// Result codes of the four converters and the messages the exchange commands
// show for them (UTF-8, untranslated: the message boxes translate them).

#include <cstdint>
#include <string>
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
    ioTextTooLong = 8,   // a right-hand side longer than 255 bytes; the detail names it
    ioBadNumber = 9,     // an initial value or parameter that is not a number; the detail: its line
    ioNoEquations = 10,  // no differential equation at all (empty, binary, a file of maps)
    ioNotText = 11,      // equations found among zero bytes: a binary file, not an .ODE text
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
    idShortBlock = 107,   // a block holds fewer lines than its count asks for
    idTextTooLong = 108,  // an equation line longer than 255 bytes; the detail names it
};

// ExportOdeFile and ExportDsFile
enum ExportCode : int {
    exOk = 0,
    exCannotOpen = 1,
    exBadSource = 2,
    exCannotCreate = 3,
    exNoTemplate = 4,  // ExportDsFile only
};

// Codes any converter may return besides its own (ConvertFile and the source reads).
enum ExchangeCommonCode : int {
    xcSourceNotAFile = 121,  // a directory, FIFO or device: never opened, it could block
    xcSourceTooLarge = 122,  // larger than MaxSourceSize: refused unread
    xcTargetReadOnly = 123,  // the target exists and is write-protected
    xcBadTargetName = 124,   // no file name, or a hidden one ("dir/", "", "..ode")
    xcTargetNotAFile = 125,  // the target is a device, FIFO or directory: never replaced
};

// No source the converters understand comes near this (real .ODE files are a few dozen KB).
constexpr std::uintmax_t MaxSourceSize = std::uintmax_t(4) << 20;

// The message of a code followed by the converter's detail, when it gave one.
std::string WithDetail(std::string_view message, std::string_view detail);

std::string_view ImportOdeMessage(int code);
std::string_view ImportDsMessage(int code);
std::string_view ExportOdeMessage(int code);
// For code 0 the target's name follows the text.
std::string_view ExportDsMessage(int code);

}  // namespace dovev
