#include "exchange/batchconvert.h"
#include "exchange/exchangemsgs.h"
#include "exchange_testutil.h"
#include "platform/atomicfile.h"

#include <set>
#include <thread>

using namespace dovev;
using namespace dovev::testing;

namespace {

constexpr TExchangeMode ImportOde = TExchangeMode::emImportOde;

class BatchImport : public TempDirTest {
protected:
    fs::path out;
    void SetUp() override
    {
        TempDirTest::SetUp();
        out = dir / "out";
        fs::create_directory(out);
    }
    std::vector<fs::path> FilesIn(const fs::path& folder) const
    {
        std::vector<fs::path> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST(BatchNames, EachTargetIsNamedAfterItsSource)
{
    EXPECT_EQ(NameWithoutExt("/a/osc.ode"), "osc");
    EXPECT_EQ(NameWithoutExt("/a.b/osc"), "osc");
    EXPECT_EQ(NameWithoutExt("A.B.ODE"), "A.B");
    EXPECT_EQ(BatchTargetName(ImportOde, "/a/osc.ode", "/out"), "/out/osc.EQN");
    EXPECT_EQ(BatchTargetName(TExchangeMode::emImportDs, "/a/m.ds", "/out/"), "/out/m.EQN");
}

TEST_F(BatchImport, ConvertsEachSourceAndMarksTheOnesThatNeedTheEditor)
{
    const std::vector<std::string> sources{
        Write("osc.ode", "x'=-a*x\npar a=2\n"),
        Write("rough.ode", "x'=zeta*x\n"),  // an unknown name: reads back with an error
        Path("missing.ode"),
        Write("empty.ode", "# nothing here\n"),  // no equation: nothing to write
    };
    const TBatchResult result = RunBatchImport(ImportOde, sources, out.string(), {});
    ASSERT_EQ(result.Done.size(), 4u);
    EXPECT_TRUE(result.Skipped.empty());
    EXPECT_EQ(result.Done[0].Code, ioOk);
    EXPECT_FALSE(result.Done[0].NeedsEditor);
    EXPECT_EQ(ReadBytes(out / "osc.EQN").substr(0, 10), "osc\r\n1\r\n-c");
    EXPECT_EQ(result.Done[1].Code, ioOk);
    EXPECT_TRUE(result.Done[1].NeedsEditor);
    EXPECT_EQ(result.Done[2].Code, ioCannotOpen);
    EXPECT_FALSE(result.Done[2].NeedsEditor);
    EXPECT_EQ(result.Done[3].Code, ioNoEquations);
    EXPECT_EQ(FilesIn(out), (std::vector<fs::path>{"osc.EQN", "rough.EQN"}));

    const std::string summary = BatchSummary(ImportOde, result);
    EXPECT_EQ(summary, std::string(BatchHeadText) + "\nosc.ode: Импорт выполнен" +
                           "\nrough.ode: Импорт выполнен; " + std::string(NeedsEditorMark) +
                           "\nmissing.ode: Ошибка при открытии исходного файла" +
                           "\nempty.ode: В файле нет ни одного дифференциального уравнения");
}

// Two sources of one name used to write one target: both said "Импорт выполнен" and the first
// system was gone. The later one now gets a name of its own, and the summary says which.
TEST_F(BatchImport, TwoSourcesOfOneNameKeepBothSystems)
{
    fs::create_directory(dir / "a");
    fs::create_directory(dir / "b");
    Write("out/osc (2).EQN", "someone else's file");  // a free name is free on the disk too
    const std::vector<std::string> sources{Write("a/osc.ode", "x'=-x\n"),
                                           Write("b/osc.ode", "y'=2*y\n"),
                                           Write("osc.ode", "z'=3*z\n")};
    const TBatchResult result = RunBatchImport(ImportOde, sources, out.string(), {});
    ASSERT_EQ(result.Done.size(), 3u);
    EXPECT_FALSE(result.Done[0].Renamed);
    EXPECT_TRUE(result.Done[1].Renamed);
    EXPECT_EQ(result.Done[1].Target, (out / "osc (3).EQN").string());
    EXPECT_EQ(result.Done[2].Target, (out / "osc (4).EQN").string());
    EXPECT_EQ(ReadBytes(out / "osc.EQN").substr(0, 11), "osc\r\n1\r\n-Y1");
    EXPECT_EQ(ReadBytes(out / "osc (3).EQN").substr(0, 12), "osc\r\n1\r\n2*Y1");
    EXPECT_EQ(ReadBytes(out / "osc (4).EQN").substr(0, 12), "osc\r\n1\r\n3*Y1");
    EXPECT_EQ(ReadBytes(out / "osc (2).EQN"), "someone else's file");
    EXPECT_NE(BatchSummary(ImportOde, result)
                  .find("osc.ode: Импорт выполнен; " + std::string(RenamedText) + "osc (3).EQN"),
              std::string::npos);
}

// An existing system of the folder used to be overwritten by an unrelated import that said
// "Импорт выполнен"; a later run, like a later source of one run, now takes the next free name.
TEST_F(BatchImport, ASystemAlreadyInTheFolderIsNeverReplaced)
{
    Write("out/LORENZ.EQN", "the user's Lorenz system");
    const std::string source = Write("LORENZ.ode", "x'=-x\n");
    for (const char* expected : {"LORENZ (2).EQN", "LORENZ (3).EQN"}) {
        const TBatchResult result = RunBatchImport(ImportOde, {source}, out.string(), {});
        ASSERT_EQ(result.Done.size(), 1u);
        EXPECT_EQ(result.Done[0].Code, ioOk);
        EXPECT_TRUE(result.Done[0].Renamed);
        EXPECT_EQ(result.Done[0].Target, (out / expected).string());
        EXPECT_NE(BatchSummary(ImportOde, result).find(std::string(RenamedText) + expected),
                  std::string::npos);
    }
    EXPECT_EQ(ReadBytes(out / "LORENZ.EQN"), "the user's Lorenz system");
}

// Imports running at the same moment into one folder, as separate processes would: each
// system keeps a name of its own (they all used to write one "osc.EQN").
TEST_F(BatchImport, ImportsAtTheSameMomentKeepEverySystem)
{
    constexpr int Imports = 16;
    std::vector<std::string> sources;
    for (int i = 0; i < Imports; ++i) {
        fs::create_directory(dir / std::to_string(i));
        sources.push_back(
            Write(std::to_string(i) + "/osc.ode", "x'=-" + std::to_string(i + 2) + "*x\n"));
    }
    std::vector<TBatchResult> results(Imports);
    std::vector<std::thread> threads;
    for (int i = 0; i < Imports; ++i)
        threads.emplace_back([&, i] {
            results[std::size_t(i)] =
                RunBatchImport(ImportOde, {sources[std::size_t(i)]}, out.string(), {});
        });
    for (std::thread& t : threads)
        t.join();
    std::set<std::string> targets;
    for (int i = 0; i < Imports; ++i) {
        ASSERT_EQ(results[std::size_t(i)].Done.size(), 1u);
        const TBatchItem& item = results[std::size_t(i)].Done[0];
        EXPECT_EQ(item.Code, ioOk);
        targets.insert(item.Target);
        // The system under each name is the one of the source that reported it.
        EXPECT_NE(ReadBytes(item.Target).find("-" + std::to_string(i + 2) + "*Y1"),
                  std::string::npos)
            << item.Target;
    }
    EXPECT_EQ(targets.size(), std::size_t(Imports));
    EXPECT_EQ(FilesIn(out).size(), std::size_t(Imports));
}

// Stopped before the third of four files: the first two are complete, nothing of the others
// was written, and no temporary file stays.
TEST_F(BatchImport, AStopBetweenFilesKeepsWhatWasConverted)
{
    std::vector<std::string> sources;
    for (const char* name : {"a.ode", "b.ode", "c.ode", "d.ode"})
        sources.push_back(Write(name, "x'=-x\n"));
    std::vector<std::size_t> asked;
    const TBatchResult result =
        RunBatchImport(ImportOde, sources, out.string(), [&](std::size_t index) {
            asked.push_back(index);
            return index < 2;
        });
    EXPECT_EQ(asked, (std::vector<std::size_t>{0, 1, 2}));
    ASSERT_EQ(result.Done.size(), 2u);
    EXPECT_EQ(result.Skipped, (std::vector<std::string>{sources[2], sources[3]}));
    EXPECT_EQ(FilesIn(out), (std::vector<fs::path>{"a.EQN", "b.EQN"}));
    for (const TBatchItem& item : result.Done) {
        EXPECT_EQ(item.Code, ioOk);
        EXPECT_FALSE(item.NeedsEditor);  // read back whole
    }
    EXPECT_NE(BatchSummary(ImportOde, result).find("c.ode: " + std::string(SkippedText)),
              std::string::npos);
}

}  // namespace
