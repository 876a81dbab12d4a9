// SPDX-License-Identifier: GPL-3.0-or-later
// The checks. Slots are named by keys: the frame a rule names (or the goal frame "цель" for a
// goal slot named alone) and the slot. A conclusion that names no frame gives its value to the
// slot of whatever frame is being worked on, so it is the key ("", slot); a condition whose
// frame cannot be told before a consultation is the key ("*", slot), which any frame's slot of
// that name supplies. Every lookup is hashed; the dependency graph of rules and keys is walked
// once for the goals and once for its cycles.
#include "shell/verify/Verify.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "common/cp1251.h"
#include "common/error.h"
#include "common/files.h"
#include "common/numbers.h"
#include "common/relations.h"
#include "common/text.h"
#include "shell/engine/Engine.h"
#include "shell/model/ShellUI.h"

using namespace common::literals;

namespace vornik::verify {

// The switch names every level and has no default, so a compiler can warn when a new level is
// added without a name. The empty result is only for a value outside the enumeration.
std::string SeverityName(Severity s) {
    switch (s) {
        case Severity::Error: return "ошибка"_cp;
        case Severity::Warning: return "предупреждение"_cp;
        case Severity::Remark: return "замечание"_cp;
    }
    return {};
}

// The name shown to people, in cp1251; ClassCode gives the ASCII counterpart. A new kind needs a
// line in both.
std::string ClassName(Kind k) {
    switch (k) {
        case Kind::Syntax: return "разбор"_cp;
        case Kind::Reference: return "ссылка"_cp;
        case Kind::RuleNumber: return "номер правила"_cp;
        case Kind::Relation: return "отношение"_cp;
        case Kind::IllegalValue: return "недопустимое значение"_cp;
        case Kind::DeadEnd: return "тупик"_cp;
        case Kind::Unreachable: return "недостижимое правило"_cp;
        case Kind::UnusedValue: return "неиспользуемое значение"_cp;
        case Kind::Redundant: return "повторное правило"_cp;
        case Kind::Subsumed: return "поглощённое правило"_cp;
        case Kind::Conflict: return "противоречие"_cp;
        case Kind::UnnecessaryCondition: return "лишнее условие"_cp;
        case Kind::Cycle: return "цикл"_cp;
    }
    return {};
}

// ASCII codes that JsonLines writes as "class", beside the Russian name. The views point at string
// literals, so they stay valid for the whole run.
std::string_view ClassCode(Kind k) {
    switch (k) {
        case Kind::Syntax: return "syntax";
        case Kind::Reference: return "reference";
        case Kind::RuleNumber: return "rule-number";
        case Kind::Relation: return "relation";
        case Kind::IllegalValue: return "illegal-value";
        case Kind::DeadEnd: return "dead-end";
        case Kind::Unreachable: return "unreachable";
        case Kind::UnusedValue: return "unused-value";
        case Kind::Redundant: return "redundant";
        case Kind::Subsumed: return "subsumed";
        case Kind::Conflict: return "conflict";
        case Kind::UnnecessaryCondition: return "unnecessary-condition";
        case Kind::Cycle: return "cycle";
    }
    return {};
}

// The most telling place wins: a finding with a rule shows the rule even when its frame and slot
// are filled in too. With neither rule, slot nor frame the whole base is named.
std::string Place(const Finding& f) {
    if (!f.Rule.empty()) return "правило "_cp + f.Rule;
    if (!f.Slot.empty()) return f.Frame.empty() ? f.Slot : f.Frame + "." + f.Slot;
    if (!f.Frame.empty()) return "фрейм "_cp + f.Frame;
    return "база знаний"_cp;
}

namespace {

using Text = std::string;

std::string Lower(std::string_view s) { return common::AnsiLowerCase(s); }

std::string Quote(std::string_view s) { return std::string("\xAB") + std::string(s) + "\xBB"; }  // «s»

std::string Join(const std::vector<std::string>& items, std::string_view sep) {
    std::string s;
    for (const auto& i : items) {
        if (!s.empty()) s += sep;
        s += i;
    }
    return s;
}

// The relation as the engine compares it ("eq" is "=", ...); empty for one it does not know.
std::string_view Relation(std::string_view r) { return common::RelationSign(common::RelationOf(r)); }

// The operation of a conclusion as the engine carries it out; empty for one it does not know.
std::string_view Operation(std::string_view op) {
    // An empty answer makes ReadRules report the operation as unknown; both spellings of the
    // assignment become "=", so rules written either way compare equal.
    if (op == "=" || op == "eq") return "=";
    for (std::string_view known : {"ex", "ms", "fr", "gr", "dl", "go"})
        if (op == known) return known;
    return {};
}

// The names an expression derives, as the evaluator reads them: a run that starts with a small
// Latin or Cyrillic letter and goes on over letters, digits, blanks, points and commas.
std::vector<std::string> ExpressionNames(std::string_view text) {
    // Bytes are cp1251: 192 to 255 are the letters А to я, and those from 224 on are the small
    // ones.
    auto run = [](unsigned char c) {
        return c == ' ' || c == ',' || c == '.' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 192 ||
               (c >= '0' && c <= '9');
    };
    std::vector<std::string> names;
    // The scan begins at the second character. For "(a+2*b)" it takes "a", steps over "+",
    // swallows "2" as a number, steps over "*", takes "b" and steps over the bracket, which gives
    // the names a and b.
    std::size_t pos = 1;
    while (pos < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[pos]);
        if ((c >= 'a' && c <= 'z') || c >= 224) {
            const std::size_t start = pos;
            while (pos < text.size() && run(static_cast<unsigned char>(text[pos]))) ++pos;
            // Blanks belong to a run, so a blank between the name and the next sign stays at the
            // end of the name.
            names.emplace_back(text.substr(start, pos - start));
        } else if (c >= '0' && c <= '9') {
            while (pos < text.size() && run(static_cast<unsigned char>(text[pos]))) ++pos;
        } else if (c == ' ' || c == '(' || c == ')' || c == '*' || c == '+' || c == '-' || c == '/') {
            ++pos;
        } else {
            break;  // the evaluator stops here too
        }
    }
    return names;
}

// Accepts a point or a comma as decimal separator, whatever the locale of the run: "3.5" and "3,5"
// are both numbers.
bool IsNumber(std::string_view v) {
    double x = 0;
    common::Locale point, comma;
    point.DecimalSeparator = '.';
    comma.DecimalSeparator = ',';
    return common::TryStrToFloat(v, point, x) || common::TryStrToFloat(v, comma, x);
}

// Every output bit depends on the whole input, and different inputs give different outputs.
// Callers lean on this when they add or xor hashes or use only the top bits. The unsigned
// arithmetic wraps by design of the method.
std::uint64_t Mix(std::uint64_t x) {  // splitmix64's finaliser
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}
// std::hash may give other values in another library or build, so these hashes serve only for
// tables in memory and must not be stored.
std::uint64_t Hash(std::string_view s) { return Mix(std::hash<std::string_view>{}(s)); }

// Stands between the fields of a Canon text, so that fields cannot run together: "ab" with "c"
// differs from "a" with "bc". The code that takes a Canon apart searches for this character.
constexpr char kSep = '\x01';
// A slot name and a value as one hash (a collision could only hide an unused menu value).
std::uint64_t Used(std::string_view slot, std::string_view value) { return Mix(Hash(slot) ^ Mix(Hash(value))); }
// A frame and slot as one hash, for the tables looked up for every condition (two names of a
// base sharing a hash is beyond any base's size).
std::uint64_t KeyHash(std::string_view frame, std::string_view slot) { return Mix(Hash(frame) ^ Mix(Hash(slot) + 1)); }


// One condition or conclusion as the checks compare them.
struct Item {
    std::string Canon;  // relation, key, value and certainty; order-free comparison of rules
    // Zero until the end of ReadRules, which fills it in from Canon once the items are sorted.
    std::uint64_t Hash = 0;
};

// What the rule comparisons need to know of one rule. Hashes find the candidates, and the Canon
// texts then confirm them, so a collision of hashes alone does not make a finding.
struct RuleFacts {
    std::vector<Item> Conditions;   // sorted by Canon, without repeats
    std::vector<Item> Conclusions;  // sorted by Canon (certainty not in Canon)
    std::vector<int> Certainties;   // of Conclusions, in their order
    // ConditionsHash is the plain sum of the condition hashes, so the hash of a part can be had by
    // adding or subtracting single conditions. The other two depend on order and are taken over
    // the sorted conclusions.
    std::uint64_t ConditionsHash = 0, ConclusionsHash = 0, CertaintiesHash = 0;
};

// One run of the checks over one loaded base. Reading fills the tables, the graph and the facts of
// the rules; the checks then work from these. Nodes are plain numbers: rule r is node r, and key k
// is node n + k, where n is the number of rules. The state and the lines are held by reference and
// must outlive the object, and Run moves the findings out, so an object serves for one run.
class Checker {
public:
    Checker(const ShellState& st, const KnowledgeLines& lines, const std::string& folder)
        : st_(st), kb_(st.KnowledgeBase), lines_(lines), folder_(folder) {}

    Result Run();

private:
    // ---- lines
    std::uint32_t RuleLine(int r) const {
        return r < static_cast<int>(lines_.Rules.size()) ? lines_.Rules[static_cast<std::size_t>(r)].Header : 0;
    }
    // Items are numbered through a whole rule, conditions first and conclusions after them. An
    // item without a recorded line falls back to the header of its rule.
    std::uint32_t ItemLine(int r, int item) const {
        if (r >= static_cast<int>(lines_.Rules.size())) return 0;
        const auto& items = lines_.Rules[static_cast<std::size_t>(r)].Items;
        return item < static_cast<int>(items.size()) ? items[static_cast<std::size_t>(item)] : RuleLine(r);
    }
    std::uint32_t FrameLine(int f) const {
        return f < static_cast<int>(lines_.Frames.size()) ? lines_.Frames[static_cast<std::size_t>(f)].Header : 0;
    }
    // The same fallback for slots: the line of the slot, else that of its frame, else 0.
    std::uint32_t SlotLine(int f, int s) const {
        if (f >= static_cast<int>(lines_.Frames.size())) return 0;
        const auto& items = lines_.Frames[static_cast<std::size_t>(f)].Items;
        return s < static_cast<int>(items.size()) ? items[static_cast<std::size_t>(s)] : FrameLine(f);
    }

    // The reference points into the vector of findings and is good only until the next finding is
    // added, so callers fill in frame and slot at once.
    Finding& Add(Kind k, Severity s, std::uint32_t line, std::string text) {
        Finding& f = out_.emplace_back();
        f.Class = k;
        f.Level = s;
        f.Line = line;
        f.Text = std::move(text);
        return f;
    }
    // The rule's name goes both into Rule and to the head of Rules. Callers then push only the
    // other rules concerned.
    Finding& AddRule(Kind k, Severity s, int r, std::uint32_t line, std::string text) {
        Finding& f = Add(k, s, line, std::move(text));
        f.Rule = Name(r);
        f.Rules.push_back(f.Rule);
        return f;
    }
    const TInlineText& Name(int r) const { return kb_.Rules.Items(r)->Name; }

