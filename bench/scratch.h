#pragma once
// Files a benchmark writes: under the temporary folder, named for this process so that two runs
// at once never share them, and removed, with all they hold, when the process ends.

#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "processtemp.h"

namespace dovev::bench {

inline std::filesystem::path ScratchPath(std::string_view name)
{
    struct TRemovedAtExit {
        std::vector<std::filesystem::path> Paths;
        ~TRemovedAtExit()
        {
            for (const std::filesystem::path& path : Paths) {
                std::error_code ignored;
                std::filesystem::remove_all(path, ignored);
            }
        }
    };
    static TRemovedAtExit made;
    made.Paths.push_back(test::ProcessTempPath(name));
    return made.Paths.back();
}

}  // namespace dovev::bench
