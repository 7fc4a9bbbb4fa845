/*
 * Holds one process-wide localisation state and translates texts through it. StartLocalisationFrom
 * loads the language file, sorts it and sets the mode. TranslateMsg converts UTF-8 to code page
 * 866, looks the text up when a table is loaded, and converts the result back. System messages go
 * to a handler the window layer may install, and otherwise to standard error. The button captions
 * and expression error texts build on the mode and TranslateMsg.
 */
#include "localisation/translate.h"

#include <iostream>
#include <utility>

#include "platform/codepage866.h"
#include "platform/files.h"
#include "sysdesc/exprcheck.h"
#include "sysdesc/pathtext.h"
#include "sysdesc/textutil.h"

namespace dovev {

namespace {

constexpr std::string_view LangFileName = "KLV.LNG";
constexpr std::string_view LoadErrorMsg = "Localization Error, ErrCode ";

// Written once at start-up, read ever after.
struct LocalisationState {
    TLangTable Table;
    bool Loaded = false;
    int Mode = lmBuiltIn;
    SysMessageFn ShowSysMessage;
};

LocalisationState& State()
{
    // As a function-local static, the state is constructed on first use, before any start-up code
    // reads it.
    static LocalisationState state;
    return state;
}

void ShowOnStandardError(std::string_view text, std::string_view title)
{
    std::cerr << title << ": " << text << '\n';
}

void ShowSysMessage(std::string_view text, std::string_view title)
{
    const SysMessageFn& handler = State().ShowSysMessage;
    if (handler)
        handler(text, title);
    else
        ShowOnStandardError(text, title);
}

}  // namespace

void SetSysMessageHandler(SysMessageFn handler)
{
    State().ShowSysMessage = std::move(handler);
}

bool StartLocalisationFrom(const std::string& langFilePath)
{
    LocalisationState& state = State();
    state.Loaded = false;
    // ShowSysMessage is passed rather than the handler itself, so a load before any handler is set
    // still reports on standard error.
    const int code = LoadLangFile(langFilePath, state.Table, ShowSysMessage);
    if (code != lfOk) {
        // On any failure code the table is emptied and the code shown, for example "Localization
        // Error, ErrCode 2" for a read error.
        state.Table.Entries.clear();
        ShowSysMessage(std::string(LoadErrorMsg) + IntStr(code), SysMessageTitle);
    } else if (TranslatesNothing(state.Table)) {
        // The Russian edition's file: the built-in texts, as without a file, but the start
        // is quiet, since nothing is missing.
        state.Table.Entries.clear();
    } else {
        SortLangTable(state.Table);
        state.Loaded = true;
    }
    // Only a loaded, sorted table selects lmLangFile. A failed load and the Russian edition's file
    // both leave the built-in mode.
    state.Mode = state.Loaded ? lmLangFile : lmBuiltIn;
    // This is true for the Russian edition's file too, though nothing is loaded from it.
    return code == lfOk;
}

void StartLocalisation()
{
    StartLocalisationFrom(AddBackslash(platform::ExeDir()) + std::string(LangFileName));
}

int LangMode()
{
    return State().Mode;
}

bool LangLoaded()
{
    return State().Loaded;
}

std::string TranslateMsg(std::string_view utf8)
{
    // A text starting with NoTranslateMark passes through unchanged, mark included.
    if (utf8.starts_with(NoTranslateMark))
        return std::string(utf8);
    // The text is cut to 255 bytes in code page 866 before the lookup, and the UTF-8 result is cut
    // to 255 again.
    std::string text = Cut255(platform::Utf8ToOem(utf8));
    if (State().Loaded)
        text = LookupText(State().Table, text);
    return CutUtf8(platform::OemToUtf8(text), 255);
}

std::string TranslateStaticText(std::string_view utf8)
{
    // Each line alone, so that a language file needs no multi-line keys. A line ends in
    // LF or CR LF and keeps its own ending.
    std::string out;
    while (!utf8.empty()) {
        std::size_t lineEnd = utf8.find('\n');
        std::size_t next = lineEnd == std::string_view::npos ? utf8.size() : lineEnd + 1;
        // A line without LF runs to the end of the text, and the CR of a CR LF stays out of the
        // looked-up text. For "a\r\nb", "a" is translated, "\r\n" is copied, then "b" is
        // translated.
        if (lineEnd == std::string_view::npos)
            lineEnd = utf8.size();
        else if (lineEnd > 0 && utf8[lineEnd - 1] == '\r')
            --lineEnd;
        out += TranslateMsg(utf8.substr(0, lineEnd));
        out += utf8.substr(lineEnd, next - lineEnd);
        utf8.remove_prefix(next);
    }
    return out;
}

std::string YesCaption()
{
    // The ampersand marks the button's access key.
    return LangMode() == lmLangFile ? "&Yes" : "&Да";
}

std::string NoCaption()
{
    return LangMode() == lmLangFile ? "&No" : "&Нет";
}

std::string CancelCaption()
{
    return LangMode() == lmLangFile ? "Cancel" : "Отмена";
}

std::string ExprErrorMessage(int code, int position)
{
    // The error text and the word for "position" are translated separately; the number is not.
    return TranslateMsg(ExprErrorText(code)) + ", " + TranslateMsg("позиция") + " " +
           IntStr(position);
}

}  // namespace dovev