    // ---- frames and slots
    const TFrame* FindFrame(const std::string& name) const {
        auto it = frames_.find(Hash(name));
        return it == frames_.end() ? nullptr : it->second;
    }
    // Looks in the frame itself and not in its parents, which is what a conclusion needs;
    // conditions go through FindSlot.
    const TSlot* OwnSlot(const std::string& frame, const std::string& slot) const {
        auto it = ownSlots_.find(KeyHash(frame, slot));
        return it == ownSlots_.end() ? nullptr : it->second;
    }
    // The slot of frame or of its parents, as derivation finds it.
    const TSlot* FindSlot(const std::string& frame, const std::string& slot) const {
        // Climbs from the frame to its parents and takes the nearest slot of that name. The step
        // count is bounded by the number of frames, so a ring of parents ends the search instead
        // of running for ever. A parent that does not exist ends it with null.
        std::string cur = frame;
        for (int step = 0; step <= kb_.Frames.Count() && !cur.empty(); ++step) {
            const TFrame* f = FindFrame(cur);
            if (!f) return nullptr;
            if (const TSlot* s = OwnSlot(cur, slot)) return s;
            cur = Lower(common::TrimView(f->Parent));
        }
        return nullptr;
    }
    bool GoalHas(const std::string& slot) const { return OwnSlot("цель"_cp, slot) != nullptr; }
    // Two values or more make a menu. A single value is treated as a default elsewhere in the
    // checks, so it is not compared against.
    static bool IsMenu(const TSlot& s) { return s.Values.size() >= 2; }
    bool InMenu(const TSlot& s, const std::string& value);

    // ---- graph
    int KeyNode(const std::string& frame, const std::string& slot);
    int RuleNode(int r) const { return r; }
    // Arrows run from what supplies to what needs: from a key to the rule that tests it, and from
    // a rule to the key it concludes.
    void Edge(int from, int to) { edges_.push_back({from, to}); }

    // A reference to a slot in a condition or an expression: the key it derives, and whether
    // it names something that is there (a finding is made when it does not).
    struct Resolved {
        // Node stays -1 when the reference leads to no key. Slot may be null beside a good node:
        // for a frame of a data source, or when the frame cannot be told.
        int Node = -1;
        const TSlot* Slot = nullptr;
        bool Known = false;
    };
    Resolved ResolveInput(int r, int item, const std::string& frame, const std::string& slot, std::string& current,
                          bool report);
    void CheckValue(int r, int item, const TSlot& slot, const std::string& shown, std::string_view rel,
                    const std::string& value, bool condition);
    void CheckExpression(int r, int item, const std::string& value, std::string& current);

    void ReadFrames();
    void ReadRules();
    void CheckDeadEnds();
    void CheckReachable();
    void CheckUnusedValues();
    void CheckRepeats();
    void CheckUnnecessary();
    void CheckCycles();
    void AllEdges();
    bool Supplied(int node);
    // An empty name means that no file was asked for and counts as found. A relative name is tried
    // as it stands and then beside the knowledge file; an absolute one only as it stands.
    bool FileThere(const std::string& name) const {
        if (name.empty()) return true;
        if (common::FileExists(name)) return true;
        return name[0] != '/' && !folder_.empty() && common::FileExists(folder_ + "/" + name);
    }

    const ShellState& st_;
    const TKBase& kb_;
    const KnowledgeLines& lines_;
    std::string folder_;
    std::vector<Finding> out_;

    std::unordered_map<std::uint64_t, const TFrame*> frames_;  // by name's hash: the last frame of a name, as Find
    std::unordered_map<std::uint64_t, const TSlot*> ownSlots_;  // by KeyHash
    std::unordered_set<std::uint64_t> instanceSlots_;           // by KeyHash
    std::unordered_set<std::string> sources_, instanceFrames_;
    std::unordered_set<std::string> slotNames_;       // slots of any knowledge base frame
    std::unordered_set<std::string> askableNames_;    // ... that have a question or a default
    // Menus as hash sets, made by InMenu when a long one is first searched.
    std::unordered_map<const TSlot*, std::unordered_set<std::string>> menus_;
    std::unordered_map<std::string, const TLingvar*> lingvars_;
    std::unordered_set<std::uint64_t> usedValues_;    // hashes of slot name and value, tested or concluded
    // The last rule of each name, which is the one a "go" finds.
    std::unordered_map<std::string, int> ruleByName_;

