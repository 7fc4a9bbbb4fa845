#pragma once
// A synthetic catalogue for speed measurements: many .EQN files in nested
// directories, with systems of varied order, form and notes.

#include <string>

namespace dovev::bench {

// Writes `count` systems under `root` (created when missing): a few in the
// root, the rest in directories three levels deep, about fifty per directory.
// The same seed gives the same catalogue.
void WriteSyntheticCatalogue(const std::string& root, int count, unsigned seed = 1);

}  // namespace dovev::bench
