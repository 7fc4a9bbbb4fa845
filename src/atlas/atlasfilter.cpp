/*
 * Turns the text of an atlas filter, such as `lambda1 > 0 and (dim >= 2 or title ~ ring)`, into a
 * tree of conditions and tests rows against it. TParser reads the text one token ahead, with Next
 * lexing from pos_. It builds the tree by recursive descent in which "and" binds tighter than
 * "or"; each condition names a field of Fields, an operator, and a value or "none". The first
 * error met is kept with its byte offset, which Parse turns into a 1-based character. The finished
 * TFilterNode tree is read only: Matches walks it for each row, reading numbers, kinds, texts and
 * equilibrium types through the helpers at the top.
 */
#include "atlas/atlasfilter.h"

#include <QString>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "analysis/equilibria.h"
#include "atlas/atlastext.h"
#include "klv/phaselayers.h"
#include "localisation/translate.h"

namespace dovev {

namespace {

enum class TFieldType { ftNumber, ftKind, ftText, ftTypes };

struct TField {
    std::string_view Name;
    std::string_view Alias;
    TFieldType Type;
};

// The fields a filter may name. FindField looks a field up in ASCII lower case by Name, or by
// Alias when that is not empty, so "L1" and "lambda1" find one entry. Matches dispatches on Type,
// and NumberOf and TextOf dispatch on Name.
constexpr std::array<TField, 10> Fields = {{
    {"order", "", TFieldType::ftNumber},
    {"lambda1", "l1", TFieldType::ftNumber},
    {"dim", "dimension", TFieldType::ftNumber},
    {"period", "", TFieldType::ftNumber},
    {"equilibria", "eq", TFieldType::ftNumber},
    {"kind", "", TFieldType::ftKind},
    {"title", "", TFieldType::ftText},
    {"folder", "", TFieldType::ftText},
    {"name", "", TFieldType::ftText},
    {"types", "", TFieldType::ftTypes},
}};

// opContains is "~". Compare gives false for it, and the parser keeps it off number fields.
enum class TOp { opEq, opNe, opLt, opLe, opGt, opGe, opContains };

// Names other than the first four fall through to the equilibrium count, which serves
// "equilibria". An empty EquilibriumCount gives nullopt, which "= none" tests for.
std::optional<double> NumberOf(const TAtlasRow& row, std::string_view field)
{
    if (field == "order")
        return row.Order;
    if (field == "lambda1")
        return row.Lambda1;
    if (field == "dim")
        return row.Dimension;
    if (field == "period")
        return row.Period;
    if (row.EquilibriumCount)
        return *row.EquilibriumCount;
    return std::nullopt;
}

std::string TextOf(const TAtlasRow& row, std::string_view field)
{
    // As in NumberOf, the last branch serves "name".
    if (field == "title")
        return row.Title;
    if (field == "folder")
        return row.Folder();
    return row.Name();
}

QString Folded(std::string_view text)
{
    // Both sides of every text comparison go through this, so letter case never matters, Cyrillic
    // included; the bytes are read as UTF-8.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toCaseFolded();
}

// A kind's name as compared: letter case, hyphens and runs of blanks do not matter, so that
// "limit-cycle", "Limit cycle" and "предельный  цикл" are each one name.
QString KindKey(std::string_view text)
{
    // Once each '-' is a blank, simplified trims the ends and collapses each run of whitespace to
    // one space: " limit--cycle " keys as "limit cycle".
    return Folded(text).replace('-', ' ').simplified();
}

// The kind a filter names: by the file's word, by its Russian name or by its name in the
// language of the program (as the table shows it).
std::optional<TAttractorKind> KindOfName(std::string_view name)
{
    const QString key = KindKey(name);
    // akNotComputed is skipped, so no spelling names it; a filter asks for it with "none". The
    // first kind whose word, Russian name or translated text gives the same key wins.
    for (int k = 0; k <= static_cast<int>(TAttractorKind::akFailed); ++k) {
        const auto kind = static_cast<TAttractorKind>(k);
        if (kind == TAttractorKind::akNotComputed)
            continue;
        if (key == KindKey(AttractorKindWord(kind)) || key == KindKey(AttractorKindRussian(kind)) ||
            key == KindKey(AttractorKindText(kind)))
            return kind;
    }
    return std::nullopt;
}

// The names of the kinds in the language of the program, for a message.
std::string KindNames()
{
    std::string names;
    // Each kind from 1 to akFailed in the program's language, then "none", which a kind condition
    // takes for rows never computed.
    for (int k = 1; k <= static_cast<int>(TAttractorKind::akFailed); ++k)
        names += AttractorKindText(static_cast<TAttractorKind>(k)) + ", ";
    return names + "none";
}

// An equilibrium's type as the file keeps it and as the window shows it.
bool TypeMatches(const std::string& type, const QString& text, bool contains)
{
    // `text` arrives folded from the parser. The stored type is tried as it is, then by its
    // display text when EquilibriumTypeOfName knows it, so a condition in either form matches.
    // With `contains`, a part of either is enough.
    const std::optional<TEquilibriumType> known = EquilibriumTypeOfName(type);
    for (const QString& name :
         {Folded(type), known ? Folded(EquilibriumKindText(*known)) : QString()}) {
        if (name.isEmpty())
            continue;
        if (contains ? name.contains(text) : name == text)
            return true;
    }
    return false;
}

bool Compare(double a, TOp op, double b)
{
    switch (op) {
    case TOp::opEq:
        return a == b;
    case TOp::opNe:
        return a != b;
    case TOp::opLt:
        return a < b;
    case TOp::opLe:
        return a <= b;
    case TOp::opGt:
        return a > b;
    case TOp::opGe:
        return a >= b;
    case TOp::opContains:
        return false;
    }
    return false;
}

}  // namespace

// A condition or a join of two; a tree built once and read for every row.
struct TFilterNode {
    enum TKind { nkAnd, nkOr, nkCondition } Kind = nkCondition;
    // Left and Right are set only on nkAnd and nkOr nodes, and Field only on conditions; Matches
    // reads each only on its kind of node.
    std::shared_ptr<const TFilterNode> Left, Right;
    // A condition:
    const TField* Field = nullptr;
    TOp Op = TOp::opEq;
    bool None = false;  // the value is "none": not computed
    double Number = 0;
    // The attractor kind of a kind condition, as Kind already names the node's own kind.
    TAttractorKind Kind2 = TAttractorKind::akNotComputed;
    QString Text;  // case-folded

