// Ctrl+C and SIGTERM on the long commands, sent to the program itself while it prints: the rows
// printed are whole, standard error says where the run stopped, and the exit status is
// 128 + the signal's number.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <set>
#include <sstream>

#include "cli_fixture.h"

using namespace dovev;

namespace {

// How the child ended; status is the exit code when it exited, otherwise minus the signal that
// killed it.
struct Ended {
    bool exited = false;  // by itself, rather than killed by the signal
    int status = -1;
    std::string out, err;
};

class CliInterrupt : public cli::test::CliTempDir {
protected:
    // Runs dovev-cli with `args` and sends it `signal` once it has printed `lines` lines.
    Ended RunAndSignal(const std::vector<std::string>& args, int signal, int lines)
    {
        // Standard error goes to a file rather than a pipe, so only standard output is read here
        // and the child cannot block on a full error pipe.
        const std::string errPath = P("stderr.txt");
        int pipeEnds[2];
        // On failure an empty Ended is returned; its exited of false makes the caller's first
        // assertion fail.
        if (::pipe(pipeEnds) != 0)
            return {};
        // In the child, standard output becomes the pipe's write end and standard error the file;
        // execv replaces the process, and _exit(127) runs only if it fails, without the parent's
        // exit handlers.
        const pid_t child = ::fork();
        if (child == 0) {
            ::dup2(pipeEnds[1], 1);
            const int errFile = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(errFile, 2);
            ::close(pipeEnds[0]);
            std::vector<char*> argv{const_cast<char*>(DOVEV_CLI)};
            for (const std::string& arg : args)
                argv.push_back(const_cast<char*>(arg.c_str()));
            argv.push_back(nullptr);
            ::execv(DOVEV_CLI, argv.data());
            ::_exit(127);
        }
        ::close(pipeEnds[1]);
        Ended ended;
        bool sent = false;
        char buffer[4096];
        // The parent's copy of the write end was closed above; without that, read would never see
        // end of file, and the loop keeps collecting whatever the child prints after the signal.
        for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
            ended.out.append(buffer, std::size_t(got));
            // The signal is sent once, as soon as the newline count reaches lines.
            if (!sent && std::count(ended.out.begin(), ended.out.end(), '\n') >= lines) {
                ::kill(child, signal);
                sent = true;
            }
        }
        ::close(pipeEnds[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        ended.exited = WIFEXITED(status);
        // A child killed by SIGTERM gives -15; one that handled the signal and exited with 143
        // gives 143.
        ended.status = ended.exited ? WEXITSTATUS(status) : -WTERMSIG(status);
        // Read only after waitpid, when the child has finished writing the file.
        ended.err = Get("stderr.txt");
        return ended;
    }
};

// The cells of each row after the header; every row must have `columns` numbers.
std::vector<std::vector<std::string>> WholeRows(const std::string& csv, std::size_t columns)
{
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(csv);
    std::string line;
    // The header line is skipped.
    std::getline(lines, line);
    while (std::getline(lines, line)) {
        std::vector<std::string> cells;
        std::istringstream split(line);
        for (std::string cell; std::getline(split, cell, ',');) {
            // std::stod stores in used how many characters it parsed; fewer than the cell's length
            // means a number was cut short, e.g. "1.2e" parses only 3 of its 4 characters.
            std::size_t used = 0;
            std::stod(cell, &used);
            EXPECT_EQ(used, cell.size()) << "a number cut short: " << line;
            cells.push_back(cell);
        }
        // A row with fewer cells was printed only in part.
        EXPECT_EQ(cells.size(), columns) << line;
        rows.push_back(cells);
    }
    return rows;
}

}  // namespace

TEST_F(CliInterrupt, LongCommandsStopOnASignalWithWholeRows)
{
    // An X1 of 100000 keeps solve running well past the first 200 rows, so the run is still going
    // when the signal arrives.
    const std::string osc = PutSystem("osc", {"Y2", "-C1*Y1"}, {1, 0}, 100000, {1});
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int signal;
        std::size_t columns;
    };
    // Each case gives its name, the full command line, the signal and the number of cells in each
    // row.
    const Case cases[] = {
        {"solve", {"solve", osc, "--step", "0.1"}, SIGINT, 3},
        {"solve", {"solve", osc, "--step", "0.1"}, SIGTERM, 3},
        {"poincare", {"poincare", osc, "--section", "Y1=0", "--dir", "both"}, SIGINT, 3},
        {"orbit-diagram",
         {"orbit-diagram", osc,      "--param",   "C1", "--from", "1", "--to",   "2",
          "--steps",       "100000", "--maxima",  "Y1", "--skip", "0", "--span", "10",
          "--count",       "1",      "--threads", "2"},
         SIGTERM,
         4},
    };
    for (const Case& c : cases) {
        // The signal goes after 200 lines, the header among them, hence at least 199 data rows
        // below.
        const Ended ended = RunAndSignal(c.args, c.signal, 200);
        const std::string what = std::string(c.name) + " signal " + std::to_string(c.signal);
        ASSERT_TRUE(ended.exited) << what << ": killed by signal " << -ended.status;
        // 128 + signal: 130 for SIGINT, 143 for SIGTERM.
        EXPECT_EQ(ended.status, 128 + c.signal) << what << ": " << ended.err;
        ASSERT_FALSE(ended.out.empty()) << what;
        // A final newline means the last row was not cut mid-line.
        EXPECT_EQ(ended.out.back(), '\n') << what;
        const std::vector<std::vector<std::string>> rows = WholeRows(ended.out, c.columns);
        ASSERT_GE(rows.size(), 199u) << what;
        if (std::string(c.name) == "solve") {
            // The last row is the point where the run says it stopped.
            EXPECT_NE(ended.err.find("X = " + rows.back()[0] + "\n"), std::string::npos)
                << what << ": " << ended.err;
        } else if (std::string(c.name) == "poincare") {
            // For poincare each row is one crossing, so the count in the message equals the number
            // of rows.
            EXPECT_NE(ended.err.find("after " + std::to_string(rows.size()) + " crossings"),
                      std::string::npos)
                << what << ": " << ended.err;
        } else {
            // Rows are counted by their distinct first cells, since the message counts those
            // values rather than rows.
            std::set<std::string> values;
            for (const auto& row : rows)
                values.insert(row[0]);
            EXPECT_NE(ended.err.find("stopped after " + std::to_string(values.size()) + " of"),
                      std::string::npos)
                << what << ": " << ended.err;
        }
    }
}