    // Keys: node R + k. Their frame and slot, the rules that conclude them.
    std::unordered_map<std::uint64_t, int> keys_;  // by KeyHash
    std::unordered_map<std::uint64_t, Resolved> resolved_;  // framed references found, by KeyHash
    // Two parallel tables: entry k holds the frame and the slot of node n + k. The frame may also
    // be "" or "*".
    std::vector<std::string> keyFrame_, keySlot_;
    std::vector<int> keySuppliers_;                  // conclusions on the key itself
    std::unordered_map<std::string, int> slotSuppliers_;  // conclusions on a slot name, any frame
    std::vector<GraphEdge> edges_;
    std::vector<GraphEdge> all_;  // edges_ and those of the slots of any frame
    // By rule: the rules it starts with "go". They are kept apart from edges_, so the search for
    // cycles does not follow them.
    std::vector<std::vector<int>> goTargets_;
    std::vector<RuleFacts> facts_;
    std::vector<std::vector<int>> conditionKeys_;  // the key of each condition (-1: none)
    struct Need {
        int Rule, Item, Node;
    };
    std::vector<Need> needs_;  // condition inputs for the dead-end check
    // reachable_ is indexed by rule, inCycle_ by node and deadKey_ by key.
    std::vector<bool> reachable_, inCycle_, deadKey_;
};

// Up to eight values are compared one by one. A longer menu is copied into a hash set on first
// use, and later tests of the same slot use that set.
bool Checker::InMenu(const TSlot& s, const std::string& value) {
    if (s.Values.size() <= 8) return std::find(s.Values.begin(), s.Values.end(), value) != s.Values.end();
    auto [it, made] = menus_.try_emplace(&s);
    if (made) it->second.insert(s.Values.begin(), s.Values.end());
    return it->second.count(value) != 0;
}

// Gives the node of a key and makes the key when it is new; its index is the table size before the
// push. Tables sized by the number of keys, such as deadKey_ and inCycle_, are therefore made only
// once no new key can appear.
int Checker::KeyNode(const std::string& frame, const std::string& slot) {
    auto [it, made] = keys_.try_emplace(KeyHash(frame, slot), static_cast<int>(keyFrame_.size()));
    if (made) {
        keyFrame_.push_back(frame);
        keySlot_.push_back(slot);
        keySuppliers_.push_back(0);
    }
    return kb_.Rules.Count() + it->second;
}

// Two passes over the frames. The first fills the tables of names and the second checks the
// references, so a parent that stands later in the file is found as well.
void Checker::ReadFrames() {
    std::size_t slots = 0;
    for (int i = 0; i < kb_.Frames.Count(); ++i)
        if (const TFrame* f = kb_.Frames.Items(i)) slots += static_cast<std::size_t>(f->Slots.Count());
    ownSlots_.reserve(slots);
    frames_.reserve(static_cast<std::size_t>(kb_.Frames.Count()));
    for (int i = 0; i < kb_.Frames.Count(); ++i) {
        const TFrame* f = kb_.Frames.Items(i);
        if (!f) continue;
        // Plain assignment lets a later frame replace an earlier one of the same name; slots below
        // go by the same rule.
        frames_[Hash(f->Name)] = f;
        for (int j = 0; j < f->Slots.Count(); ++j) {
            const TSlot* s = f->Slots.Items(j);
            ownSlots_[KeyHash(f->Name, s->Name)] = s;
            slotNames_.insert(s->Name);
            // A question or a single default value can supply the slot without any rule. Only the
            // slot's name is kept, for conditions whose frame is unknown.
            if (!s->Question.empty() || s->Values.size() == 1) askableNames_.insert(s->Name);
        }
    }
    for (const auto& f : kb_.Sources) sources_.insert(f->Name);
    // Slots of ready instances already carry values, so they count as suppliable too.
    for (const auto& f : st_.FactBase.Facts) {
        instanceFrames_.insert(f->Name);
        for (const auto& s : f->Slots) {
            instanceSlots_.insert(KeyHash(f->Name, s->Name));
            askableNames_.insert(s->Name);
        }
    }
    for (const auto& l : kb_.Lingvars) lingvars_.try_emplace(Lower(l->Name), l.get());

    for (int i = 0; i < kb_.Frames.Count(); ++i) {
        const TFrame* f = kb_.Frames.Items(i);
        if (!f) continue;
        const std::string parent = Lower(common::TrimView(f->Parent));
        if (!parent.empty()) {
            if (!FindFrame(parent)) {
                Finding& x = Add(Kind::Reference, Severity::Warning, FrameLine(i),
                                 "Родительский фрейм "_cp + parent + " фрейма "_cp + f->Name + " не существует"_cp);
                x.Frame = f->Name;
            } else {
                // A chain of parents that comes back to the frame would climb for ever.
                std::string cur = parent;
                // The bound matters when the ring does not pass through this frame. With A under
                // B, B under C and C under B, the climb from A never meets A and stops by the
                // count; B and C are the ones reported.
                for (int step = 0; step <= kb_.Frames.Count() && !cur.empty(); ++step) {
                    if (cur == f->Name) {
                        Finding& x = Add(Kind::Reference, Severity::Warning, FrameLine(i),
                                         "Фрейм "_cp + f->Name + " оказывается собственным предком по цепочке родителей"_cp);
                        x.Frame = f->Name;
                        break;
                    }
                    const TFrame* p = FindFrame(cur);
                    if (!p) break;
                    cur = Lower(common::TrimView(p->Parent));
                }
            }
        }
        for (int j = 0; j < f->Slots.Count(); ++j) {
            const TSlot* s = f->Slots.Items(j);
            if (!FileThere(s->CommentFile)) {
                Finding& x = Add(Kind::Reference, Severity::Warning, SlotLine(i, j),
                                 "Файл комментария "_cp + std::string(s->CommentFile) + " слота "_cp + f->Name + "." +
                                     s->Name + " не найден"_cp);
                x.Frame = f->Name;
                x.Slot = s->Name;
            }
            // Without the description CheckValue cannot check this slot's values and stays silent,
            // so the gap is reported here, once for the slot.
            if (s->SlotType == stLingvar && !lingvars_.count(s->Name)) {
                Finding& x = Add(Kind::Reference, Severity::Error, SlotLine(i, j),
                                 "Для лингвистического слота "_cp + f->Name + "." + s->Name +
                                     " нет описания лингвистической переменной в файле .lvd"_cp);
                x.Frame = f->Name;
                x.Slot = s->Name;
            }
        }
    }
}

// Turns a slot named in rule r into a key and reports a name that leads nowhere. "current" is the
// frame in force: a named frame replaces it, and later slots without a frame are looked up in it.
// The caller must therefore pass the conditions in their order and with the same variable.
Checker::Resolved Checker::ResolveInput(int r, int item, const std::string& frame, const std::string& slot,
                                        std::string& current, bool report) {
    Resolved res;
    auto missing = [&](std::string text) {
        if (report) {
            Finding& x = AddRule(Kind::Reference, Severity::Error, r, ItemLine(r, item), std::move(text));
            x.Frame = frame;
            x.Slot = slot;
        }
    };
    if (frame.empty()) {
        // A bare name is tried as a goal first, then in the current frame or its parents. If it
        // exists only in other frames it becomes the key ("*", slot), with no slot to check values
        // against.
        if (GoalHas(slot)) {
            res.Slot = OwnSlot("цель"_cp, slot);
            res.Node = KeyNode("цель"_cp, slot);
        } else if (!current.empty() && (res.Slot = FindSlot(current, slot))) {
            res.Node = KeyNode(current, slot);
        } else if (slotNames_.count(slot)) {
            res.Node = KeyNode("*", slot);
        } else {
            missing("Слота "_cp + slot + " нет ни в цели, ни в одном фрейме"_cp);
            return res;
        }
        res.Known = true;
        return res;
    }
    // Set before the frame is known to exist, so a wrong frame name still ends the reach of the
    // frame named before it.
    current = frame;
    // A frame and slot named again resolve as the first time.
    const std::uint64_t h = KeyHash(frame, slot);
    // Only references that were found are stored. A wrong one is looked up again, and so reported,
    // at each place that uses it.
    if (auto known = resolved_.find(h); known != resolved_.end()) return known->second;
    if (!FindFrame(frame)) {
        // The slots of a frame that comes from a data source are not known here, so any slot name
        // is accepted and no slot is returned, which also skips the check of the value.
        if (sources_.count(frame)) {
            res.Known = true;
            res.Node = KeyNode(frame, slot);
            resolved_.emplace(h, res);
            return res;
        }
        missing(instanceFrames_.count(frame) ? "Фрейм "_cp + frame + " есть только как экземпляр, а не во фреймах базы знаний"_cp
                                             : "Фрейма "_cp + frame + " нет в базе знаний"_cp);
        return res;
    }
    res.Slot = FindSlot(frame, slot);
    if (!res.Slot) {
        missing("Во фрейме "_cp + frame + " (и его родителях) нет слота "_cp + slot);
        return res;
    }
    res.Known = true;
    // The key carries the frame as written, even when the slot was found in a parent, so a child's
    // slot and its parent's are two keys.
    res.Node = KeyNode(frame, slot);
    resolved_.emplace(h, res);
    return res;
}

// Tests a constant against the type of its slot, for conditions and conclusions alike. "shown" is
// the slot as the rule writes it; it serves the messages and gives the frame and slot of the
// finding.
void Checker::CheckValue(int r, int item, const TSlot& slot, const std::string& shown, std::string_view rel,
                         const std::string& value, bool condition) {
    // These have no constant to compare: an empty value, "any", and an expression, whose names
    // CheckExpression handles.
    if (value.empty() || value == "any" || TExpress::IsExpression(value)) return;
    auto bad = [&](Kind k, std::string text) {
        Finding& x = AddRule(k, Severity::Error, r, ItemLine(r, item), std::move(text));
        std::string f, s;
        Frame_Slot(shown, f, s);
        x.Frame = f;
        x.Slot = s;
    };
    const std::string what = condition ? "условии"_cp : "заключении"_cp;
    switch (slot.SlotType) {
        case stSymbolic:
            // Symbolic values have no order, so the comparison itself is the error and its value
            // is not looked at.
            if (rel == "<" || rel == ">") {
                bad(Kind::Relation, "Отношение "_cp + std::string(rel) + " в условии не применимо к символьному слоту "_cp + shown);
            } else if (IsMenu(slot) && !InMenu(slot, value)) {
                // A template's name tested against a slot confirms the template instead.
                const TFrame* t = FindFrame(value);
                // Only conditions may use a template's name this way; in a conclusion the same
                // word is an illegal value.
                if (condition && t && t->Kind == fkTemplate) return;
                bad(Kind::IllegalValue, "Значения "_cp + Quote(value) + " нет в меню слота "_cp + shown + " ("_cp +
                                            Join(slot.Values, "; ") + ")");
            }
            break;
        case stNumeric:
            if (!IsNumber(value)) {
                // A condition's value may name another slot, whose value is then compared.
                if (condition) {
                    std::string f2, s2;
                    Frame_Slot(value, f2, s2);
                    // Accepted as a reference when the bare name is a goal or a slot of some
                    // frame, or when the named frame or its parents have the slot. A conclusion
                    // does not get this leave.
                    if ((f2.empty() && (GoalHas(s2) || slotNames_.count(s2))) || (!f2.empty() && FindSlot(f2, s2))) return;
                }
                bad(Kind::IllegalValue, "Значение "_cp + Quote(value) + " в "_cp + what + " на числовой слот "_cp + shown +
                                            " не число"_cp);
            }
            break;
        case stLingvar: {
            // An ordering on a linguistic slot needs a number; with the other relations a number
            // or one of the variable's terms will do.
            if (rel == "<" || rel == ">") {
                if (!IsNumber(value))
                    bad(Kind::IllegalValue, "Значение "_cp + Quote(value) + " в сравнении лингвистического слота "_cp + shown +
                                                " не число"_cp);
                return;
            }
            auto it = lingvars_.find(slot.Name);
            if (it == lingvars_.end() || IsNumber(value)) return;  // the missing description is found at the slot
            for (const TValue& t : it->second->Terms)
                if (common::AnsiSameText(t.Name, value)) return;
            // The known terms are collected only for the message, after the search has failed.
            std::vector<std::string> terms;
            for (const TValue& t : it->second->Terms) terms.push_back(t.Name);
            bad(Kind::IllegalValue, "Значение "_cp + Quote(value) + " не терм лингвистической переменной "_cp + slot.Name +
                                        " ("_cp + Join(terms, "; ") + ")");
            break;
        }
        default: break;
    }
}

// Each slot named in an expression becomes an arrow into the rule. It gets no entry in needs_, so
// a name without a supplier is not reported as a dead end. A frame named inside the expression
// also changes "current" for what follows.
void Checker::CheckExpression(int r, int item, const std::string& value, std::string& current) {
    if (!TExpress::IsExpression(value)) return;
    for (const std::string& name : ExpressionNames(value)) {
        std::string f, s;
        Frame_Slot(name, f, s);
        if (s.empty()) continue;
        Resolved in = ResolveInput(r, item, f, s, current, true);
        if (in.Node >= 0) Edge(in.Node, RuleNode(r));
    }
}

// The first loop collects the names of the rules and the second reads their contents, so that a
// "go" may point to a rule further down. Each rule read adds its arrows, its needs, the values it
// uses and its facts for the later comparisons.
void Checker::ReadRules() {
    const int n = kb_.Rules.Count();
    ruleByName_.reserve(static_cast<std::size_t>(n));
    // Keys and used values are few beside the rules: their tables grow as needed and stay
    // small enough for the cache.
    edges_.reserve(static_cast<std::size_t>(n) * 4);
    facts_.resize(static_cast<std::size_t>(n));
    goTargets_.resize(static_cast<std::size_t>(n));
    conditionKeys_.resize(static_cast<std::size_t>(n));
    for (int r = 0; r < n; ++r) {
        const std::string& name = Name(r);
        auto [it, made] = ruleByName_.try_emplace(name, r);
        // The entry moves on to the newest rule, so with three rules of one number the third is
        // reported against the second.
        if (!made) {
            Finding& x = AddRule(Kind::RuleNumber, Severity::Error, r, RuleLine(r),
                                 "Номер правила "_cp + name + " уже есть у правила в строке "_cp +
                                     std::to_string(RuleLine(it->second)) +
                                     ": \"go\" найдёт только последнее из них"_cp);
            x.Rules.push_back(name);
            it->second = r;  // the last one is what Find gives
        }
        long long number = 0;
        if (!common::TryStrToInt(name, number))
            AddRule(Kind::RuleNumber, Severity::Error, r, RuleLine(r),
                    "Номер правила "_cp + Quote(name) +
                        " не целое число: доказав это правило, консультация остановится с ошибкой"_cp);
    }
    for (int r = 0; r < n; ++r) {
        const TRule* rule = kb_.Rules.Items(r);
        RuleFacts& facts = facts_[static_cast<std::size_t>(r)];
        // Starts empty for each rule: the current frame does not carry over from one rule to the
        // next.
        std::string current;  // the frame the conditions have made current so far
        int item = 0;
        if (rule->Conditions.Count() == 0)
            AddRule(Kind::DeadEnd, Severity::Error, r, RuleLine(r),
                    "У правила "_cp + rule->Name + " нет условий: такое правило никогда не доказывается"_cp);
        for (const TIf* c : rule->Conditions) {
            // The counter runs on from the conditions into the conclusions, in the numbering that
            // ItemLine expects.
            const int at = item++;
            const std::string_view rel = Relation(c->Relation.view());
            std::string f, s;
            Frame_Slot(c->Subject, f, s);
            conditionKeys_[static_cast<std::size_t>(r)].push_back(-1);
            if (rel.empty()) {
                AddRule(Kind::Relation, Severity::Error, r, ItemLine(r, at),
                        "Отношение "_cp + Quote(c->Relation.view()) +
                            " неизвестно: такое условие выполняется, только если его значение any"_cp);
            }
            if (c->Certainty > 100)
                AddRule(Kind::IllegalValue, Severity::Error, r, ItemLine(r, at),
                        "Уверенность "_cp + std::to_string(c->Certainty) + " в условии больше 100"_cp);
            // An "in" condition tests a frame and not a slot's value, so it makes no key and no
            // arrow. It still takes part in the comparison of rules, as a text of three fields.
            if (rel == "in") {
                std::string f2, s2;
                Frame_Slot(c->Value, f2, s2);
                // A value with a point in it splits into frame and slot and so cannot be the name
                // of a frame. An instance is accepted as well as a frame of the base.
                if (!f2.empty() || (!FindFrame(s2) && !instanceFrames_.count(s2)))
                    AddRule(Kind::Reference, Severity::Error, r, ItemLine(r, at),
                            "Фрейма "_cp + c->Value + " из условия in нет в базе знаний"_cp);
                facts.Conditions.push_back({std::string("in") + kSep + c->Subject + kSep + c->Value, 0});
                continue;
            }
            if (s.empty()) continue;  // the loader reported the line
            Resolved in = ResolveInput(r, at, f, s, current, true);
            std::string keyText = f + "." + s;
            if (in.Node >= 0) {
                Edge(in.Node, RuleNode(r));
                needs_.push_back({r, at, in.Node});
                conditionKeys_[static_cast<std::size_t>(r)].back() = in.Node;
                const int k = in.Node - n;
                // The resolved key replaces the spelling used in the rule. A goal slot x written
                // alone and the same slot written with the goal frame both give the goal frame and
                // x, so the two conditions compare equal.
                keyText = keyFrame_[static_cast<std::size_t>(k)] + kSep + keySlot_[static_cast<std::size_t>(k)];
            }
            // Both are needed: the check of the value depends on the slot's type and on the
            // relation.
            if (in.Slot && !rel.empty()) CheckValue(r, at, *in.Slot, c->Subject, rel, c->Value, true);
            CheckExpression(r, at, c->Value, current);
            // A value that names another slot is derived before the comparison.
            const std::string& v = c->Value;
            // Words that cannot name a slot are sorted out first: "any", expressions and names of
            // frames. The test of the first character then drops numbers and signs.
            if (!v.empty() && v != "any" && !TExpress::IsExpression(v) && !FindFrame(v)) {
                const unsigned char first = static_cast<unsigned char>(common::TrimView(v).empty() ? 0 : common::TrimView(v)[0]);
                if (!(first >= '0' && first <= '9') && first != '(' && first != ')' && first != '*' && first != '+' &&
                    first != '-' && first != '/') {
                    std::string f2, s2;
                    Frame_Slot(v, f2, s2);
                    int node = -1;
                    // No finding is made here when the value leads to no slot, for it is then an
                    // ordinary constant that CheckValue has judged.
                    if (!slotNames_.count(s2)) {
                        // Names no slot: nothing to derive.
                    } else if (!f2.empty()) {
                        if (FindSlot(f2, s2)) node = KeyNode(f2, s2);
                    } else if (GoalHas(s2)) {
                        node = KeyNode("цель"_cp, s2);
                    } else if (!current.empty() && FindSlot(current, s2)) {
                        node = KeyNode(current, s2);
                    }
                    // The other slot must be known before this rule can be decided, so it counts
                    // as an input of the rule for reachability and cycles.
                    if (node >= 0) Edge(node, RuleNode(r));
                }
            }
            // Recorded by slot name without the frame, so a test in one frame counts as use of the
            // value for the slots of that name in all frames.
            usedValues_.insert(Used(s, v));
            // The text reads relation, frame, slot, value, certainty, with kSep between them;
            // CheckUnnecessary takes it apart by these positions.
            facts.Conditions.push_back({std::string(rel) + kSep + keyText + kSep + v + kSep + std::to_string(c->Certainty), 0});
        }
        for (const TDo* d : rule->Conclusions) {
            const int at = item++;
            const std::string_view op = Operation(d->Operation.view());
            std::string f, s;
            Frame_Slot(d->Subject, f, s);
            if (op.empty())
                AddRule(Kind::Relation, Severity::Error, r, ItemLine(r, at),
                        "Операция "_cp + Quote(d->Operation.view()) + " неизвестна: такое заключение ничего не делает"_cp);
            if (d->Certainty > 100)
                AddRule(Kind::IllegalValue, Severity::Error, r, ItemLine(r, at),
                        "Уверенность "_cp + std::to_string(d->Certainty) + " в заключении больше 100"_cp);
            // A fresh variable for each conclusion: the frame that the conditions made current has
            // no effect on names in its expression.
            std::string conclusionCurrent;  // the conclusions run in the frame of the caller
            CheckExpression(r, at, d->Value, conclusionCurrent);
            if (s.empty()) continue;
            int node = -1;
            // A bare name that is a goal slot gets the goal key. Any other bare name gets the key
            // with an empty frame, which AllEdges later ties to that slot in the named frames.
            const bool goal = f.empty() && GoalHas(s);
            if (goal) node = KeyNode("цель"_cp, s);
            else node = KeyNode(f, s);
            if (op == "=") {
                const TSlot* target = nullptr;
                auto missing = [&](std::string text) {
                    Finding& x = AddRule(Kind::Reference, Severity::Error, r, ItemLine(r, at), std::move(text));
                    x.Frame = f;
                    x.Slot = s;
                };
                if (goal) {
                    target = OwnSlot("цель"_cp, s);
                } else if (f.empty()) {
                    if (!slotNames_.count(s)) missing("Слота "_cp + s + " из заключения нет ни в цели, ни в одном фрейме"_cp);
                } else if (!FindFrame(f)) {
                    // Only the frame's own slot will do for a conclusion. A slot found only in a
                    // parent gets its own message, since the name looks right to the reader.
                    missing("Фрейма "_cp + f + " из заключения нет в базе знаний"_cp);
                } else if (!(target = OwnSlot(f, s))) {
                    missing(FindSlot(f, s) ? "Слот "_cp + s + " есть только у родителя фрейма "_cp + f +
                                                 ": заключение ищет слот в самом фрейме"_cp
                                           : "Во фрейме "_cp + f + " нет слота "_cp + s);
                }
                if (target) CheckValue(r, at, *target, d->Subject, "=", d->Value, false);
                // Concluding a value counts as using it, so a menu value that is only given and
                // not tested is not reported as unused.
                usedValues_.insert(Used(s, d->Value));
            } else if (op == "go") {
                const std::string target = TextBetween(" ", "\r", d->Value);
                // The table already holds all rules, and for a repeated number it holds the last
                // one.
                auto it = ruleByName_.find(target);
                if (it == ruleByName_.end())
                    AddRule(Kind::Reference, Severity::Error, r, ItemLine(r, at),
                            "Правила "_cp + target + ", которое запускает \"go\", нет в базе знаний"_cp);
                else
                    goTargets_[static_cast<std::size_t>(r)].push_back(it->second);
            } else if (op == "fr") {
                if (!FindFrame(Lower(d->Value)) && !instanceFrames_.count(Lower(d->Value)))
                    AddRule(Kind::Reference, Severity::Error, r, ItemLine(r, at),
                            "Фрейма "_cp + d->Value + ", который показывает \"fr\", нет в базе знаний"_cp);
            } else if (op == "gr") {
                // A missing picture is only a warning, unlike a missing rule or frame.
                if (!FileThere(d->Value))
                    AddRule(Kind::Reference, Severity::Warning, r, ItemLine(r, at),
                            "Файл "_cp + d->Value + ", который показывает \"gr\", не найден"_cp);
            }
            // Whatever the operation, the rule search takes the rule for one that gives the slot a value.
            Edge(RuleNode(r), node);
            // The count is kept for the exact key and once more by slot name alone; the second
            // serves conditions whose frame is unknown.
            ++keySuppliers_[static_cast<std::size_t>(node - n)];
            ++slotSuppliers_[s];
            const int k = node - n;
            // The value is the last field and the certainty is left out. Rules that differ only in
            // certainty therefore still count as having the same conclusions, and the certainties
            // are compared apart.
            facts.Conclusions.push_back({std::string(op.empty() ? d->Operation.view() : op) + kSep +
                                             keyFrame_[static_cast<std::size_t>(k)] + kSep + s + kSep + d->Value,
                                         0});
            facts.Certainties.push_back(d->Certainty);
        }
        // Order-free signatures of the rule.
        auto& cs = facts.Conditions;
        // Sorting makes the order in the file irrelevant, and dropping repeats makes a condition
        // written twice count once. Both must precede the hashing, or equal rules would get
        // different sums.
        std::sort(cs.begin(), cs.end(), [](const Item& a, const Item& b) { return a.Canon < b.Canon; });
        cs.erase(std::unique(cs.begin(), cs.end(), [](const Item& a, const Item& b) { return a.Canon == b.Canon; }), cs.end());
        for (Item& i : cs) {
            i.Hash = Hash(i.Canon);
            facts.ConditionsHash += i.Hash;
        }
        auto& ds = facts.Conclusions;
        // The conclusions are sorted through a list of positions, because each certainty has to
        // move along with its conclusion.
        std::vector<std::size_t> order(ds.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return ds[a].Canon < ds[b].Canon; });
        std::vector<Item> sorted;
        std::vector<int> certs;
        for (std::size_t i : order) {
            sorted.push_back(std::move(ds[i]));
            certs.push_back(facts.Certainties[i]);
        }
        ds = std::move(sorted);
        facts.Certainties = std::move(certs);
        for (std::size_t i = 0; i < ds.size(); ++i) {
            ds[i].Hash = Hash(ds[i].Canon);
            // Order counts in these two hashes, which does no harm since the conclusions are
            // already sorted.
            facts.ConclusionsHash = facts.ConclusionsHash * 31 + ds[i].Hash;
            facts.CertaintiesHash = facts.CertaintiesHash * 131 + static_cast<std::uint64_t>(facts.Certainties[i]);
        }
    }
}

