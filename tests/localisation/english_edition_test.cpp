// The English edition must translate every Russian text the program can show. The texts are
// taken from the string literals of the sources, so a new message without an English entry
// fails here with the list of what is missing.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "localisation/langtable.h"
#include "localisation/translate.h"
#include "sysdesc/textutil.h"

namespace dovev {
namespace {

bool HasCyrillic(std::string_view utf8)
{
    // U+0400 ... U+04FF are encoded with a lead byte D0 ... D3.
    return std::any_of(utf8.begin(), utf8.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b >= 0xD0 && b <= 0xD3;
    });
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The body of an ordinary literal with its escapes resolved; `pos` is past the opening quote
// and ends past the closing one.
std::string ReadLiteralBody(std::string_view src, std::size_t& pos)
{
    std::string out;
    while (pos < src.size() && src[pos] != '"') {
        char c = src[pos++];
        if (c != '\\' || pos >= src.size()) {
            out += c;
            continue;
        }
        c = src[pos++];
        switch (c) {
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'x': {
            int value = 0;
            while (pos < src.size() && HexValue(src[pos]) >= 0)
                value = value * 16 + HexValue(src[pos++]);
            out += char(value);
            break;
        }
        default:
            if (c >= '0' && c <= '7') {
                int value = c - '0';
                for (int k = 0; k < 2 && pos < src.size() && src[pos] >= '0' && src[pos] <= '7';
                     ++k)
                    value = value * 8 + (src[pos++] - '0');
                out += char(value);
            } else {
                out += c;  // \" \\ \' \?
            }
        }
    }
    ++pos;
    return out;
}

std::string ReadRawBody(std::string_view src, std::size_t& pos)
{
    const std::size_t open = src.find('(', pos);
    const std::string close = ")" + std::string(src.substr(pos, open - pos)) + "\"";
    const std::size_t end = src.find(close, open);
    std::string out(src.substr(open + 1, end - open - 1));
    pos = end + close.size();
    return out;
}

void SkipBlanksAndComments(std::string_view src, std::size_t& pos)
{
    for (;;) {
        while (pos < src.size() && std::isspace(static_cast<unsigned char>(src[pos])))
            ++pos;
        if (src.substr(pos, 2) == "//")
            pos = std::min(src.find('\n', pos), src.size());
        else if (src.substr(pos, 2) == "/*")
            pos = std::min(src.find("*/", pos) + 2, src.size());
        else
            return;
    }
}

// A literal starting at `pos` (a quote, or R" for a raw one, after an optional u8/L/u/U
// prefix that the caller has stepped over). Adjacent literals are one text, as in C++.
std::string ReadJoinedLiterals(std::string_view src, std::size_t& pos)
{
    std::string text;
    for (;;) {
        if (src[pos] == 'R') {
            pos += 2;
            text += ReadRawBody(src, pos);
        } else {
            ++pos;
            text += ReadLiteralBody(src, pos);
        }
        std::size_t next = pos;
        SkipBlanksAndComments(src, next);
        if (next < src.size() && (src[next] == '"' || src.substr(next, 2) == "R\"")) {
            pos = next;
            continue;
        }
        return text;
    }
}

bool IsIdentChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// R" after nothing or after one of the encoding prefixes, not the end of a longer name.
bool IsRawLiteralStart(std::string_view src, std::size_t pos)
{
    if (src.substr(pos, 2) != "R\"")
        return false;
    std::size_t start = pos;
    while (start > 0 && IsIdentChar(src[start - 1]))
        --start;
    const std::string_view prefix = src.substr(start, pos - start);
    return prefix.empty() || prefix == "u8" || prefix == "u" || prefix == "U" || prefix == "L";
}

// Every string literal of a C++ source, comments and character literals left out.
std::vector<std::string> StringLiterals(std::string_view src)
{
    std::vector<std::string> literals;
    std::size_t pos = 0;
    while (pos < src.size()) {
        const char c = src[pos];
        if (src.substr(pos, 2) == "//" || src.substr(pos, 2) == "/*") {
            SkipBlanksAndComments(src, pos);
        } else if (c == '\'') {
            // A character literal, or a digit separator inside a number.
            if (pos > 0 && std::isxdigit(static_cast<unsigned char>(src[pos - 1])) &&
                std::isxdigit(static_cast<unsigned char>(src[pos + 1])) && src[pos + 2] != '\'') {
                ++pos;
                continue;
            }
            ++pos;
            while (pos < src.size() && src[pos] != '\'')
                pos += src[pos] == '\\' ? 2 : 1;
            ++pos;
        } else if (c == '"' || IsRawLiteralStart(src, pos)) {
            literals.push_back(ReadJoinedLiterals(src, pos));
        } else {
            ++pos;
        }
    }
    return literals;
}

// The lines a window or message box shows of a literal: static texts are translated line
// by line, so every line must have its own entry.
std::vector<std::string> ShownLines(const std::string& literal)
{
    std::vector<std::string> lines;
    std::istringstream in(literal);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class EnglishEdition : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetSysMessageHandler([this](std::string_view text, std::string_view) { problems += text; });
        StartLocalisationFrom(DOVEV_ENGLISH_LNG);
        SetSysMessageHandler({});
    }
    void TearDown() override
    {
        SetSysMessageHandler([](std::string_view, std::string_view) {});
        StartLocalisationFrom("/nonexistent/KLV.LNG");
        SetSysMessageHandler({});
    }
    std::string problems;
};

TEST_F(EnglishEdition, LoadsWithinTheLimits)
{
    EXPECT_EQ(problems, "");
    EXPECT_EQ(LangMode(), lmLangFile);

    TLangTable table;
    ASSERT_EQ(LoadLangFile(DOVEV_ENGLISH_LNG, table, {}), lfOk);
    EXPECT_LT(table.Entries.size(), MaxLangEntries);
    std::istringstream file(ReadFile(DOVEV_ENGLISH_LNG));
    std::set<std::string> keys;
    int lineNo = 0;
    for (std::string line; std::getline(file, line);) {
        ++lineNo;
        ASSERT_FALSE(line.empty() || line.back() != '\r')
            << "line " << lineNo << " must end in CR LF";
        line.pop_back();
        if (line.front() == LangCommentMark)
            continue;
        const std::size_t sep = line.find(LangSeparator);
        ASSERT_NE(sep, std::string::npos) << "line " << lineNo << " has no separator";
        const std::string key = line.substr(0, sep);
        const std::string text = line.substr(sep + 1);
        EXPECT_LE(key.size(), 80u) << "line " << lineNo;
        EXPECT_FALSE(text.empty()) << "line " << lineNo;
        EXPECT_LE(text.size(), 80u) << "line " << lineNo;
        EXPECT_EQ(key, TrimStr(key)) << "line " << lineNo << ": blanks around a key never match";
        EXPECT_TRUE(std::none_of(text.begin(), text.end(), IsCyrLetter)) << "line " << lineNo;
        EXPECT_TRUE(keys.insert(key).second) << "line " << lineNo << " repeats a key";
    }
}

TEST_F(EnglishEdition, TranslatesEveryRussianTextOfTheProgram)
{
    ASSERT_EQ(LangMode(), lmLangFile);
    std::set<std::string> missing;
    int checked = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(DOVEV_SOURCE_DIR)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h"))
            continue;
        for (const std::string& literal : StringLiterals(ReadFile(entry.path())))
            for (const std::string& line : ShownLines(literal)) {
                if (!HasCyrillic(line) || line.starts_with(NoTranslateMark))
                    continue;
                ++checked;
                if (HasCyrillic(TranslateMsg(line)))
                    missing.insert(line + "   (" + entry.path().filename().string() + ")");
            }
    }
    EXPECT_GT(checked, 0) << "no Russian text found under " << DOVEV_SOURCE_DIR;
    std::string list;
    for (const std::string& text : missing)
        list += "  " + text + "\n";
    EXPECT_TRUE(missing.empty()) << "texts without an English entry in KLV.LNG:\n" << list;
}

// The scanner itself, on a source that holds every form a literal can take.
TEST(StringLiterals, FindsEveryLiteralOnceAndNothingElse)
{
    const std::string src = R"src(
        // "не текст" in a comment
        /* "и это" */ char q = '"'; int n = 1'000;
        auto a = "раз" "два";   // joined
        auto b = u8"три\n\x41\101\"";
        auto c = R"x(четыре "в кавычках")x";
        auto d = QStringLiteral("пять");
    )src";
    const std::vector<std::string> expected = {"раздва", "три\nAA\"", "четыре \"в кавычках\"",
                                               "пять"};
    EXPECT_EQ(StringLiterals(src), expected);
    EXPECT_EQ(ShownLines("один\r\nдва\n"), (std::vector<std::string>{"один", "два"}));
}

}  // namespace
}  // namespace dovev
