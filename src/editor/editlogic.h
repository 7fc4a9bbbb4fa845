#pragma once
// What the system editor decides, without its window: the texts of its grids, how a typed
// value reaches the record, the markers of invalid right-hand sides and of used parameters,
// the comment lines and the checks of "&Запомнить". The window moves values between its
// controls and these functions.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "sysdesc/dynsys.h"

namespace dovev {

// The row labels: "Y1' =", "Y1(X0) =", " C1 =" (rows count from 1).
std::string EqRowLabel(int row);
std::string InitialRowLabel(int row);
std::string ParamRowLabel(int row);

// Every real the editor shows: 18 characters with 10 decimals, leading blanks included.
std::string EditorRealText(double value);

// The marker of a right-hand side: "?" when it is not empty and does not pass the check with
// X, Y1..Y25 and C1..C30; " " otherwise.
std::string EqMarker(std::string_view eq);

// Why the checker refuses right-hand side `eq`: its error code (ExprOk when `eq` is empty or
// passes) and the 1-based byte position where it stopped.
struct TEqProblem {
    int Code = 0;
    int Position = 0;
};
TEqProblem EqProblem(std::string_view eq);

// Leaving the title field: the record takes the converted text, cut to 80 bytes; Modified
// when it differs from the stored one after trimming both.
void StoreTitle(TDynSys& sys, std::string_view utf8);

// The end of an edit of right-hand side `row` (1..25): the record takes the text as typed
// (cut to 255 bytes); Modified when it differs after trimming both.
void StoreEq(TDynSys& sys, int row, std::string_view text);

// A real typed into a field or a grid cell. Empty (after trimming): 0, shown as "0". Else the
// number syntax of StrToReal, except that a trailing blank makes the text invalid.
struct TTypedReal {
    bool Valid = false;
    double Value = 0;
    std::string Shown;  // the text the field or cell shows after a valid entry
};
TTypedReal ReadTypedReal(std::string_view text);

// Stores a valid typed real into `field` of `sys`; Modified when the value differs.
void StoreReal(TDynSys& sys, double& field, const TTypedReal& typed);

// The number of the last right-hand side that is not empty after trimming; 0 when none is.
int LastFilledEq(const std::vector<std::string>& eqs);

// For C1..C30: whether one of Eq[1..n] that passes the check (only Eq[1] when n is 0) uses it.
std::array<bool, MaxParams> ParamsInUse(const TDynSys& sys, int n);

// The number of comment lines that are not empty after trimming.
int FilledNoteLines(const std::vector<std::string>& utf8Lines);
// Leaving the comment field: the non-empty lines close up into Notes[1..10] in their order,
// the later notes become empty, lines beyond the tenth are dropped; Modified when a stored
// note changes (compared after trimming).
void StoreNotes(TDynSys& sys, const std::vector<std::string>& utf8Lines);

// One message or question of "&Запомнить", in the order it comes. The text shown is the
// translation of Piece followed by Tail.
struct TSaveStep {
    enum TKind {
        skError,      // an error box, then the next step
        skErrorStop,  // an error box, and the window stays open
        skQuestion,   // Yes goes on to the next step, No keeps the window open
    };
    TKind Kind = skError;
    std::string Piece;
    std::string Tail;
    int Eq = 0;  // the right-hand side (1..25) whose checker message follows; 0: none
};

// Runs CheckDynSys on the record (it sets EqCount) and lists the boxes that follow. The window
// closes with OK when every step has been passed. `eqTexts` are the right-hand sides as the
// grid holds them (row 1 first): one longer than the record's 255 bytes stops the save with
// a message that names it, as the record holds only its first 255 bytes.
std::vector<TSaveStep> SaveSteps(TDynSys& sys, const std::vector<std::string>& eqTexts = {});

}  // namespace dovev