// Tells whether a key can get a value in some way: from a rule, a data source, an instance, a
// question or a default. The cheap and general answers come first, and CheckDeadEnds remembers the
// result for each key.
bool Checker::Supplied(int node) {
    const int n = kb_.Rules.Count();
    const std::size_t k = static_cast<std::size_t>(node - n);
    const std::string& f = keyFrame_[k];
    const std::string& s = keySlot_[k];
    if (keySuppliers_[k] > 0) return true;
    // With the frame unknown, one supplier for a slot of that name in whatever frame is enough.
    if (f == "*") return slotSuppliers_.count(s) || askableNames_.count(s);
    // A conclusion without a frame may fill this slot of any frame, so it counts as a supplier
    // here too.
    auto wild = keys_.find(KeyHash("", s));
    if (wild != keys_.end() && keySuppliers_[static_cast<std::size_t>(wild->second)] > 0) return true;
    if (f == "цель"_cpv) return false;  // goals are concluded by rules only
    if (sources_.count(f) || instanceSlots_.count(KeyHash(f, s))) return true;
    const TSlot* slot = FindSlot(f, s);
    // Here the slot's own definition decides, possibly inherited from a parent. Where no slot is
    // found the key counts as supplied and no dead end is reported.
    return !slot || !slot->Question.empty() || slot->Values.size() == 1;
}

void Checker::CheckDeadEnds() {
    const int n = kb_.Rules.Count();
    int gi = -1;
    const bool hasGoal = kb_.Frames.Find("цель"_cpv, gi);
    // The goal keys are made before deadKey_ is sized. The last loop of this method and
    // CheckReachable look these keys up, even for goals that no rule mentions.
    if (hasGoal)
        for (const auto& s : kb_.Frames.Items(gi)->Slots) KeyNode("цель"_cp, s->Name);
    deadKey_.assign(keyFrame_.size(), false);
    // Remembers the answer for each key: -1 not asked yet, 0 nothing supplies it, 1 supplied. Many
    // conditions share a key.
    std::vector<signed char> known(keyFrame_.size(), -1);
    std::unordered_set<std::uint64_t> told;  // a rule and key reported once
    for (const Need& need : needs_) {
        const std::size_t k = static_cast<std::size_t>(need.Node - n);
        if (known[k] < 0) known[k] = Supplied(need.Node) ? 1 : 0;
        if (known[k]) continue;
        deadKey_[k] = true;
        // The rule sits in the upper 32 bits and the key in the lower ones, so a rule that tests
        // the same dead key twice is told once. Rule 3 with key 5 gives 3 * 2^32 + 5.
        if (!told.insert((static_cast<std::uint64_t>(need.Rule) << 32) | k).second) continue;
        const std::string& f = keyFrame_[k];
        const std::string& s = keySlot_[k];
        const std::string shown = f == "*" ? s : f + "." + s;
        const bool goal = f == "цель"_cpv;
        Finding& x = AddRule(Kind::DeadEnd, goal ? Severity::Error : Severity::Warning, need.Rule,
                             ItemLine(need.Rule, need.Item),
                             goal ? "Условие на цель "_cp + s + ", которую не выводит ни одно правило: правило "_cp +
                                        Name(need.Rule) + " никогда не сработает"_cp
                                  : "Слоту "_cp + shown +
                                        " ничто не даёт значения (нет ни правила, ни вопроса, ни значения по умолчанию, ни экземпляра, ни источника в базе данных): правило "_cp +
                                        Name(need.Rule) + " сработает, только если значение введут на вопрос без текста"_cp);
        // "*" is an inner mark for an unknown frame and is not shown in a finding.
        x.Frame = f == "*" ? std::string() : f;
        x.Slot = s;
    }
    if (!hasGoal) return;
    const TFrame* goal = kb_.Frames.Items(gi);
    for (int j = 0; j < goal->Slots.Count(); ++j) {
        const TSlot* s = goal->Slots.Items(j);
        const int node = KeyNode("цель"_cp, s->Name);
        const std::size_t k = static_cast<std::size_t>(node - n);
        // This loop goes over the goals themselves, so a goal that no condition tests is reported
        // as well. The finding stands at the slot and names no rule.
        if (keySuppliers_[k] > 0) continue;
        deadKey_[k] = true;
        Finding& x = Add(Kind::DeadEnd, Severity::Error, SlotLine(gi, j),
                         "Цель "_cp + s->Name + " не выводит ни одно правило: решения для неё не будет"_cp);
        x.Frame = goal->Name;
        x.Slot = s->Name;
    }
}