    bool Matches(const TAtlasRow& row) const
    {
        // And and or evaluate left to right and stop early.
        if (Kind == nkAnd)
            return Left->Matches(row) && Right->Matches(row);
        if (Kind == nkOr)
            return Left->Matches(row) || Right->Matches(row);
        switch (Field->Type) {
        case TFieldType::ftNumber: {
            const std::optional<double> value = NumberOf(row, Field->Name);
            // With "none" the operator is only = or !=. "dim = none" holds where the row has no
            // value, and "dim != none" where it has one. Without "none", a row with no value fails
            // every comparison, != included.
            if (None)
                return (Op == TOp::opEq) == !value;
            return value && Compare(*value, Op, Number);
        }
        case TFieldType::ftKind:
            // A kind that was not computed matches only a "none" condition, so "kind != failed"
            // leaves out rows never computed.
            if (!None && row.Kind == TAttractorKind::akNotComputed)
                return false;
            if (None)
                return (Op == TOp::opEq) == (row.Kind == TAttractorKind::akNotComputed);
            // Only = and != reach here; != holds for every computed kind other than Kind2.
            return (Op == TOp::opEq) == (row.Kind == Kind2);
        case TFieldType::ftText: {
            const QString value = Folded(TextOf(row, Field->Name));
            // Text was folded when parsed and the row's value is folded here, so "title ~ Ring"
            // finds "ring" anywhere in the title.
            if (Op == TOp::opContains)
                return value.contains(Text);
            return (Op == TOp::opEq) == (value == Text);
        }
        case TFieldType::ftTypes: {
            // Types exist only when the equilibria were counted. "types = none" tests that the
            // count is missing, and every other condition fails for such a row.
            if (None)
                return (Op == TOp::opEq) == !row.EquilibriumCount;
            if (!row.EquilibriumCount)
                return false;
            const bool any = std::any_of(row.EquilibriumTypes.begin(), row.EquilibriumTypes.end(),
                                         [this](const std::string& type) {
                                             return TypeMatches(type, Text, Op == TOp::opContains);
                                         });
            // = and ~ hold when some type matches, and != holds when none does. For a row with
            // types A and B, "types != B" is false.
            return Op == TOp::opNe ? !any : any;
        }
        }
        return false;
    }
};

namespace {

struct TToken {
    // At is where the token starts after blanks, used as an error's position. For tkBad, Text
    // holds the message to show.
    enum TKind { tkWord, tkNumber, tkText, tkOp, tkOpen, tkClose, tkEnd, tkBad } Kind = tkEnd;
    std::string Text;  // the word, the unquoted text, the operator
    double Number = 0;
    std::size_t At = 0;  // byte offset
};

bool WordByte(unsigned char c)
{
    // Every byte of a multi-byte UTF-8 character is 0x80 or above, so a Cyrillic word lexes as one
    // word. '-' and '.' keep "limit-cycle" and "1.5" whole.
    return std::isalnum(c) || c == '_' || c == '-' || c == '.' || c >= 0x80;
}

class TParser {
public:
    // The first token is read here, so token_ is always the current token, not yet consumed.
    explicit TParser(std::string_view text) : text_(text) { Next(); }

