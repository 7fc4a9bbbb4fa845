// make_catalogue ROOT [COUNT]: writes a synthetic catalogue (100000 systems
// by default) for timing the search against a plain read of its files.

#include <cstdlib>
#include <iostream>

#include "synthetic_catalogue.h"

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: make_catalogue ROOT [COUNT]\n";
        return 2;
    }
    const int count = argc == 3 ? std::atoi(argv[2]) : 100000;
    if (count <= 0) {
        std::cerr << "make_catalogue: COUNT must be a positive number\n";
        return 2;
    }
    dovev::bench::WriteSyntheticCatalogue(argv[1], count);
    return 0;
}