// Conclusions naming no frame supply the slot of every frame; a condition whose frame is
// unknown needs the slot of every frame.
void Checker::AllEdges() {
    const int n = kb_.Rules.Count();
    // edges_ stays as the rules gave it, since the drawing uses it; the added arrows serve only
    // the searches. All keys must exist by now, because a later one would get no such arrows.
    all_ = edges_;
    std::unordered_map<std::string, std::vector<int>> bySlot;
    for (std::size_t k = 0; k < keyFrame_.size(); ++k) bySlot[keySlot_[k]].push_back(n + static_cast<int>(k));
    for (auto& [slot, nodes] : bySlot) {
        int wild = -1, any = -1;
        for (int v : nodes) {
            const std::string& f = keyFrame_[static_cast<std::size_t>(v - n)];
            if (f.empty()) wild = v;
            else if (f == "*") any = v;
        }
        for (int v : nodes) {
            const std::string& f = keyFrame_[static_cast<std::size_t>(v - n)];
            // For a slot with the keys "", "car" and "*" three arrows arise: from "" to "car",
            // from "" to "*" and from "car" to "*". They run one way only, so they make no circle
            // by themselves.
            if (wild >= 0 && !f.empty() && f != "*") all_.push_back({wild, v, false});
            if (any >= 0 && f != "*") all_.push_back({v, any, false});
        }
    }
}

// Rules whose conclusions a goal needs, directly or through other rules, or that a needed
// rule starts with "go".
void Checker::CheckReachable() {
    const int n = kb_.Rules.Count();
    const int total = n + static_cast<int>(keyFrame_.size());
    // Without a goal frame there is nothing to measure reachability from, so all rules stay marked
    // as reachable and none is reported.
    reachable_.assign(static_cast<std::size_t>(n), true);
    int gi = -1;
    if (!kb_.Frames.Find("цель"_cpv, gi)) return;
    // Predecessors in compressed rows.
    std::vector<int> start(static_cast<std::size_t>(total) + 1, 0), pred(all_.size());
    // Counting one place further on lets the running sum turn counts into offsets. With 2, 0 and 1
    // arrows into three nodes, start becomes 0, 2, 2, 3, and the predecessors of node v lie from
    // start[v] up to start[v + 1].
    for (const GraphEdge& e : all_) ++start[static_cast<std::size_t>(e.To) + 1];
    for (int i = 0; i < total; ++i) start[static_cast<std::size_t>(i) + 1] += start[static_cast<std::size_t>(i)];
    // A copy of the offsets serves as write positions, so start itself stays intact for the walk.
    std::vector<int> fill(start.begin(), start.end() - 1);
    for (const GraphEdge& e : all_) pred[static_cast<std::size_t>(fill[static_cast<std::size_t>(e.To)]++)] = e.From;
    std::vector<bool> seen(static_cast<std::size_t>(total), false);
    std::vector<int> queue;
    const TFrame* goal = kb_.Frames.Items(gi);
    // The walk starts at the goals and goes against the arrows, from what is needed to what
    // supplies it.
    for (const auto& s : goal->Slots) {
        auto it = keys_.find(KeyHash("цель"_cpv, s->Name));
        if (it == keys_.end()) continue;
        const int node = n + it->second;
        if (!seen[static_cast<std::size_t>(node)]) {
            seen[static_cast<std::size_t>(node)] = true;
            queue.push_back(node);
        }
    }
    auto visit = [&](int v) {
        if (!seen[static_cast<std::size_t>(v)]) {
            seen[static_cast<std::size_t>(v)] = true;
            queue.push_back(v);
        }
    };
    // The queue grows while it is read. Each node enters it once, guarded by seen, so circles in
    // the graph do no harm.
    for (std::size_t q = 0; q < queue.size(); ++q) {
        const int v = queue[q];
        for (int i = start[static_cast<std::size_t>(v)]; i < start[static_cast<std::size_t>(v) + 1]; ++i)
            visit(pred[static_cast<std::size_t>(i)]);
        // "go" is followed forwards: a rule started by a needed rule is needed too, and through
        // the queue so are the slots it tests.
        if (v < n)
            for (int t : goTargets_[static_cast<std::size_t>(v)]) visit(t);
    }
    for (int r = 0; r < n; ++r) {
        reachable_[static_cast<std::size_t>(r)] = seen[static_cast<std::size_t>(r)];
        if (seen[static_cast<std::size_t>(r)]) continue;
        AddRule(Kind::Unreachable, Severity::Warning, r, RuleLine(r),
                "Правило "_cp + Name(r) +
                    " не ведёт ни к одной цели: его заключения не нужны ни цели, ни другим правилам, и его не запускает \"go\""_cp);
    }
}

void Checker::CheckUnusedValues() {
    for (int i = 0; i < kb_.Frames.Count(); ++i) {
        const TFrame* f = kb_.Frames.Items(i);
        if (!f) continue;
        for (int j = 0; j < f->Slots.Count(); ++j) {
            const TSlot* s = f->Slots.Items(j);
            // Numeric slots are left out, for their values are not a list of choices. Neither is a
            // single value, which is a default.
            if (!IsMenu(*s) || (s->SlotType != stSymbolic && s->SlotType != stLingvar)) continue;
            std::vector<std::string> unused;
            for (const std::string& v : s->Values)
                if (!v.empty() && !usedValues_.count(Used(s->Name, v))) unused.push_back(Quote(v));
            // One finding for the slot lists all its unused values, so a long menu does not flood
            // the result.
            if (unused.empty()) continue;
            Finding& x = Add(Kind::UnusedValue, Severity::Remark, SlotLine(i, j),
                             (unused.size() == 1 ? "Значение "_cp : "Значения "_cp) + Join(unused, ", ") + " слота "_cp +
                                 f->Name + "." + s->Name + (unused.size() == 1 ? " не проверяет и не выводит ни одно правило"_cp
                                                                                : " не проверяет и не выводит ни одно правило"_cp));
            x.Frame = f->Name;
            x.Slot = s->Name;
        }
    }
}

// Compares two sorted lists text by text. This is the proof behind a match of hashes, and it
// relies on both lists having been sorted by ReadRules.
bool SameItems(const std::vector<Item>& a, const std::vector<Item>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].Canon != b[i].Canon) return false;
    return true;
}