    using TNode = std::shared_ptr<const TFilterNode>;

    // filter := or-expr end
    TNode Filter()
    {
        TNode node = OrExpr();
        // Tokens left over make the whole filter fail. A null node already carries its error.
        if (node && token_.Kind != TToken::tkEnd)
            return Fail(token_.Kind == TToken::tkClose
                            ? TranslateMsg("закрывающая скобка без открывающей")
                            : TranslateMsg("ожидается \"and\" или \"or\""));
        return node;
    }

    // Set once, by the first failure; each rule then returns null up the chain.
    std::string Error;
    std::size_t ErrorAt = 0;

private:
    // or-expr := and-expr { "or" and-expr }
    TNode OrExpr()
    {
        TNode left = AndExpr();
        while (left && IsKeyword("or")) {
            Next();
            TNode right = AndExpr();
            if (!right)
                return nullptr;
            // Joins associate to the left: "a or b or c" is ((a or b) or c).
            left = Join(TFilterNode::nkOr, left, right);
        }
        return left;
    }

    // and-expr := condition { "and" condition }
    TNode AndExpr()
    {
        // Conditions are joined by "and" before OrExpr sees "or", so "a or b and c" means a or (b
        // and c).
        TNode left = Condition();
        while (left && IsKeyword("and")) {
            Next();
            TNode right = Condition();
            if (!right)
                return nullptr;
            left = Join(TFilterNode::nkAnd, left, right);
        }
        return left;
    }

