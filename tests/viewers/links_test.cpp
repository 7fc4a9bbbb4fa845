/*
 * Checks the link helpers: which encyclopedia article goes with the interface language, where the
 * user guide is found from the folder the program runs in, and what the warning says when the
 * desktop's link handler fails. The guide tests create real build and install folders in a
 * temporary directory, so relative install paths are resolved against an existing folder.
 */
#include "viewers/links.h"

#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>

#include "localisation/translate.h"

namespace {

using namespace dovev;

TEST(LinksTest, TheEncyclopediaArticleFollowsTheInterfaceLanguage)
{
    // lmLangFile gives the English article.
    EXPECT_EQ(EncyclopediaAddress(lmLangFile), "https://en.wikipedia.org/wiki/Dynamical_system");
    const std::string ru =
        "https://ru.wikipedia.org/wiki/"
        "\xD0\x94\xD0\xB8\xD0\xBD\xD0\xB0\xD0\xBC\xD0\xB8\xD1\x87\xD0\xB5\xD1\x81\xD0\xBA\xD0\xB0"
        "\xD1\x8F_\xD1\x81\xD0\xB8\xD1\x81\xD1\x82\xD0\xB5\xD0\xBC\xD0\xB0";
    // The same article, its name percent-encoded.
    std::string decoded;
    // The loop undoes the percent-encoding. Each %XX becomes one byte: %41 is stoi("41", 16) = 65,
    // the byte 'A'. Then i += 2 skips the two hex digits, and the loop's ++i moves past them.
    const std::string_view address = EncyclopediaAddress(lmBuiltIn);
    for (std::size_t i = 0; i < address.size(); ++i)
        if (address[i] == '%') {
            decoded += char(std::stoi(std::string(address.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            decoded += address[i];
        }
    EXPECT_EQ(decoded, ru);
    // A language value of 0 falls back to the same article as lmBuiltIn.
    EXPECT_EQ(EncyclopediaAddress(0), EncyclopediaAddress(lmBuiltIn));
}

TEST(LinksTest, TheGuideIsTheWebAddressOrTheReadmeBesideTheProgramsWhereverTheyRun)
{
    QTemporaryDir tmp;
    const std::string root = tmp.path().toStdString();
    const std::string build = root + "/src tree/build/bin";
    // From .../opt/x/lib/dovev, the relative ../../share/doc/dovev/README.md climbs two folders to
    // .../opt/x and ends at .../opt/x/share/doc/dovev/README.md.
    const std::string installed = root + "/opt/x/lib/dovev";
    std::filesystem::create_directories(build);
    std::filesystem::create_directories(installed);
    // No web address is set yet, so each answer below is a file: address.
    TGuidePlaces places{"", build, root + "/src tree/README.md", "../../share/doc/dovev/README.md"};

    // From the build folder the source tree's README is used, with the space in its path left as
    // it is.
    EXPECT_EQ(UserGuideAddress(build, places), "file://" + root + "/src tree/README.md");
    // A trailing slash on the program folder gives the same answer.
    EXPECT_EQ(UserGuideAddress(build + "/", places), "file://" + root + "/src tree/README.md");
    // Installed, the build machine's sources are never named.
    EXPECT_EQ(UserGuideAddress(installed, places),
              "file://" + root + "/opt/x/share/doc/dovev/README.md");
    // Once a web address is set, it is used from both folders.
    places.WebAddress = "https://dovev.example/guide";
    EXPECT_EQ(UserGuideAddress(installed, places), "https://dovev.example/guide");
    EXPECT_EQ(UserGuideAddress(build, places), "https://dovev.example/guide");

    // As built: from the build folder, the README of these sources.
    EXPECT_EQ(UserGuideAddress(DOVEV_BUILD_PROGRAM_DIR), "file://" DOVEV_TEST_SOURCE_README);
}

TEST(LinksTest, TheWarningNamesTheLinkAndHowItsHandlerEnded)
{
    // With no handler result the text only names the link. An exit code of 4 and a crash each add
    // their own note.
    EXPECT_EQ(OpenLinkFailedText("http://a.org/x"), "Не удалось открыть ссылку http://a.org/x");
    EXPECT_EQ(OpenLinkFailedText("www.b.ru", {true, false, 4}),
              "Не удалось открыть ссылку www.b.ru (код завершения 4)");
    EXPECT_EQ(OpenLinkFailedText("www.b.ru", {true, true, 0}),
              "Не удалось открыть ссылку www.b.ru (программа открытия ссылок прервана)");
}

}  // namespace
