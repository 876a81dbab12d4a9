// SPDX-License-Identifier: GPL-3.0-or-later
// A tokenizer and a recursive descent over the accepted forms; every token is checked before
// it becomes a piece, and numbers are written back only when they are plain digits.
#include "shell/db/SqlExpression.h"

#include <array>
#include <string_view>

#include "common/cp1251.h"

using namespace common::literals;

namespace vornik::db {

namespace {

// An unquoted name and a double-quoted one are separate kinds because only a Word is matched
// against keywords and functions. A Quoted token always becomes a column, so "select" in double
// quotes is accepted as a name while bare select is refused.
enum class Tok { End, Word, Quoted, Number, String, Op };

struct Token {
    Tok Kind = Tok::End;
    std::string Text;  // Word lower-cased; Quoted and String their values; Op and Number as written
};

// Works on single bytes. From 0x80 up, a byte counts as a letter only if its lower and upper case
// differ, so a caseless sign there cannot start or continue a word.
bool IsLetter(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_') return true;
    return c >= 0x80 && common::AnsiLower(static_cast<char>(c)) != common::AnsiUpper(static_cast<char>(c));
}
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// The complete list of callable functions: any other unquoted name followed by "(" is refused.
// Entries must be lower case, because In compares exactly and word tokens are already lower-cased.
constexpr std::array<std::string_view, 12> kFunctions = {"abs",   "round", "trunc", "floor", "ceil",     "length",
                                                         "upper", "lower", "substr", "trim", "coalesce", "nullif"};

// Words that would start another clause or statement: named in the refusal.
constexpr std::array<std::string_view, 24> kStatementWords = {
    "select", "from",   "where",  "union",  "intersect", "except",  "insert", "update",
    "delete", "drop",   "create", "alter",  "with",      "into",    "values", "table",
    "grant",  "revoke", "commit", "begin",  "rollback",  "set",     "copy",   "execute"};

template <std::size_t N>
bool In(const std::array<std::string_view, N>& list, std::string_view w) {
    for (std::string_view x : list)
        if (x == w) return true;
    return false;
}

// Good for one parse: nothing resets the tokens or the position. Each grammar method consumes its
// tokens and appends matching pieces in source order, returning false with why_ set as soon as
// something does not fit. No tree is built, and pieces written before a failure stay in the
// output.
class Parser {
public:
    Parser(const std::string& text, ParsedExpression& out) : s_(text), out_(out) {}

    bool Parse(std::string& why) {
        // The whole text is tokenized before any grammar check, so a forbidden character at the
        // very end is reported ahead of a grammar mistake near the beginning.
        if (!Tokenize(why)) return false;
        if (tokens_.empty() || tokens_.front().Kind == Tok::End) return Fail("выражение пусто"_cp, why);
        if (!Expr()) {
            why = why_;
            return false;
        }
        // Expr stops at the first token it cannot use, so success there does not mean that
        // everything was read. For "a b" it accepts a, and this check refuses the b.
        if (Peek().Kind != Tok::End) {
            Unexpected();
            why = why_;
            return false;
        }
        return true;
    }

private:
    static bool Fail(const std::string& reason, std::string& why) {
        why = reason;
        return false;
    }