void Checker::CheckRepeats() {
    const int n = kb_.Rules.Count();
    // Same conditions and conclusions; and, for conflicts, same conditions alone.
    std::unordered_map<std::uint64_t, int> whole, byConditions;
    // Per set of conclusions: how many rules have it, the fewest conditions among them, and
    // which numbers of conditions they have (bit i: i conditions; bit 63: 63 or more).
    struct Sharing {
        int Rules = 0;
        // If no rule with these conclusions has fewer conditions than the rule at hand, nothing
        // can subsume it, and the search through its parts is skipped.
        std::size_t Fewest = 0;
        std::uint64_t Sizes = 0;
    };
    // The limit of 63 keeps the shift within the 64 bits; longer rules share the last bit.
    auto sizeBit = [](std::size_t size) { return std::uint64_t{1} << std::min<std::size_t>(size, 63); };
    std::unordered_map<std::uint64_t, Sharing> conclusionsCount;
    whole.reserve(static_cast<std::size_t>(n));
    byConditions.reserve(static_cast<std::size_t>(n));
    conclusionsCount.reserve(static_cast<std::size_t>(n));
    std::vector<bool> told(static_cast<std::size_t>(n), false);
    // The signatures of whole rules also as bits of a table small enough for the cache, so that
    // the many parts of a rule's conditions that are no rule are mostly told by one bit.
    int filterBits = 10;
    while (filterBits < 40 && (std::size_t{1} << filterBits) < static_cast<std::size_t>(n) * 16) ++filterBits;
    // At least sixteen bits for each rule, in words of 64. For 1000 rules the size grows from 2^10
    // to 2^14 = 16384 bits, the first power of two not below 16000, which is 256 words.
    std::vector<std::uint64_t> filter((std::size_t{1} << filterBits) / 64, 0);
    // Takes the top bits of the signature; Mix has spread the input over them, so they serve as an
    // even index.
    auto filterBit = [&](std::uint64_t w) { return static_cast<std::size_t>(w >> (64 - filterBits)); };
    for (int r = 0; r < n; ++r) {
        const RuleFacts& a = facts_[static_cast<std::size_t>(r)];
        // Rules without conditions were reported when they were read, and comparing them would add
        // nothing.
        if (a.Conditions.empty()) continue;
        auto [cc, first] = conclusionsCount.try_emplace(a.ConclusionsHash, Sharing{0, a.Conditions.size(), 0});
        ++cc->second.Rules;
        cc->second.Fewest = std::min(cc->second.Fewest, a.Conditions.size());
        cc->second.Sizes |= sizeBit(a.Conditions.size());
        // The same formula stands in tryPart below. The two must stay alike, or no part of a rule
        // would ever match a whole one.
        const std::uint64_t w = Mix(a.ConditionsHash ^ Mix(a.ConclusionsHash));
        filter[filterBit(w) / 64] |= std::uint64_t{1} << (filterBit(w) % 64);
        auto [it, made] = whole.try_emplace(w, r);
        if (!made) {
            const RuleFacts& b = facts_[static_cast<std::size_t>(it->second)];
            if (SameItems(a.Conditions, b.Conditions) && SameItems(a.Conclusions, b.Conclusions)) {
                Finding& x = AddRule(Kind::Redundant, Severity::Warning, r, RuleLine(r),
                                     "Правило "_cp + Name(r) + " повторяет правило "_cp + Name(it->second) +
                                         ": те же условия и те же заключения"_cp);
                x.Rules.push_back(Name(it->second));
                // Keeps the rule out of the search for subsumed rules. Leaving the round here also
                // means that a repeated rule is not examined for conflicts.
                told[static_cast<std::size_t>(r)] = true;
                continue;
            }
        }
        // The first rule with these conditions becomes the one all later ones are compared with,
        // so a conflict is told against that rule and not for every pair.
        auto [ct, cmade] = byConditions.try_emplace(a.ConditionsHash, r);
        if (cmade) continue;
        const RuleFacts& b = facts_[static_cast<std::size_t>(ct->second)];
        if (!SameItems(a.Conditions, b.Conditions)) continue;
        // The same slot given different values.
        std::unordered_map<std::string, std::string> given;
        auto slotOf = [](const std::string& canon, std::string& value) {
            // op, frame, slot, value joined by kSep.
            const std::size_t p1 = canon.find(kSep), p2 = canon.find(kSep, p1 + 1), p3 = canon.find(kSep, p2 + 1);
            value = canon.substr(p3 + 1);
            return canon.substr(0, p1) == "=" ? canon.substr(p1 + 1, p3 - p1 - 1) : std::string();
        };
        for (const Item& d : b.Conclusions) {
            std::string v;
            const std::string k = slotOf(d.Canon, v);
            // emplace keeps the first value when the earlier rule gives the same slot several.
            if (!k.empty()) given.emplace(k, v);
        }
        for (const Item& d : a.Conclusions) {
            std::string v;
            const std::string k = slotOf(d.Canon, v);
            auto g = k.empty() ? given.end() : given.find(k);
            if (g == given.end() || g->second == v) continue;
            std::string shown = k;
            std::replace(shown.begin(), shown.end(), kSep, '.');
            // A conclusion without a frame has an empty first field, which would show as a leading
            // point.
            if (!shown.empty() && shown[0] == '.') shown.erase(0, 1);
            Finding& x = AddRule(Kind::Conflict, Severity::Warning, r, RuleLine(r),
                                 "Правило "_cp + Name(r) + " при тех же условиях, что и правило "_cp + Name(ct->second) +
                                     ", выводит для слота "_cp + shown + " значение "_cp + Quote(v) + ", а правило "_cp +
                                     Name(ct->second) + " - "_cp + Quote(g->second));
            x.Rules.push_back(Name(ct->second));
            // One conflict for each rule is enough to point at the pair.
            break;
        }
    }
    // Subsumed: the conditions of another rule with the same conclusions are a part of this
    // rule's. Parts are tried through their hashes; up to ten conditions every part, beyond
    // that the parts one condition short.
    for (int r = 0; r < n; ++r) {
        const RuleFacts& a = facts_[static_cast<std::size_t>(r)];
        const std::size_t k = a.Conditions.size();
        // Rules without conditions are not in the tables, so a rule with a single condition has no
        // smaller part to find. Exact repeats have been told already.
        if (k < 2 || told[static_cast<std::size_t>(r)]) continue;
        // Only a rule with the same conclusions and fewer conditions can take this one in.
        const Sharing& sharing = conclusionsCount[a.ConclusionsHash];
        if (sharing.Rules < 2 || sharing.Fewest >= k) continue;
        auto tryPart = [&](std::uint64_t sum, std::uint64_t mask, bool all) -> bool {
            const std::uint64_t w = Mix(sum ^ Mix(a.ConclusionsHash));
            // A clear bit proves that no rule has this signature. A set bit proves nothing, so the
            // table and the texts are asked next.
            if (!((filter[filterBit(w) / 64] >> (filterBit(w) % 64)) & 1u)) return false;
            auto found = whole.find(w);
            if (found == whole.end() || found->second == r) return false;
            const RuleFacts& b = facts_[static_cast<std::size_t>(found->second)];
            if (!SameItems(a.Conclusions, b.Conclusions) || b.Conditions.size() >= k) return false;
            // Every condition of b is one of a's, in the part.
            std::size_t bi = 0;
            // Both lists are sorted, so one pass is enough: bi moves on whenever the next
            // condition of b turns up among those of a, and it reaches the end only if all of them
            // did.
            for (std::size_t i = 0; i < k && bi < b.Conditions.size(); ++i) {
                const bool in = all ? true : ((mask >> i) & 1u) != 0;
                if (in && a.Conditions[i].Canon == b.Conditions[bi].Canon) ++bi;
            }
            if (bi != b.Conditions.size()) return false;
            // The shorter rule must be at least as certain in every conclusion. With 80 here and
            // 90 there this rule adds nothing; with 95 here it still does and is not reported. The
            // positions agree, since the conclusions were just found equal.
            for (std::size_t i = 0; i < a.Certainties.size(); ++i)
                if (a.Certainties[i] > b.Certainties[i]) return false;
            Finding& x = AddRule(Kind::Subsumed, Severity::Warning, r, RuleLine(r),
                                 "Правило "_cp + Name(r) + " поглощается правилом "_cp + Name(found->second) +
                                     ": у него все условия правила "_cp + Name(found->second) +
                                     " и ещё другие, те же заключения и уверенность не выше - оно ничего не добавляет"_cp);
            x.Rules.push_back(Name(found->second));
            return true;
        };
        if (k <= 10) {
            // One sum for each subset of the conditions, at most 1024 of them. Bit i of the mask
            // stands for condition i.
            std::vector<std::uint64_t> sums(std::size_t{1} << k, 0);
            bool done = false;
            // Runs over the proper parts only: it leaves out the empty set and the full one. It
            // stops at the first rule that subsumes this one.
            for (std::uint64_t mask = 1; mask + 1 < (std::uint64_t{1} << k) && !done; ++mask) {
                const int low = std::countr_zero(mask);
                // Each sum comes from a smaller one by a single addition. For mask 6, conditions 1
                // and 2, the lowest bit is 1 and the rest is mask 4, so sums[6] = sums[4] + the
                // hash of condition 1. The smaller mask has always been done before.
                sums[mask] = sums[mask & (mask - 1)] + a.Conditions[static_cast<std::size_t>(low)].Hash;
                // A part is looked up only when a rule of these conclusions has that many conditions.
                if (sharing.Sizes & sizeBit(static_cast<std::size_t>(std::popcount(mask))))
                    done = tryPart(sums[mask], mask, false);
            }
        } else if (sharing.Sizes & sizeBit(k - 1)) {
            // Taking one hash from the full sum gives the sum of the others, so each part costs
            // one subtraction and one look-up.
            for (std::size_t i = 0; i < k; ++i)
                if (tryPart(a.ConditionsHash - a.Conditions[i].Hash, ~(std::uint64_t{1} << i), false)) break;
        }
    }
}

// Rules equal but for one "=" condition on a menu slot, whose values together cover the menu.
void Checker::CheckUnnecessary() {
    // Every "=" condition is entered once under a hash of all the rest of its rule plus its own
    // slot. Rules that differ only in the value tested there land in the same group, and the
    // groups are then checked text by text.
    const int n = kb_.Rules.Count();
    struct Member {
        std::uint64_t Group;
        int Rule;
        std::size_t Index;  // of the condition in the rule's sorted conditions
    };
    std::vector<Member> all;
    for (int r = 0; r < n; ++r) {
        const RuleFacts& a = facts_[static_cast<std::size_t>(r)];
        for (std::size_t i = 0; i < a.Conditions.size(); ++i) {
            const std::string& c = a.Conditions[i].Canon;
            // The separator is part of the test, so only the relation "=" itself passes; the field
            // after it starts at position 2.
            if (c.compare(0, 2, "=\x01") != 0) continue;
            const std::size_t p2 = c.find(kSep, 2), p3 = c.find(kSep, p2 + 1);
            const std::string_view key = std::string_view(c).substr(2, p3 - 2);  // frame, slot
            // The group is made of the other conditions, the conclusions, the certainties of the
            // conclusions and the slot tested. The value tested is left out, as that is where the
            // members may differ.
            all.push_back({Mix((a.ConditionsHash - a.Conditions[i].Hash) ^
                               Mix(a.ConclusionsHash ^ Mix(a.CertaintiesHash ^ Hash(key)))),
                           r, i});
        }
    }
    // Groups in the order of their first rule.
    std::stable_sort(all.begin(), all.end(), [](const Member& a, const Member& b) { return a.Group < b.Group; });
    std::vector<std::pair<std::size_t, std::size_t>> ranges;  // [from, to) of each group of two or more
    for (std::size_t i = 0; i < all.size();) {
        std::size_t j = i + 1;
        while (j < all.size() && all[j].Group == all[i].Group) ++j;
        if (j - i >= 2) ranges.push_back({i, j});
        i = j;
    }
    // The groups lie in the order of their hashes, which means nothing to a reader; this puts them
    // in the order of the rules.
    std::sort(ranges.begin(), ranges.end(), [&](const auto& a, const auto& b) { return all[a.first].Rule < all[b.first].Rule; });
    for (const auto& [from, to] : ranges) {
        const std::vector<Member> members(all.begin() + static_cast<std::ptrdiff_t>(from), all.begin() + static_cast<std::ptrdiff_t>(to));
        const Member& first = members.front();
        const RuleFacts& a = facts_[static_cast<std::size_t>(first.Rule)];
        const std::string& c0 = a.Conditions[first.Index].Canon;
        const std::size_t p2 = c0.find(kSep, 2), p3 = c0.find(kSep, p2 + 1);
        const std::string frame = c0.substr(2, p2 - 2), slot = c0.substr(p2 + 1, p3 - p2 - 1);
        // With the frame unknown there is no single menu that the values could be held against.
        const TSlot* s = frame == "*" ? nullptr : FindSlot(frame, slot);
        if (!s || !IsMenu(*s) || s->SlotType != stSymbolic) continue;
        auto others = [](const RuleFacts& f, std::size_t skip) {
            std::vector<std::string> v;
            for (std::size_t i = 0; i < f.Conditions.size(); ++i)
                if (i != skip) v.push_back(f.Conditions[i].Canon);
            return v;
        };
        // The sorted conditions of the first member without the tested one. Every other member
        // must leave exactly the same list.
        const std::vector<std::string> rest = others(a, first.Index);
        std::unordered_set<std::string> values;
        std::vector<std::string> rules;
        for (const Member& m : members) {
            const RuleFacts& b = facts_[static_cast<std::size_t>(m.Rule)];
            // Guards against equal hashes of different rules: such a member is passed over, and
            // the rest of the group is still used.
            if (others(b, m.Index) != rest || !SameItems(a.Conclusions, b.Conclusions) || a.Certainties != b.Certainties)
                continue;
            const std::string& c = b.Conditions[m.Index].Canon;
            // The value lies between the third and the fourth separator. The certainty of the
            // tested condition comes after it and is not compared.
            const std::size_t q3 = c.find(kSep, c.find(kSep, 2) + 1), q4 = c.find(kSep, q3 + 1);
            if (c.substr(2, q3 - 2) != c0.substr(2, p3 - 2)) continue;
            values.insert(c.substr(q3 + 1, q4 - q3 - 1));
            rules.push_back(Name(m.Rule));
        }
        if (rules.size() < 2) continue;
        bool covers = true;
        // With a menu of red and green, rule 4 testing red and rule 7 testing green, both values
        // are found and one finding names rules 4 and 7. A third menu value without a rule of its
        // own would prevent it.
        for (const std::string& v : s->Values) covers = covers && values.count(v);
        if (!covers) continue;
        const std::string shown = frame + "." + slot;
        Finding& x = AddRule(Kind::UnnecessaryCondition, Severity::Remark, first.Rule, RuleLine(first.Rule),
                             "Условие на слот "_cp + shown + " в правилах "_cp + Join(rules, ", ") +
                                 " лишнее: во всём остальном правила совпадают, а их значения перебирают всё меню слота ("_cp +
                                 Join(s->Values, "; ") + "), так что их можно заменить одним правилом без этого условия"_cp);
        x.Frame = frame;
        x.Slot = slot;
        // Replaces the list that AddRule began, as the collected names already include the first
        // rule.
        x.Rules = rules;
    }
}

