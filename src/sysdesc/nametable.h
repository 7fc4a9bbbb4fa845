#pragma once
// A small symbol table: at most 100 names of at most 20 bytes, each with a
// real value, kept in the order added. Indexes count from 1 and never change.

#include <cstdint>
#include <string_view>

#include "sysdesc/shortstr.h"

namespace dovev {

struct TNameEntry {
    ShortString<20> Name;
    double Value = 0;
};

struct TNameTable {
    static constexpr int Capacity = 100;
    std::uint8_t Count = 0;
    Array1<TNameEntry, Capacity> Items;
};

void ClearNames(TNameTable& table);
int FindName(const TNameTable& table, std::string_view name);  // 0 when absent
bool AddName(TNameTable& table, std::string_view name);
void SetNameValue(TNameTable& table, int index, double value);

}  // namespace dovev