    bool Tokenize(std::string& why) {
        std::size_t i = 0;
        const std::size_t n = s_.size();
        while (i < n) {
            const unsigned char c = static_cast<unsigned char>(s_[i]);
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                ++i;
                continue;
            }
            // Reached only outside quotes, since the quoted branch below consumes its contents
            // whole: 'a;b' is a valid string. The same holds for the comment marks on the next
            // check.
            if (c == ';') return Fail("знак \";\" не допускается"_cp, why);
            if ((c == '-' && i + 1 < n && s_[i + 1] == '-') || (c == '/' && i + 1 < n && s_[i + 1] == '*'))
                return Fail("комментарии не допускаются"_cp, why);
            Token t;
            if (IsLetter(c)) {
                std::size_t j = i;
                while (j < n && (IsLetter(static_cast<unsigned char>(s_[j])) || IsDigit(static_cast<unsigned char>(s_[j]))))
                    ++j;
                t.Kind = Tok::Word;
                // Folding makes keywords match in any case, but it also folds unquoted column
                // names: Price becomes price. Double quotes keep a name's case.
                t.Text = common::AnsiLowerCase(std::string_view(s_).substr(i, j - i));
                i = j;
            } else if (IsDigit(c) || (c == '.' && i + 1 < n && IsDigit(static_cast<unsigned char>(s_[i + 1])))) {
                std::size_t j = i;
                while (j < n && IsDigit(static_cast<unsigned char>(s_[j]))) ++j;
                if (j < n && s_[j] == '.') {
                    ++j;
                    while (j < n && IsDigit(static_cast<unsigned char>(s_[j]))) ++j;
                }
                // The exponent is taken only if a digit follows the "e" and its optional sign. In
                // "1e5" j moves past the 5; in "1e+" it stays on the "e", which the letter check
                // below then refuses as a bad number. That check also stops "12abc" from being
                // read as 12 followed by a name.
                if (j < n && (s_[j] == 'e' || s_[j] == 'E')) {
                    std::size_t k = j + 1;
                    if (k < n && (s_[k] == '+' || s_[k] == '-')) ++k;
                    if (k < n && IsDigit(static_cast<unsigned char>(s_[k]))) {
                        while (k < n && IsDigit(static_cast<unsigned char>(s_[k]))) ++k;
                        j = k;
                    }
                }
                if (j < n && IsLetter(static_cast<unsigned char>(s_[j])))
                    return Fail("неверное число "_cp + s_.substr(i, j - i + 1), why);
                t.Kind = Tok::Number;
                t.Text = s_.substr(i, j - i);
                i = j;
            } else if (c == '\'' || c == '"') {
                const char q = static_cast<char>(c);
                std::string v;
                std::size_t j = i + 1;
                bool closed = false;
                while (j < n) {
                    if (s_[j] == q) {
                        // A doubled quote stands for one quote character and does not close the
                        // token: 'it''s' gives it's. A backslash has no special meaning here.
                        if (j + 1 < n && s_[j + 1] == q) {
                            v += q;
                            j += 2;
                            continue;
                        }
                        closed = true;
                        ++j;
                        break;
                    }
                    v += s_[j++];
                }
                if (!closed) return Fail(q == '\'' ? "незакрытая строка"_cp : "незакрытое имя в кавычках"_cp, why);
                // An empty string literal is a valid value, but an empty column name is not.
                if (q == '"' && v.empty()) return Fail("пустое имя в кавычках"_cp, why);
                t.Kind = q == '\'' ? Tok::String : Tok::Quoted;
                t.Text = std::move(v);
                i = j;
            } else {
                // Two-character operators are tried first, so "<=" is not split into "<" and "=".
                // The last three are listed only to be refused by name; without its entry, "=="
                // would pass as two "=" tokens.
                static constexpr std::array<std::string_view, 8> twoChar = {"||", "<>", "!=", "<=", ">=", "==", "::", ":="};
                std::string_view op;
                if (i + 1 < n) {
                    const std::string_view two = std::string_view(s_).substr(i, 2);
                    if (In(twoChar, two)) op = two;
                }
                if (op == "==" || op == "::" || op == ":=") return Fail("знак "_cp + std::string(op) + " не допускается"_cp, why);
                if (op.empty()) {
                    if (std::string_view("+-*/%()=<>,").find(static_cast<char>(c)) == std::string_view::npos)
                        return Fail("знак "_cp + std::string(1, static_cast<char>(c)) + " не допускается"_cp, why);
                    op = std::string_view(s_).substr(i, 1);
                }
                t.Kind = Tok::Op;
                // Only the token text changes from "!=" to "<>". The variable op keeps the source
                // spelling, and its size moves the position on.
                t.Text = std::string(op == "!=" ? std::string_view("<>") : op);
                i += op.size();
            }
            tokens_.push_back(std::move(t));
        }
        // The End token closes the list, and Peek returns it for any position past the end, so
        // lookahead needs no bounds checks. Peek relies on this: it must not be called before
        // Tokenize has succeeded.
        tokens_.push_back(Token{});
        return true;
    }

    const Token& Peek(std::size_t ahead = 0) const {
        const std::size_t at = pos_ + ahead;
        return at < tokens_.size() ? tokens_[at] : tokens_.back();
    }
    bool IsOp(const char* op, std::size_t ahead = 0) const {
        return Peek(ahead).Kind == Tok::Op && Peek(ahead).Text == op;
    }
    bool IsWord(const char* w, std::size_t ahead = 0) const {
        return Peek(ahead).Kind == Tok::Word && Peek(ahead).Text == w;
    }
    // For SQL text only: fixed keywords, accepted operators, numbers, and function or type names
    // from the lists. String values and column names are pushed as Text and Column pieces instead,
    // so whoever assembles the query can tell them apart.
    void Emit(const std::string& sql) { out_.Pieces.push_back({SqlPiece::Kind::Sql, sql}); }

