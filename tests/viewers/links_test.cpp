#include "viewers/links.h"

#include <gtest/gtest.h>

#include "localisation/translate.h"

namespace {

using namespace dovev;

TEST(LinksTest, TheEncyclopediaArticleFollowsTheInterfaceLanguage)
{
    EXPECT_EQ(EncyclopediaAddress(lmLangFile), "https://en.wikipedia.org/wiki/Dynamical_system");
    const std::string ru =
        "https://ru.wikipedia.org/wiki/"
        "\xD0\x94\xD0\xB8\xD0\xBD\xD0\xB0\xD0\xBC\xD0\xB8\xD1\x87\xD0\xB5\xD1\x81\xD0\xBA\xD0\xB0"
        "\xD1\x8F_\xD1\x81\xD0\xB8\xD1\x81\xD1\x82\xD0\xB5\xD0\xBC\xD0\xB0";
    // The same article, its name percent-encoded.
    std::string decoded;
    const std::string_view address = EncyclopediaAddress(lmBuiltIn);
    for (std::size_t i = 0; i < address.size(); ++i)
        if (address[i] == '%') {
            decoded += char(std::stoi(std::string(address.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            decoded += address[i];
        }
    EXPECT_EQ(decoded, ru);
    EXPECT_EQ(EncyclopediaAddress(0), EncyclopediaAddress(lmBuiltIn));
}

TEST(LinksTest, TheUserGuideHasAnAddressAndTheWarningNamesTheLink)
{
    EXPECT_FALSE(UserGuideAddress().empty());
    EXPECT_EQ(OpenLinkFailedText("http://a.org/x"), "Не удалось открыть ссылку http://a.org/x");
}

}  // namespace