// Strongly connected parts of the graph of keys and rules (Tarjan's method, without
// recursion); each part with a rule in it is one cycle of slots, shown by one of its chains.
void Checker::CheckCycles() {
    const int n = kb_.Rules.Count();
    const int total = n + static_cast<int>(keyFrame_.size());
    inCycle_.assign(static_cast<std::size_t>(total), false);
    const std::vector<GraphEdge>& all = all_;
    // The same compressed rows as in CheckReachable, but by the start of each arrow, so next holds
    // the successors of a node.
    std::vector<int> start(static_cast<std::size_t>(total) + 1, 0), next(all.size());
    for (const GraphEdge& e : all) ++start[static_cast<std::size_t>(e.From) + 1];
    for (int i = 0; i < total; ++i) start[static_cast<std::size_t>(i) + 1] += start[static_cast<std::size_t>(i)];
    {
        std::vector<int> fill(start.begin(), start.end() - 1);
        for (const GraphEdge& e : all) next[static_cast<std::size_t>(fill[static_cast<std::size_t>(e.From)]++)] = e.To;
    }
    // index is the order of first visit, with -1 for not visited. low is the earliest visit on the
    // open stack known to be reachable from the node. part is the number of the finished
    // component.
    std::vector<int> index(static_cast<std::size_t>(total), -1), low(static_cast<std::size_t>(total), 0),
        part(static_cast<std::size_t>(total), -1);
    std::vector<bool> onStack(static_cast<std::size_t>(total), false);
    std::vector<int> stack, parts;
    // Takes the place of the call stack: each entry is a node with the position of its next arrow.
    // A long chain of rules thus grows a vector and cannot exhaust the program's stack.
    std::vector<std::pair<int, int>> calls;  // node, next edge
    int counter = 0, partCount = 0;
    for (int root = 0; root < total; ++root) {
        if (index[static_cast<std::size_t>(root)] >= 0) continue;
        calls.push_back({root, start[static_cast<std::size_t>(root)]});
        index[static_cast<std::size_t>(root)] = low[static_cast<std::size_t>(root)] = counter++;
        stack.push_back(root);
        onStack[static_cast<std::size_t>(root)] = true;
        while (!calls.empty()) {
            // These are references into calls, so advancing e is remembered there. The push below
            // may move the vector, after which neither may be used; the continue sees to that.
            auto& [v, e] = calls.back();
            if (e < start[static_cast<std::size_t>(v) + 1]) {
                const int w = next[static_cast<std::size_t>(e++)];
                if (index[static_cast<std::size_t>(w)] < 0) {
                    index[static_cast<std::size_t>(w)] = low[static_cast<std::size_t>(w)] = counter++;
                    stack.push_back(w);
                    onStack[static_cast<std::size_t>(w)] = true;
                    calls.push_back({w, start[static_cast<std::size_t>(w)]});
                } else if (onStack[static_cast<std::size_t>(w)]) {
                    // A node still on the stack belongs to a component not yet closed, so v can
                    // get back at least that far. Nodes of finished components are ignored.
                    low[static_cast<std::size_t>(v)] = std::min(low[static_cast<std::size_t>(v)], index[static_cast<std::size_t>(w)]);
                }
                continue;
            }
            // Copied because v refers to the entry that the next line removes.
            const int done = v;
            calls.pop_back();
            if (!calls.empty()) {
                const int parent = calls.back().first;
                // What a node can reach its caller can reach too; in a recursive version this
                // would follow the return of the call.
                low[static_cast<std::size_t>(parent)] = std::min(low[static_cast<std::size_t>(parent)], low[static_cast<std::size_t>(done)]);
            }
            // The node reaches nothing earlier than itself, so it and everything above it on the
            // stack form one component.
            if (low[static_cast<std::size_t>(done)] == index[static_cast<std::size_t>(done)]) {
                int w;
                do {
                    w = stack.back();
                    stack.pop_back();
                    onStack[static_cast<std::size_t>(w)] = false;
                    part[static_cast<std::size_t>(w)] = partCount;
                } while (w != done);
                ++partCount;
            }
        }
    }
    // The members of each part, and the first rule (in file order) of the parts with two or more.
    std::vector<int> size(static_cast<std::size_t>(partCount), 0), firstRule(static_cast<std::size_t>(partCount), -1);
    std::vector<std::vector<int>> rulesOf(static_cast<std::size_t>(partCount));
    for (int v = 0; v < total; ++v) ++size[static_cast<std::size_t>(part[static_cast<std::size_t>(v)])];
    for (int r = 0; r < n; ++r) {
        const int p = part[static_cast<std::size_t>(r)];
        // A component of one node is no cycle: arrows join rules with keys or two different keys,
        // so no node has an arrow to itself.
        if (size[static_cast<std::size_t>(p)] < 2) continue;
        if (firstRule[static_cast<std::size_t>(p)] < 0) firstRule[static_cast<std::size_t>(p)] = r;
        rulesOf[static_cast<std::size_t>(p)].push_back(r);
    }
    for (int v = 0; v < total; ++v)
        if (size[static_cast<std::size_t>(part[static_cast<std::size_t>(v)])] >= 2) inCycle_[static_cast<std::size_t>(v)] = true;
    // Where the search came from: -2 not touched, -1 the start, else the node before.
    std::vector<int> from(static_cast<std::size_t>(total), -2);
    for (int p = 0; p < partCount; ++p) {
        const int s0 = firstRule[static_cast<std::size_t>(p)];
        if (s0 < 0) continue;
        // The shortest way round from the rule back to it, inside the part.
        std::vector<int> queue{s0}, touched{s0};
        from[static_cast<std::size_t>(s0)] = -1;
        int last = -1;
        // Breadth first, so the first arrow found back to the start closes a shortest circle.
        // Nodes of other components are passed over, as they cannot lead back.
        for (std::size_t q = 0; q < queue.size() && last < 0; ++q) {
            const int v = queue[q];
            for (int i = start[static_cast<std::size_t>(v)]; i < start[static_cast<std::size_t>(v) + 1]; ++i) {
                const int w = next[static_cast<std::size_t>(i)];
                if (part[static_cast<std::size_t>(w)] != p) continue;
                if (w == s0) {
                    last = v;
                    break;
                }
                if (from[static_cast<std::size_t>(w)] != -2) continue;
                from[static_cast<std::size_t>(w)] = v;
                touched.push_back(w);
                queue.push_back(w);
            }
        }
        std::vector<int> chain;
        // Follows the predecessors from the last node back to the start, whose -1 ends the loop;
        // the reversal then puts the start first.
        for (int v = last; v >= 0; v = from[static_cast<std::size_t>(v)]) chain.push_back(v);
        std::reverse(chain.begin(), chain.end());
        // Only the nodes touched are reset, so the table serves the next component without being
        // cleared as a whole.
        for (int v : touched) from[static_cast<std::size_t>(v)] = -2;
        // The chain as text: the slot before the first rule, then rule and slot in turn; of
        // keys that follow each other (a slot of any frame and of one) the last one is shown.
        auto label = [&](int v) {
            if (v < n) return "правило "_cp + Name(v);
            const std::size_t k = static_cast<std::size_t>(v - n);
            return keyFrame_[k].empty() || keyFrame_[k] == "*" ? keySlot_[k] : keyFrame_[k] + "." + keySlot_[k];
        };
        std::vector<std::string> words;
        std::vector<int> shown;
        // The start is added again at the end, so the last key of the circle has a follower and is
        // judged like the others.
        chain.push_back(s0);
        for (std::size_t i = 0; i < chain.size(); ++i) {
            const int v = chain[i];
            if (v >= n && i + 1 < chain.size() && chain[i + 1] >= n) continue;
            shown.push_back(v);
        }
        // Start and end at a slot: rotate so the key before s0 leads.
        if (!shown.empty() && shown.back() == s0 && shown.size() >= 2) {
            // For rule 1, B, rule 2, A, rule 1 the lead is A. It is put in front and the closing
            // rule 1 is dropped, which reads A, rule 1, B, rule 2, A.
            const int lead = shown[shown.size() - 2];
            words.push_back(label(lead));
            for (int v : shown) words.push_back(label(v));
            words.pop_back();
        }
        std::vector<std::string> names;
        for (int r : rulesOf[static_cast<std::size_t>(p)]) names.push_back(Name(r));
        std::string text = "Слоты зависят сами от себя через правила: "_cp + Join(words, " -> ");
        // A component may hold more rules than the one circle shown; these are told apart here so
        // that the text can mention the rest.
        std::unordered_set<int> inChain;
        for (int v : shown)
            if (v < n) inChain.insert(v);
        // The other rules of the circle, the first twenty of them by name.
        std::vector<std::string> extra;
        std::size_t more = 0;
        for (int r : rulesOf[static_cast<std::size_t>(p)]) {
            if (inChain.count(r)) continue;
            if (extra.size() < 20) extra.push_back(Name(r));
            else ++more;
        }
        // Beyond twenty names only the number of the remaining rules is given. The finding's list
        // of rules still holds them all.
        if (more) extra.push_back("ещё "_cp + std::to_string(more));
        if (extra.size() == 1) text += "; в тот же круг входит и правило "_cp + extra.front();
        else if (!extra.empty()) text += "; в тот же круг входят и правила "_cp + Join(extra, ", ");
        Finding& x = AddRule(Kind::Cycle, Severity::Warning, s0, RuleLine(s0), text);
        x.Rules.clear();
        x.Rules.push_back(Name(s0));
        // The rule that stands for the circle leads the list; the others follow in file order.
        for (const std::string& r : names)
            if (r != Name(s0)) x.Rules.push_back(r);
    }
}


