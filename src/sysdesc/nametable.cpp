/*
 * Keeps names in a 1-based table where index 0 means absent. Lookup upper-cases ASCII letters,
 * additions keep only the first 20 bytes and skip names already found, and values are set by
 * index.
 */
#include "sysdesc/nametable.h"

namespace dovev {

void ClearNames(TNameTable& table)
{
    table = TNameTable{};
}

int FindName(const TNameTable& table, std::string_view name)
{
    // Upper-cased on the stack: the checker looks up every name it meets.
    char key[20];
    // Cut to the 20-byte key, as AddName cuts stored names.
    const std::size_t length = name.size() < sizeof key ? name.size() : sizeof key;
    for (std::size_t i = 0; i < length; ++i)
        key[i] =
            (name[i] >= 'a' && name[i] <= 'z') ? static_cast<char>(name[i] - 'a' + 'A') : name[i];
    const std::string_view upper(key, length);
    for (int i = 1; i <= table.Count; ++i)
        if (table.Items[static_cast<std::size_t>(i)].Name.view() == upper)
            return i;
    return 0;
}

bool AddName(TNameTable& table, std::string_view name)
{
    name = name.substr(0, 20);
    // A known name returns true before the capacity test, so a full table still accepts it.
    if (FindName(table, name) != 0)
        return true;
    if (table.Count >= TNameTable::Capacity)
        return false;
    ++table.Count;
    table.Items[table.Count] = TNameEntry{name, 0};
    return true;
}

void SetNameValue(TNameTable& table, int index, double value)
{
    // Indexes outside 1..Capacity are ignored.
    if (index >= 1 && index <= TNameTable::Capacity)
        table.Items[static_cast<std::size_t>(index)].Value = value;
}

}  // namespace dovev
