/*
 * Runs a dovev-cli command in-process by looking it up by name and capturing its standard output
 * and standard error in strings, and gives each test a scratch folder named after that test.
 * CliTempDir wipes and recreates the folder before each test and removes it afterwards. Tests
 * write inputs with Put or PutSystem, pass paths from P to RunCli, and read results back with Get.
 * CsvRows turns a command's comma-separated output into numbers for comparison.
 */
#pragma once
// Running dovev-cli commands in-process, and a scratch folder per test.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "processtemp.h"
#include "sysdesc/dynsys.h"

namespace dovev::cli::test {

// What one run returned: its exit status and all it wrote to standard output and standard error.
struct CliRun {
    int status;
    std::string out, err;
};

// The command of that name, as dovev-cli would run it.
inline CliRun RunCli(std::string_view name, const Args& args)
{
    std::ostringstream out, err;
    // The first command whose name matches exactly is run, with fresh string streams standing in
    // for standard output and error.
    for (const Command& command : AllCommands())
        if (command.Name == name)
            return {command.Run(args, out, err), out.str(), err.str()};
    // An unknown name fails the current test without aborting it and returns -1 with empty text,
    // so the caller's later checks still run.
    ADD_FAILURE() << "no command " << name;
    return {-1, "", ""};
}

// The numbers of a CSV output, row by row, its header left out.
inline std::vector<std::vector<double>> CsvRows(const std::string& csv)
{
    std::vector<std::vector<double>> rows;
    std::istringstream lines(csv);
    std::string line;
    std::getline(lines, line);  // the header
    while (std::getline(lines, line)) {
        std::vector<double> row;
        std::istringstream cells(line);
        // std::stod throws on a cell that does not start with a number, so output that is not all
        // numeric fails the test; for "1.5,2" the row is {1.5, 2}.
        for (std::string cell; std::getline(cells, cell, ',');)
            row.push_back(std::stod(cell));
        rows.push_back(row);
    }
    return rows;
}

class CliTempDir : public ::testing::Test {
protected:
    // Named after the running test, e.g. dovev-cli-CheckReportsEachFile, so tests with different
    // names use different folders.
    std::filesystem::path dir = dovev::test::ProcessTempPath(
        std::string("dovev-cli-") +
        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override
    {
        // Removing first clears anything an earlier, interrupted run of the same test left behind.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string P(const std::string& name) const { return (dir / name).string(); }
    std::string Put(const std::string& name, const std::string& bytes) const
    {
        // Parent folders are made so names like cat/Sub/X.EQN work; binary mode keeps CR LF pairs
        // exactly as given.
        std::filesystem::create_directories((dir / name).parent_path());
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return P(name);
    }
    // NAME.EQN with these equations, initial values, X1 (X0 = 0) and C1, C2, ...
    std::string PutSystem(const std::string& name, std::initializer_list<const char*> eqs,
                          std::initializer_list<double> y0, double x1,
                          std::initializer_list<double> params = {}) const
    {
        // Equations, initial values and parameters are numbered from 1, so {"Y2", "-C1*Y1"} fills
        // Eq[1] and Eq[2] and sets EqCount to 2.
        TDynSys sys;
        int i = 1;
        for (const char* eq : eqs)
            sys.Eq[i++] = eq;
        sys.EqCount = static_cast<std::uint8_t>(eqs.size());
        i = 1;
        for (double v : y0)
            sys.Y0[i++] = v;
        i = 1;
        for (double v : params)
            sys.C[i++] = v;
        sys.X1 = x1;
        return Put(name + ".EQN", EqnFileBytes(sys));
    }
    std::string Get(const std::string& name) const
    {
        std::ifstream in(dir / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

}  // namespace dovev::cli::test
