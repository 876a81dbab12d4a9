// SPDX-License-Identifier: GPL-3.0-or-later
// The expression evaluator. Invariant: every evaluation owns its text, position and stack, and
// every step either consumes at least one character or ends the evaluation, so it always ends.
#include <cmath>
#include <string>
#include <vector>

#include "common/cp1251.h"
#include "common/numbers.h"
#include "shell/engine/Engine.h"

using namespace common::literals;

namespace vornik {

namespace {

bool IsRunChar(unsigned char c) {
    return c == ' ' || c == ',' || c == '.' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 192 ||
           (c >= '0' && c <= '9');
}

// One evaluation: the stack's top is its last entry.
struct Evaluation {
    TEngine& engine;
    const std::string& text;
    std::size_t pos = 1;  // characters consumed; "#" is the first
    std::vector<std::string> stack;
    std::uint8_t cert = 0;  // shared by the names of this evaluation

    void Push(std::string s) { stack.push_back(std::move(s)); }
    std::string Pop() {
        if (stack.empty()) return std::string();
        std::string s = std::move(stack.back());
        stack.pop_back();
        return s;
    }
    void Fault() { engine.State.UI.ShowMessage("Ошибка в выражении: "_cp + text); }
    double Number(const std::string& s) const { return common::StrToFloat(s, engine.State.Locale); }
    std::string Text(double v) const { return common::FloatToStr(v, engine.State.Locale); }

    static double Divide(double a, double b) {
        if (b == 0) throw common::RunTimeError("Деление на ноль"_cp);
        return a / b;
    }

    // An arithmetic step by the operator's first character; false when it is no operator. A
    // result beyond the range of a double has no text that reads back: the overflow error.
    bool Combine(char op, double a, double b, double& out) const {
        switch (op) {
            case '+': out = a + b; break;
            case '-': out = a - b; break;
            case '*': out = a * b; break;
            case '/': out = Divide(a, b); break;
            default: return false;
        }
        if (!std::isfinite(out)) throw common::RunTimeError("Переполнение в выражении: "_cp + text);
        return true;
    }

    void ApplyOperand(double x) {
        if (stack.empty()) {
            Push(Text(x));
            return;
        }
        const std::string op = Pop();
        const char c = op.empty() ? '\0' : op[0];
        if (c == '+' || c == '-' || c == '*' || c == '/') {
            const double a = Number(Pop());
            double r = 0;
            Combine(c, a, x, r);
            Push(Text(r));
        } else if (c == '(') {
            Push("(");
            Push(Text(x));
        } else {
            Fault();
        }
    }

    void CloseGroup() {
        std::string acc;
        std::string t;
        do {
            t = Pop();
            const char c = t.empty() ? '\0' : t[0];
            if (c == '+' || c == '-' || c == '*' || c == '/') {
                if (acc.empty()) {
                    Fault();
                } else {
                    const double a = Number(Pop());
                    double r = 0;
                    Combine(c, a, Number(acc), r);
                    acc = Text(r);
                }
            } else if (t != "(") {
                acc = t;
            }
        } while (!stack.empty() && t != "(");
        ApplyOperand(Number(acc));
    }

    double Run() {
        TExpress::TokenKind kind = TExpress::tkName;
        while (pos < text.size()) {
            while (pos < text.size() && text[pos] == ' ') ++pos;
            if (pos >= text.size()) break;  // only blanks were left
            const unsigned char c = static_cast<unsigned char>(text[pos]);
            std::string tok;
            if (c == '(' || c == '*' || c == '+' || c == '-' || c == '/') {
                tok = static_cast<char>(c);
                kind = TExpress::tkOperator;
                ++pos;
            } else if (c == ')') {
                tok = ")";
                kind = TExpress::tkClose;
                ++pos;
            } else if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c >= 224) {
                kind = (c >= '0' && c <= '9') ? TExpress::tkNumber : TExpress::tkName;
                const std::size_t start = pos;
                while (pos < text.size() && IsRunChar(static_cast<unsigned char>(text[pos]))) ++pos;
                tok = text.substr(start, pos - start);
            } else {
                // A character that starts no token would never be consumed: the evaluation ends.
                Fault();
                break;
            }
            if (kind == TExpress::tkNumber || kind == TExpress::tkName) {
                double x;
                if (kind == TExpress::tkNumber) {
                    x = Number(tok);
                } else {
                    std::string f, s;
                    Frame_Slot(tok, f, s);
                    TSlot* slot = engine.State.CurrentSlot;
                    std::string v = engine.DeriveSlotValue(f, s, "", cert, slot);
                    engine.State.CurrentSlot = slot;
                    if (v.compare(0, 8, "(number)") == 0) v.erase(0, 8);
                    x = Number(v);
                }
                ApplyOperand(x);
            } else if (kind == TExpress::tkOperator) {
                if (!stack.empty()) Push(tok);
            } else {
                if (stack.empty()) Fault();
                else CloseGroup();
            }
        }
        return Number(Pop());
    }
};

}  // namespace

double TExpress::Evaluate(const std::string& text) {
    const std::string own = text;  // the caller's text may change while names are derived
    Evaluation e{engine_, own, 1, {}, 0};
    return e.Run();
}

}  // namespace vornik
