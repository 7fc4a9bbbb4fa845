#pragma once
// Import of the .ODE text format of a public ODE tool into an .EQN file.
// Only a subset is understood: derivatives, definitions with and without
// parameters, initial values, parameters and the interval options; anything
// else is ignored or stays in the right-hand sides for the user to finish.

#include <string>
#include <string_view>

#include "sysdesc/nametable.h"
#include "sysdesc/shortstr.h"

namespace dovev {

// A user definition: NAME(P1,...,Pk)=BODY, or NAME=BODY without parameters.
struct TOdeFunc {
    // Real files define quantities longer than a right-hand side of the
    // catalogue; the cut to 255 comes when the result is written.
    static constexpr std::size_t BodyCapacity = 1024;
    ShortString<20> Name;  // upper case
    TNameTable Params;     // formal parameters in their written order
    std::string Body;      // upper case, without blanks, at most BodyCapacity
};

struct TOdeFuncTable {
    static constexpr int Capacity = 30;
    int Count = 0;
    Array1<TOdeFunc, Capacity> Items;
};

// 1-based index of the definition named UpStr(name) (cut to 20), 0 if none.
int FindOdeFunc(const TOdeFuncTable& table, std::string_view name);
// True when the name is already there (nothing changes) or was appended;
// false when the table is full.
bool AddOdeFunc(TOdeFuncTable& table, std::string_view name, const TNameTable& params,
                std::string_view body);

// The number after Key "=" on an options line; 0 when absent or not a number.
double GetOptValue(std::string_view line, std::string_view key);

// `sourceName` and `targetName` are paths ("ODE" and "EQN" are added when
// they have no extension); `title` is in code page 866. Returns an
// ImportOdeCode. On codes 3 to 6 the statements read so far are still written;
// on 8 (a right-hand side too long), 9 (a value that is not a number) and 10 (no
// differential equation) nothing is. Reading stops at the closing word "done".
// `detail`, when given, gets the line of code 9 or the equation of code 8.
int ImportOdeFile(const std::string& sourceName, const std::string& targetName,
                  std::string_view title, std::string* detail = nullptr);

}  // namespace dovev