    // Sets the reason from the current token without consuming it. It returns false in every case,
    // so callers can write "return Unexpected()".
    bool Unexpected() {
        const Token& t = Peek();
        if (t.Kind == Tok::End) why_ = "выражение оборвано"_cp;
        else if (t.Kind == Tok::Word && In(kStatementWords, t.Text))
            why_ = "подзапросы и другие предложения SQL не допускаются (слово "_cp + t.Text + ")";
        else
            why_ = "лишний текст: "_cp + (t.Kind == Tok::String ? "'" + t.Text + "'" : t.Text);
        return false;
    }
    bool Expect(const char* op) {
        if (!IsOp(op)) return Unexpected();
        ++pos_;
        Emit(op);
        return true;
    }
    // The two arguments differ on purpose: w is the lower-case word to match, sql is what gets
    // written, including any spaces around it.
    bool ExpectWord(const char* w, const char* sql) {
        if (!IsWord(w)) return Unexpected();
        ++pos_;
        Emit(sql);
        return true;
    }

    // Nesting is bounded so a hostile text cannot exhaust the stack.
    struct Depth {
        // One counter is shared by Expr, Not and Unary, and the destructor lowers it on every
        // return path. The outermost Expr is level 1 and each parenthesis adds one, so 63 nested
        // parentheses around a column pass and a 64th is refused.
        Parser& p;
        explicit Depth(Parser& parser) : p(parser) { ++p.depth_; }
        ~Depth() { --p.depth_; }
    };