// The order matters. Reading must be complete before any check, CheckDeadEnds adds the last goal
// keys before AllEdges ties the keys together, and the searches for reachability and cycles need
// the arrows that AllEdges makes.
Result Checker::Run() {
    ReadFrames();
    ReadRules();
    CheckDeadEnds();
    AllEdges();
    CheckReachable();
    CheckUnusedValues();
    CheckRepeats();
    CheckUnnecessary();
    CheckCycles();

    Result res;
    res.Frames = kb_.Frames.Count();
    res.Rules = kb_.Rules.Count();
    // The graph: every rule and every key, with what the checks found.
    const int n = kb_.Rules.Count();
    DependencyGraph& g = res.Graph;
    // Nodes are laid out by the numbering used throughout, rules first and then keys, so the ends
    // of the arrows can be copied as they are.
    g.Nodes.resize(static_cast<std::size_t>(n) + keyFrame_.size());
    std::unordered_set<std::string> goalSlots;
    int gi = -1;
    if (kb_.Frames.Find("цель"_cpv, gi))
        for (const auto& s : kb_.Frames.Items(gi)->Slots) goalSlots.insert(s->Name);
    for (int r = 0; r < n; ++r) {
        GraphNode& node = g.Nodes[static_cast<std::size_t>(r)];
        node.IsRule = true;
        node.Rule = Name(r);
        node.Label = "правило "_cp + Name(r);
        node.Line = RuleLine(r);
        node.Unreachable = !reachable_.empty() && !reachable_[static_cast<std::size_t>(r)];
        node.InCycle = inCycle_[static_cast<std::size_t>(r)];
    }
    for (std::size_t k = 0; k < keyFrame_.size(); ++k) {
        GraphNode& node = g.Nodes[static_cast<std::size_t>(n) + k];
        const std::string& f = keyFrame_[k];
        // An unknown or missing frame is shown by the slot alone, so two nodes may carry the same
        // label. NodesAround searches by this text.
        node.Label = f.empty() || f == "*" ? keySlot_[k] : f + "." + keySlot_[k];
        node.Goal = f == "цель"_cpv && goalSlots.count(keySlot_[k]);
        node.DeadEnd = k < deadKey_.size() && deadKey_[k];
        node.InCycle = inCycle_[static_cast<std::size_t>(n) + k];
    }
    // Only the arrows that the rules themselves gave; those added by AllEdges are left out.
    g.Edges = edges_;
    // "go" arrows run from rule to rule and carry a mark by which the drawing tells them from the
    // others.
    for (int r = 0; r < n; ++r)
        for (int t : goTargets_[static_cast<std::size_t>(r)]) g.Edges.push_back({r, t, true});

    res.Findings = std::move(out_);
    // A stable sort, so findings on one line stay in the order the checks made them. Those without
    // a known line have 0 and come first.
    std::stable_sort(res.Findings.begin(), res.Findings.end(),
                     [](const Finding& a, const Finding& b) { return a.Line < b.Line; });
    for (const Finding& f : res.Findings) {
        if (f.Level == Severity::Error) ++res.Errors;
        else if (f.Level == Severity::Warning) ++res.Warnings;
        else ++res.Remarks;
    }
    return res;
}

// The loader's messages as findings at the line it was reading; nothing else it shows is kept,
// and every question is answered "Отмена".
class FindingUI : public IShellUI {
public:
    // The lines are held by reference because their current position changes while the loader
    // runs.
    explicit FindingUI(const KnowledgeLines& lines) : lines_(lines) {}
    std::vector<Finding> Found;
    void SetCaption(const std::string&) override {}
    void SetGoalLabel(const std::string&) override {}
    void ClearGoalItems() override {}
    void AddGoalItem(const std::string&) override {}
    void SetGoalText(const std::string&) override {}
    void SetGoalListEnabled(bool) override {}
    void SetSelectGoalEnabled(bool) override {}
    void ClearSolutions() override {}
    void AddSolutionLine(const std::string&) override {}
    void AddTraceLine(const std::string&) override {}
    // Messages, warnings and errors of the loader all count as errors here, whichever call they
    // came through.
    void ShowMessage(const std::string& t) override { Note(t, Severity::Error); }
    void ShowWarning(const std::string& t) override { Note(t, Severity::Error); }
    void ShowError(const std::string& t) override { Note(t, Severity::Error); }
    ValueAnswer AskValue(const ValueQuestion&) override { return {}; }
    AllValuesAnswer AskAllValues(const AllValuesQuestion&) override { return {}; }
    std::optional<int> SelectTask(const std::vector<std::string>&) override { return std::nullopt; }
    void ShowFrameListing(const std::vector<std::string>&) override {}
    void ShowTextComment(const std::string&) override {}
    void ShowCommentFile(const std::string&, std::uint8_t) override {}
    bool OpenDocument(const std::string&) override { return true; }
    // No database is opened during a check. The request becomes a finding at the line being read,
    // and an empty result goes back to the loader.
    DatabaseResult LoadFrameFromDatabase(const DatabaseRequest& r) override {
        ShowMessage("Нет доступа к базе данных: фрейм "_cp + r.FrameName + " не загружен"_cp);
        return {};
    }
    void Note(const std::string& t, Severity s) {
        Finding& f = Found.emplace_back();
        f.Class = Kind::Syntax;
        f.Level = s;
        // Read at the moment of the message, so the finding gets the line the loader has reached
        // by then.
        f.Line = lines_.Current;
        f.Text = t;
    }

private:
    const KnowledgeLines& lines_;
};

// Gives the same fixed time at every call, so loading a base for the check does not depend on the
// date.
class NoClock : public common::Clock {
public:
    common::DateTime Now() const override { return {}; }
};

// "a/b.klb" gives "a", "/b.klb" gives "/" and "b.klb" gives an empty string, for which FileThere
// tries a name only as it stands.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

// Loads a base with a silent user interface, checks it and puts both sets of findings together.
// The caller supplies the loading step, so files and lines in memory share the rest.
template <class Load>
Result LoadAndVerify(const std::string& fileName, const common::Locale& locale, Load&& load) {
    // Declared before the interface and the state, since both refer to it and locals are destroyed
    // in reverse order.
    KnowledgeLines lines;
    FindingUI ui(lines);
    NoClock clock;
    auto state = std::make_unique<ShellState>(ui, clock, locale);
    state->Lines = &lines;
    state->KBFileName = fileName;
    bool complete = true;
    try {
        load(*state);
    } catch (const common::RunTimeError& e) {
        // A run-time error while loading becomes a finding like any other; exceptions of another
        // type pass on to the caller.
        ui.Note(e.Message(), Severity::Error);
        complete = false;
    }
    state->Lines = nullptr;
    Result res;
    // A base loaded only in part is not checked, as whatever had not been read yet would show up
    // as missing. Only the counts of what was read are reported.
    if (complete) res = Verify(*state, lines, FolderOf(fileName));
    else {
        res.Frames = state->KnowledgeBase.Frames.Count();
        res.Rules = state->KnowledgeBase.Rules.Count();
    }
    // The loader's own findings go first within their line.
    std::vector<Finding> all = std::move(ui.Found);
    // The loader's findings are put in first, and the stable sort keeps them there among equal
    // lines.
    all.insert(all.end(), std::make_move_iterator(res.Findings.begin()), std::make_move_iterator(res.Findings.end()));
    std::stable_sort(all.begin(), all.end(), [](const Finding& a, const Finding& b) { return a.Line < b.Line; });
    res.Findings = std::move(all);
    // Counted anew, because the numbers from Verify leave out the loader's findings.
    res.Errors = res.Warnings = res.Remarks = 0;
    for (const Finding& f : res.Findings) {
        if (f.Level == Severity::Error) ++res.Errors;
        else if (f.Level == Severity::Warning) ++res.Warnings;
        else ++res.Remarks;
    }
    return res;
}

// Appends a quoted JSON string. Quotes, backslashes and control characters are escaped; all other
// bytes are copied unchanged, so the text stays in the encoding it came in.
void AppendJsonString(std::string& out, std::string_view s) {
    out += '"';
    for (const char c : s) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"') out += "\\\"";
        else if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (u < 0x20) {
            static const char* hex = "0123456789abcdef";
            out += "\\u00";
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    out += '"';
}

}  // namespace

Result Verify(const ShellState& state, const KnowledgeLines& lines, const std::string& folder) {
    // The checker lives only for this call, and the result holds its own copies of names and
    // texts.
    return Checker(state, lines, folder).Run();
}

Result VerifyFile(const std::string& fileName, const common::Locale& locale) {
    return LoadAndVerify(fileName, locale, [&](ShellState& s) {
        LoadKnowledgeFile(s, fileName);
        // The descriptions of linguistic variables are read only when the rules file turned out to
        // have such slots, so the knowledge file has to be loaded first.
        if (s.HasLingvarSlots) LoadLingvar(s);
    });
}

// Checks text held in memory; the file name still gives the folder in which other files are looked
// for. lvd may be null, which is reported only if the base has linguistic slots.
Result VerifyLines(const std::string& fileName, const std::vector<std::string>& klb, const std::vector<std::string>* lvd,
                   const common::Locale& locale) {
    return LoadAndVerify(fileName, locale, [&](ShellState& s) {
        LoadKnowledgeLines(s, fileName, klb);
        if (s.HasLingvarSlots) {
            if (lvd) LoadLingvarLines(s, *lvd);
            else s.UI.ShowWarning("Не найден файл описания лингвистических переменных "_cp + LingvarFileName(fileName));
        }
    });
}

// One line in the shape "file:line: severity: [class] place: text", starting as compilers write
// their messages. The file name is put in front as given, while the rest is cp1251.
std::string FormatFinding(const Finding& f, const std::string& fileName) {
    return fileName + ":" + std::to_string(f.Line) + ": " + SeverityName(f.Level) + ": [" + ClassName(f.Class) + "] " +
           Place(f) + ": " + f.Text;
}

std::string SummaryLine(const Result& r) {
    return "Проверено правил: "_cp + std::to_string(r.Rules) + ", фреймов: "_cp + std::to_string(r.Frames) +
           ". Ошибок: "_cp + std::to_string(r.Errors) + ", предупреждений: "_cp + std::to_string(r.Warnings) +
           ", замечаний: "_cp + std::to_string(r.Remarks);
}

// One array element for each finding, each on a line of its own and without line ends, which are
// left to the caller. With no findings the result is just the two brackets.
std::vector<std::string> JsonLines(const Result& r) {
    std::vector<std::string> out;
    out.push_back("[");
    for (std::size_t i = 0; i < r.Findings.size(); ++i) {
        const Finding& f = r.Findings[i];
        std::string s = "  {\"class\": ";
        AppendJsonString(s, ClassCode(f.Class));
        s += ", \"className\": ";
        AppendJsonString(s, ClassName(f.Class));
        s += ", \"severity\": ";
        AppendJsonString(s, SeverityName(f.Level));
        // The line is written as a bare number, unlike the other values, which are quoted strings
        // or the list of rules.
        s += ", \"line\": " + std::to_string(f.Line) + ", \"rule\": ";
        AppendJsonString(s, f.Rule);
        s += ", \"frame\": ";
        AppendJsonString(s, f.Frame);
        s += ", \"slot\": ";
        AppendJsonString(s, f.Slot);
        s += ", \"place\": ";
        AppendJsonString(s, Place(f));
        s += ", \"text\": ";
        AppendJsonString(s, f.Text);
        s += ", \"rules\": [";
        for (std::size_t j = 0; j < f.Rules.size(); ++j) {
            if (j) s += ", ";
            AppendJsonString(s, f.Rules[j]);
        }
        s += "]}";
        // JSON allows no comma after the last element.
        if (i + 1 < r.Findings.size()) s += ",";
        out.push_back(std::move(s));
    }
    out.push_back("]");
    return out;
}

}  // namespace vornik::verify
