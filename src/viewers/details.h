#pragma once
// The details of one system as the details window shows them: a read-only text built from the
// working record and its file, and the web links found in the file's comment lines.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sysdesc/dynsys.h"
#include "viewers/detailsfields.h"

namespace dovev {

// What the details command does with the selected system's file after reading it into `sys`:
// the information box to show first (empty for none) and whether the window opens.
struct TDetailsRead {
    std::string Message;
    bool ShowWindow = false;
};

// Clears `sys`, reads `eqnPath` into it and, when the window is to open, fills `fields`.
// `rowCaption` is the row's caption; the message names the file as caption + ".EQN".
TDetailsRead ReadForDetails(const std::string& eqnPath, std::string_view rowCaption, TDynSys& sys,
                            TDetailsFields& fields);

// A number in the general format of the details text: at most 10 digits, "." as the point,
// trailing zeros dropped; an exponent of four digits for large and very small magnitudes.
std::string GeneralStr(double value);

// `utf8` followed by blanks up to `width` characters (not bytes); a longer text is kept whole.
std::string PadLabel(std::string_view utf8, int width);

// The parameters (1..30) the text lists, in ascending order. Runs CheckDynSys on `sys` (which
// may normalise it): a sound system lists the parameters its right-hand sides refer to, a
// faulty one those whose value is not 0.
std::vector<int> ListedParams(TDynSys& sys);

// The number of lines of the file `fileBytes` before its comment area, found from the
// parameter count line that follows the right-hand sides and initial values of `sys`.
int NotesLineOffset(const TDynSys& sys, std::string_view fileBytes);

// The comment lines after `NotesLineOffset` lines of the file: each line that begins with "#",
// without it, cut to 254 bytes as a 255-byte line read cuts it. Code page 866.
std::vector<std::string> ReadNoteLines(const TDynSys& sys, std::string_view fileBytes);

// The web links of one comment line, in the order found, as written (case kept). A link
// starts at the first "http://" or "https://" (letters of any case); without one, at the
// first "www.". It ends before the first ";" after it, else the first ",", else the first
// blank, else at the end of the line. The search goes on after the link's end.
std::vector<std::string> ExtractLinks(std::string_view note);

// The modification time as the details text shows it: the locale's short date, a blank and
// its long time without a time zone; the time left out at midnight exactly. Without a time,
// the date 30 December 1899.
std::string ModTimeText(std::optional<std::chrono::system_clock::time_point> time);

// The whole text, a line each, and the links of the comment lines, both in UTF-8. Translates
// its headings, runs ListedParams on `sys` and reads the file named by `fields`.
struct TDetailsText {
    std::vector<std::string> Lines;
    std::vector<std::string> Links;
};
TDetailsText BuildDetailsText(TDynSys& sys, const TDetailsFields& fields);

}  // namespace dovev