    // condition := "(" or-expr ")" | field operator value
    TNode Condition()
    {
        if (token_.Kind == TToken::tkOpen) {
            // The opening bracket's offset is kept, so an unclosed bracket is reported where it
            // opened.
            const std::size_t open = token_.At;
            Next();
            TNode inner = OrExpr();
            if (!inner)
                return nullptr;
            if (token_.Kind != TToken::tkClose) {
                if (token_.Kind == TToken::tkEnd)
                    return FailAt(open, TranslateMsg("эта скобка не закрыта"));
                return Expected(TranslateMsg("ожидается \")\""));
            }
            Next();
            return inner;
        }
        if (token_.Kind != TToken::tkWord)
            return Expected(TranslateMsg("ожидается поле") +
                            " (order, kind, lambda1, dim, period, equilibria, types, title, "
                            "folder, name)");
        // Keywords lex as words, so "and" or "or" where a field belongs gets its own message.
        if (IsKeyword("and") || IsKeyword("or"))
            return Fail(TranslateMsg("ожидается поле перед") + " \"" + token_.Text + "\"");
        const TField* field = FindField(token_.Text);
        if (!field)
            return Fail(TranslateMsg("неизвестное поле") + " \"" + token_.Text + "\"");
        Next();
        if (token_.Kind != TToken::tkOp)
            return Expected(TranslateMsg("ожидается операция") + " (= != < <= > >= ~)");
        auto node = std::make_shared<TFilterNode>();
        node->Field = field;
        node->Op = OpOf(token_.Text);
        // `ordering` counts ~ too, as ~ is neither = nor !=. The next check therefore refuses <,
        // <=, > and >= on kinds, texts and types, and "none" after ~ fails as ordering.
        const bool ordering = node->Op != TOp::opEq && node->Op != TOp::opNe;
        if (ordering && node->Op != TOp::opContains && field->Type != TFieldType::ftNumber)
            return Fail("\"" + std::string(field->Name) + "\" " +
                        TranslateMsg("допускает только = и != (и ~ для текста)"));
        if (node->Op == TOp::opContains && field->Type != TFieldType::ftText &&
            field->Type != TFieldType::ftTypes)
            return Fail(TranslateMsg("\"~\" только для текстов"));
        Next();
        // "none" is a word in any ASCII case. A quoted "none" is text and compares literally.
        if (token_.Kind == TToken::tkWord && Lower(token_.Text) == "none") {
            if (ordering)
                return Fail("\"none\" " + TranslateMsg("допускает только = и !="));
            if (field->Type == TFieldType::ftText)
                return Fail("\"" + std::string(field->Name) + "\" " + TranslateMsg("есть всегда"));
            node->None = true;
            Next();
            return node;
        }
        switch (field->Type) {
        case TFieldType::ftNumber:
            if (token_.Kind != TToken::tkNumber)
                return Expected(TranslateMsg("ожидается число"));
            node->Number = token_.Number;
            break;
        case TFieldType::ftKind: {
            // KindValue may take two words; on success token_ stands on the last one, which the
            // Next below passes.
            const std::optional<TAttractorKind> kind = KindValue();
            if (!kind)
                return Expected(TranslateMsg("ожидается вид аттрактора") + ": " + KindNames());
            node->Kind2 = *kind;
            break;
        }
        case TFieldType::ftText:
        case TFieldType::ftTypes:
            // A number is taken as text in its written form, sign included, so "name = 3" compares
            // with "3".
            if (token_.Kind != TToken::tkWord && token_.Kind != TToken::tkText &&
                token_.Kind != TToken::tkNumber)
                return Expected(TranslateMsg("ожидается слово или \"текст в кавычках\""));
            node->Text = Folded(token_.Text);
            break;
        }
        Next();
        return node;
    }

    static TNode Join(TFilterNode::TKind kind, TNode left, TNode right)
    {
        auto node = std::make_shared<TFilterNode>();
        node->Kind = kind;
        node->Left = std::move(left);
        node->Right = std::move(right);
        return node;
    }

    static const TField* FindField(const std::string& word)
    {
        const std::string lower = Lower(word);
        for (const TField& field : Fields)
            if (lower == field.Name || (!field.Alias.empty() && lower == field.Alias))
                return &field;
        return nullptr;
    }

    static TOp OpOf(std::string_view op)
    {
        if (op == "=")
            return TOp::opEq;
        if (op == "!=")
            return TOp::opNe;
        if (op == "<")
            return TOp::opLt;
        if (op == "<=")
            return TOp::opLe;
        if (op == ">")
            return TOp::opGt;
        if (op == ">=")
            return TOp::opGe;
        // Any other operator text is "~", the only one left that the lexer makes: a lone "!"
        // becomes an error token.
        return TOp::opContains;
    }

