/*
 * Writes a reproducible catalogue of .EQN files for speed measurements. One mt19937, seeded once,
 * draws for every system in index order, so the same seed and count give the same files.
 * MakeSystem takes a model by index, fills the equations, end point, initial values, constants and
 * notes, and stores texts in the OEM code page. DirectoryFor chooses each file's folder, and
 * EqnFileBytes gives the bytes written.
 */
#include "synthetic_catalogue.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <random>

#include "platform/codepage1251.h"
#include "sysdesc/dynsys.h"
#include "sysdesc/textutil.h"

namespace dovev::bench {

namespace {

namespace fs = std::filesystem;

// One template system: a title, up to four right-hand sides and a note.
struct TModel {
    const char* Title;
    std::array<const char*, 4> Eq;  // empty entries end the system
    const char* Note;
};

// Familiar shapes with their parameters; the generator varies orders, names
// and numbers around them.
const std::array<TModel, 10> Models{{
    {"Система Лоренца", {"C1*(Y2-Y1)", "Y1*(C2-Y3)-Y2", "Y1*Y2-C3*Y3", ""}, "Lorenz 1963"},
    {"Маятник", {"Y2", "-C1*SIN(Y1)", "", ""}, "математический маятник"},
    {"Осциллятор Дуффинга",
     {"Y2", "-C1*Y2-C2*Y1-C3*Y1^3+C4*COS(C5*X)", "", ""},
     "вынужденные колебания"},
    {"Хищник-жертва", {"C1*Y1-C2*Y1*Y2", "-C3*Y2+C4*Y1*Y2", "", ""}, "Lotka-Volterra"},
    {"Van der Pol", {"Y2", "C1*(1-Y1^2)*Y2-Y1", "", ""}, "relaxation oscillations"},
    {"Rossler", {"-Y2-Y3", "Y1+C1*Y2", "C2+Y3*(Y1-C3)", ""}, "http://example.org/rossler"},
    {"Logistic growth", {"C1*Y1*(1-Y1/C2)", "", "", ""}, "одно уравнение"},
    {"Уравнение Эйри", {"Y2", "-X*Y1", "", ""}, "неавтономное"},
    {"Брюсселятор", {"C1-(C2+1)*Y1+Y1^2*Y2", "C2*Y1-Y1^2*Y2", "", ""}, "химическая кинетика"},
    {"Jerk chain", {"Y2", "Y3", "Y4", "-C1*Y4-Y3-ABS(Y2)+1"}, "третий порядок"},
}};

// Texts go from UTF-8 to ANSI, then to OEM, before they are stored in a record.
std::string Oem(std::string_view utf8)
{
    return AnsiToOemStr(dovev::platform::Utf8ToAnsi(utf8));
}

TDynSys MakeSystem(std::mt19937& rng, int index)
{
    // Models repeat in turn: index 12 takes Models[2], the Duffing oscillator.
    const TModel& model = Models[static_cast<std::size_t>(index) % Models.size()];
    std::uniform_real_distribution<double> value(0.1, 30.0);
    TDynSys sys;
    sys.Title = Oem(std::string(model.Title) + " #" + IntStr(index));
    for (const char* eq : model.Eq)
        if (*eq)
            sys.Eq[++sys.EqCount] = eq;
    // Now and then a longer, non-polynomial system of higher order.
    if (rng() % 7 == 0) {
        // Pads the system to six equations: a pendulum gets Y3' = C6*Y2-EXP(-Y3) up to Y6' =
        // C9*Y5-EXP(-Y6).
        while (sys.EqCount < 6) {
            const int i = sys.EqCount + 1;
            sys.Eq[std::size_t(i)] =
                "C" + IntStr(i + 3) + "*Y" + IntStr(i - 1) + "-EXP(-Y" + IntStr(i) + ")";
            ++sys.EqCount;
        }
    }
    // X1 is a whole number from 10 to 99. Changing the order or number of draws changes every
    // later system for the same seed.
    sys.X1 = 10 + static_cast<int>(rng() % 90);
    for (std::size_t i = 1; i <= sys.EqCount; ++i)
        sys.Y0[i] = value(rng);
    // All ten constants are drawn from [0.1, 30), whether the model uses them or not.
    for (std::size_t k = 1; k <= 10; ++k)
        sys.C[k] = value(rng);
    sys.Notes[1] = Oem(model.Note);
    if (rng() % 3 == 0)
        sys.Notes[2] = Oem("Параметры подобраны для хаотического режима");
    return sys;
}

// The first twenty files stay in root, and after that fifty consecutive indices share a leaf:
// index 1234 gives leaf 24, so root/Раздел 0/group2/set4.
fs::path DirectoryFor(const fs::path& root, int index)
{
    if (index < 20)
        return root;
    const int leaf = index / 50;
    return root / ("Раздел " + std::to_string(leaf / 100)) /
           ("group" + std::to_string(leaf / 10 % 10)) / ("set" + std::to_string(leaf % 10));
}

}  // namespace

void WriteSyntheticCatalogue(const std::string& root, int count, unsigned seed)
{
    std::mt19937 rng(seed);
    fs::path lastDir;
    for (int i = 0; i < count; ++i) {
        const fs::path dir = DirectoryFor(root, i);
        // Consecutive files mostly share a folder, so folders are created only when the folder
        // changes.
        if (i == 0 || dir != lastDir)
            fs::create_directories(dir);
        lastDir = dir;
        // Binary mode writes the bytes of EqnFileBytes without newline translation.
        std::ofstream(dir / ("SYS" + std::to_string(i) + ".EQN"), std::ios::binary)
            << EqnFileBytes(MakeSystem(rng, i));
    }
}

}  // namespace dovev::bench