    // Entry to the precedence chain, loosest first: OR, AND, NOT, comparison, additive,
    // multiplicative, sign, primary. Parentheses, function arguments, CASE parts and the CAST
    // operand come back here, so the depth check covers them all.
    bool Expr() {
        Depth d(*this);
        if (depth_ > 64) {
            why_ = "выражение слишком глубоко вложено"_cp;
            return false;
        }
        if (!And()) return false;
        while (IsWord("or")) {
            ++pos_;
            Emit(" OR ");
            if (!And()) return false;
        }
        return true;
    }
    bool And() {
        if (!Not()) return false;
        while (IsWord("and")) {
            ++pos_;
            Emit(" AND ");
            if (!Not()) return false;
        }
        return true;
    }
    // NOT sits above comparison, so "not a = 1" negates the whole comparison. It is not accepted
    // as a right operand: "a = not b" fails in Primary, where not is a reserved word.
    bool Not() {
        if (IsWord("not")) {
            ++pos_;
            Emit("NOT ");
            Depth d(*this);
            if (depth_ > 64) {
                why_ = "выражение слишком глубоко вложено"_cp;
                return false;
            }
            return Not();
        }
        return Compare();
    }
    // Takes at most one comparison or one IS test. In "a < b < c" the second "<" is left over and
    // Parse refuses it, while "(a < b) = c" passes because the parentheses start a new Expr.
    bool Compare() {
        if (!Add()) return false;
        for (const char* op : {"=", "<>", "<", ">", "<=", ">="})
            if (IsOp(op)) {
                ++pos_;
                Emit(std::string(" ") + op + " ");
                return Add();
            }
        // Only IS NULL and IS NOT NULL are accepted; "a is b" is refused at the b.
        if (IsWord("is")) {
            ++pos_;
            Emit(" IS ");
            if (IsWord("not")) {
                ++pos_;
                Emit("NOT ");
            }
            return ExpectWord("null", "NULL");
        }
        return true;
    }
    bool Add() {
        if (!Mul()) return false;
        while (IsOp("+") || IsOp("-") || IsOp("||")) {
            // The operator must be written before pos_ moves, because Peek reads the current
            // token.
            Emit(" " + Peek().Text + " ");
            ++pos_;
            if (!Mul()) return false;
        }
        return true;
    }
    bool Mul() {
        if (!Unary()) return false;
        while (IsOp("*") || IsOp("/") || IsOp("%")) {
            Emit(" " + Peek().Text + " ");
            ++pos_;
            if (!Unary()) return false;
        }
        return true;
    }
    bool Unary() {
        if (IsOp("-") || IsOp("+")) {
            Emit(Peek().Text);
            ++pos_;
            Depth d(*this);
            if (depth_ > 64) {
                why_ = "выражение слишком глубоко вложено"_cp;
                return false;
            }
            return Unary();
        }
        return Primary();
    }
    bool Primary() {
        // The reference stays valid while pos_ advances and nested calls run, because the token
        // list no longer grows once Tokenize is done.
        const Token& t = Peek();
        switch (t.Kind) {
        case Tok::Number:
            Emit(t.Text);
            ++pos_;
            return true;
        case Tok::String:
            out_.Pieces.push_back({SqlPiece::Kind::Text, t.Text});
            ++pos_;
            return true;
        case Tok::Quoted:
            out_.Pieces.push_back({SqlPiece::Kind::Column, t.Text});
            ++pos_;
            return true;
        case Tok::Op:
            if (t.Text == "(") {
                ++pos_;
                Emit("(");
                if (!Expr()) return false;
                return Expect(")");
            }
            return Unexpected();
        case Tok::End: return Unexpected();
        case Tok::Word: break;
        }
        if (t.Text == "null") {
            ++pos_;
            Emit("NULL");
            return true;
        }
        if (t.Text == "case") return Case();
        if (t.Text == "cast" && IsOp("(", 1)) return Cast();
        // Checked before the function test, so "select(" is reported as a forbidden statement and
        // not as an unknown function. A column with such a name has to be double-quoted.
        if (In(kStatementWords, t.Text)) return Unexpected();
        if (IsOp("(", 1)) {
            if (!In(kFunctions, t.Text)) {
                why_ = "функция "_cp + t.Text + " не разрешена"_cp;
                return false;
            }
            Emit(common::AsciiUpperCase(t.Text));
            // Skips both the name and its "(". An empty argument list is accepted, but a trailing
            // comma is not, since another Expr must follow each comma.
            pos_ += 2;
            Emit("(");
            if (!IsOp(")")) {
                for (;;) {
                    if (!Expr()) return false;
                    if (!IsOp(",")) break;
                    ++pos_;
                    Emit(", ");
                }
            }
            return Expect(")");
        }
        // These words belong to the surrounding constructs. Without this check "case when then 1
        // end" would take then as a column name.
        for (const char* reserved : {"when", "then", "else", "end", "and", "or", "not", "is", "as"})
            if (t.Text == reserved) return Unexpected();
        out_.Pieces.push_back({SqlPiece::Kind::Column, t.Text});
        ++pos_;
        return true;
    }
    bool Case() {
        ++pos_;
        Emit("CASE ");
        // An expression before the first WHEN is the value to compare, as in "case x when 1 then 2
        // end". At least one WHEN is required in both forms.
        if (!IsWord("when")) {
            if (!Expr()) return false;
            Emit(" ");
        }
        if (!IsWord("when")) return Unexpected();
        while (IsWord("when")) {
            ++pos_;
            Emit("WHEN ");
            if (!Expr()) return false;
            if (!ExpectWord("then", " THEN ")) return false;
            if (!Expr()) return false;
            // Separates the result from the next WHEN, ELSE or END. "case when a then 1 end" is
            // written as "CASE WHEN ", the column a, " THEN ", "1", " ", "END".
            Emit(" ");
        }
        if (IsWord("else")) {
            ++pos_;
            Emit("ELSE ");
            if (!Expr()) return false;
            Emit(" ");
        }
        return ExpectWord("end", "END");
    }
    // Primary calls this only after seeing cast followed by "(", which is why two tokens are
    // skipped unchecked. Type names take no length or precision: in "varchar(10)" the "(" stands
    // where the closing parenthesis is required.
    bool Cast() {
        pos_ += 2;
        Emit("CAST(");
        if (!Expr()) return false;
        if (!ExpectWord("as", " AS ")) return false;
        const Token& type = Peek();
        static constexpr std::array<std::string_view, 10> types = {"integer", "int",     "bigint", "smallint", "real",
                                                                   "float",   "numeric", "decimal", "text",    "varchar"};
        if (type.Kind == Tok::Word && type.Text == "double" && IsWord("precision", 1)) {
            pos_ += 2;
            Emit("DOUBLE PRECISION");
        } else if (type.Kind == Tok::Word && In(types, type.Text)) {
            ++pos_;
            Emit(common::AsciiUpperCase(type.Text));
        } else {
            why_ = "приведение допускается только к числу или тексту"_cp;
            return false;
        }
        return Expect(")");
    }

    // Both references belong to the caller and must outlive the parser.
    const std::string& s_;
    ParsedExpression& out_;
    std::vector<Token> tokens_;
    std::size_t pos_ = 0;
    int depth_ = 0;
    // Reason for a grammar failure; Parse copies it to the caller. Tokenizer failures write to the
    // caller's string directly.
    std::string why_;
};

}  // namespace

// On success out holds the pieces in source order and why is empty. On failure why holds the
// reason and out is cleared again, so the caller does not see the pieces written before the error.
bool ParseSqlExpression(const std::string& text, ParsedExpression& out, std::string& why) {
    out.Pieces.clear();
    why.clear();
    Parser p(text, out);
    if (p.Parse(why)) return true;
    out.Pieces.clear();
    return false;
}

}  // namespace vornik::db