    static std::string Lower(std::string text)
    {
        // ASCII only: fields and keywords are ASCII, and other bytes pass unchanged.
        for (char& c : text)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return text;
    }

    bool IsKeyword(std::string_view word) const
    {
        return token_.Kind == TToken::tkWord && Lower(token_.Text) == word;
    }

    // A kind named by one word or by two ("предельный цикл", "limit cycle"), or quoted; the
    // token after it is current when it is one, and nothing is taken when it is not.
    std::optional<TAttractorKind> KindValue()
    {
        if (token_.Kind == TToken::tkText)
            return KindOfName(token_.Text);
        if (token_.Kind != TToken::tkWord)
            return std::nullopt;
        if (const std::optional<TAttractorKind> kind = KindOfName(token_.Text))
            return kind;
        // The lexer holds only one token, so to look a word ahead pos_ and token_ are saved. Both
        // are restored when the two words name no kind, and the caller then reports at the first
        // word. In "kind = limit cycle", "limit" alone fails and "limit cycle" matches.
        const std::size_t pos = pos_;
        const TToken first = token_;
        Next();
        // A keyword is never the second word, so "X and ..." is not read as a kind's name.
        if (token_.Kind == TToken::tkWord && !IsKeyword("and") && !IsKeyword("or"))
            if (const std::optional<TAttractorKind> kind =
                    KindOfName(first.Text + " " + token_.Text))
                return kind;
        pos_ = pos;
        token_ = first;
        return std::nullopt;
    }

    TNode Fail(const std::string& message)
    {
        // A bad token's own message, such as an unclosed quote or a malformed number, replaces the
        // expected thing, as it is the real reason.
        if (token_.Kind == TToken::tkBad)
            return FailAt(token_.At, token_.Text);
        return FailAt(token_.At, message);
    }
    // What was expected, and that the filter ended where it was.
    TNode Expected(const std::string& message)
    {
        if (token_.Kind == TToken::tkEnd)
            return Fail(message + ", " + TranslateMsg("а условие кончилось"));
        return Fail(message);
    }
    TNode FailAt(std::size_t at, const std::string& message)
    {
        // Only the first failure is kept; later ones on the way out leave it as it is.
        if (Error.empty()) {
            Error = message;
            ErrorAt = at;
        }
        return nullptr;
    }

