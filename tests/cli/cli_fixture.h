#pragma once
// Running dovev-cli commands in-process, and a scratch folder per test.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "cli/commands.h"

namespace dovev::cli::test {

struct CliRun {
    int status;
    std::string out, err;
};

// The command of that name, as dovev-cli would run it.
inline CliRun RunCli(std::string_view name, const Args& args)
{
    std::ostringstream out, err;
    for (const Command& command : AllCommands())
        if (command.Name == name)
            return {command.Run(args, out, err), out.str(), err.str()};
    ADD_FAILURE() << "no command " << name;
    return {-1, "", ""};
}

class CliTempDir : public ::testing::Test {
protected:
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("dovev-cli-" + std::to_string(::getpid()) + "-" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override
    {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string P(const std::string& name) const { return (dir / name).string(); }
    std::string Put(const std::string& name, const std::string& bytes) const
    {
        std::filesystem::create_directories((dir / name).parent_path());
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return P(name);
    }
    std::string Get(const std::string& name) const
    {
        std::ifstream in(dir / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

}  // namespace dovev::cli::test