    void Next()
    {
        std::size_t i = pos_;
        // Only spaces and tabs separate tokens; a newline lexes as an unknown sign.
        while (i < text_.size() && (text_[i] == ' ' || text_[i] == '\t'))
            ++i;
        token_ = TToken{};
        token_.At = i;
        if (i == text_.size()) {
            token_.Kind = TToken::tkEnd;
            pos_ = i;
            return;
        }
        const char c = text_[i];
        const auto at = [this](std::size_t k) { return k < text_.size() ? text_[k] : '\0'; };
        if (c == '(' || c == ')') {
            token_.Kind = c == '(' ? TToken::tkOpen : TToken::tkClose;
            pos_ = i + 1;
            return;
        }
        if (c == '=' || c == '<' || c == '>' || c == '!' || c == '~') {
            std::size_t end = i + 1;
            // <=, >= and != are two bytes. "==" lexes as two "=" tokens, and the second fails as a
            // value.
            if ((c == '<' || c == '>' || c == '!') && at(end) == '=')
                ++end;
            token_.Kind = TToken::tkOp;
            token_.Text = std::string(text_.substr(i, end - i));
            if (token_.Text == "!") {
                token_.Kind = TToken::tkBad;
                token_.Text = TranslateMsg("\"!\" без \"=\"");
            }
            pos_ = end;
            return;
        }
        if (c == '"') {
            // There are no escapes: text runs to the next quote. An unclosed quote consumes the
            // rest, so lexing ends there.
            const std::size_t close = text_.find('"', i + 1);
            if (close == std::string_view::npos) {
                token_.Kind = TToken::tkBad;
                token_.Text = TranslateMsg("кавычки не закрыты");
                pos_ = text_.size();
                return;
            }
            token_.Kind = TToken::tkText;
            token_.Text = std::string(text_.substr(i + 1, close - i - 1));
            pos_ = close + 1;
            return;
        }
        // A sign starts a number only before a digit or '.', so "-x" stays a word and "-1" is a
        // number.
        const bool signedNumber =
            (c == '-' || c == '+') &&
            (std::isdigit(static_cast<unsigned char>(at(i + 1))) || at(i + 1) == '.');
        if (signedNumber || std::isdigit(static_cast<unsigned char>(c)) || c == '.') {
            std::size_t end = i + 1;
            // The number runs over all word bytes, so "12abc" or "1.2.3" is taken whole and
            // refused below rather than split.
            while (end < text_.size() && WordByte(static_cast<unsigned char>(text_[end])))
                ++end;
            // An exponent's sign: 1e-3 and 2E+5 are one number.
            while (end < text_.size() && (text_[end] == '+' || text_[end] == '-') &&
                   (text_[end - 1] == 'e' || text_[end - 1] == 'E')) {
                ++end;
                while (end < text_.size() && WordByte(static_cast<unsigned char>(text_[end])))
                    ++end;
            }
            // from_chars takes a leading '-' but not '+', so a '+' is dropped. The whole span must
            // be read and the value finite; 1e999 is refused, being out of range.
            const std::string_view number =
                text_.substr(c == '+' ? i + 1 : i, end - (c == '+' ? i + 1 : i));
            double value = 0;
            const auto [stop, error] =
                std::from_chars(number.data(), number.data() + number.size(), value);
            // The written form is kept for the error message and for use as text.
            token_.Text = std::string(text_.substr(i, end - i));
            pos_ = end;
            if (error != std::errc() || stop != number.data() + number.size() ||
                !std::isfinite(value)) {
                token_.Kind = TToken::tkBad;
                token_.Text = "\"" + token_.Text + "\" " + TranslateMsg("не число");
                return;
            }
            token_.Kind = TToken::tkNumber;
            token_.Number = value;
            return;
        }
        if (WordByte(static_cast<unsigned char>(c))) {
            std::size_t end = i + 1;
            while (end < text_.size() && WordByte(static_cast<unsigned char>(text_[end])))
                ++end;
            token_.Kind = TToken::tkWord;
            token_.Text = std::string(text_.substr(i, end - i));
            pos_ = end;
            return;
        }
        // Any other byte, a comma for one, is a one-byte error token.
        token_.Kind = TToken::tkBad;
        token_.Text = TranslateMsg("непонятный знак") + " \"" + std::string(1, c) + "\"";
        pos_ = i + 1;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    TToken token_;
};

// The 1-based character of a byte offset in UTF-8.
int CharacterAt(std::string_view text, std::size_t byte)
{
    // Counts the bytes before `byte` that are not UTF-8 continuation bytes. For "имя = 1" at byte
    // 7, the three two-byte letters and the blank count 4, so '=' is character 5.
    int characters = 1;
    for (std::size_t i = 0; i < byte && i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            ++characters;
    return characters;
}

}  // namespace

TAtlasFilter TAtlasFilter::Parse(std::string_view text)
{
    TAtlasFilter filter;
    // Blank text gives a filter with no tree and no error, which matches every row.
    if (text.find_first_not_of(" \t") == std::string_view::npos)
        return filter;
    TParser parser(text);
    filter.root_ = parser.Filter();
    if (!filter.root_) {
        // A generic message is used only when no rule recorded one.
        filter.error_ = parser.Error.empty() ? TranslateMsg("условие не понято") : parser.Error;
        filter.errorPosition_ = CharacterAt(text, parser.ErrorAt);
    }
    return filter;
}

bool TAtlasFilter::Matches(const TAtlasRow& row) const
{
    // A filter that failed to parse matches no row; one without a tree matches every row.
    if (!Ok())
        return false;
    return !root_ || root_->Matches(row);
}

}  // namespace dovev
