// SPDX-License-Identifier: GPL-3.0-or-later
// The knowledge base loader. One pass over the lines; a frame, source or rule being read is
// owned here until its end keyword hands it to its list, so an unfinished block at the end of
// the file is dropped whole and nothing in the model refers to it afterwards.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "common/cp1251.h"
#include "common/error.h"
#include "common/files.h"
#include "common/numbers.h"
#include "common/relations.h"
#include "common/text.h"
#include "shell/model/ShellState.h"

using namespace common::literals;

namespace vornik {

namespace {

enum class Mode { KnowledgeBase, FactFile, Other };
enum class Block { Top, Frame, Source, Rule };

using common::Copy;
using common::Pos;
using common::Trim;

// The longest line the file format holds. Texts that are copied again for every later line (a
// frame's date and time into each slot, a rule's name into each of its messages) are cut to
// it, so that a malformed file with one huge line cannot make reading quadratic.
constexpr std::size_t kLongestLine = 255;
// The caption grows with every company line; a window caption has no use for more.
constexpr std::size_t kLongestCaption = 4096;

std::string Cut(std::string_view s, std::size_t limit) { return std::string(s.substr(0, limit)); }

std::string Lower(std::string_view s) { return common::AnsiLowerCase(s); }
std::string LowerTrim(std::string_view s) { return common::AnsiLowerCase(common::TrimView(s)); }

// Deletes count characters from the 1-based position from; nothing when out of the text.
void DeleteRange(std::string& s, long long from, long long count) {
    if (from < 1 || count <= 0 || from > static_cast<long long>(s.size())) return;
    s.erase(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(count));
}

// Slot type of a type word; English words only where the line has a value part.
SlotType TypeOfWord(const std::string& word, bool english) {
    if (word == "численный"_cpv || (english && word == "number")) return stNumeric;
    if (word == "лп"_cpv || (english && word == "lv")) return stLingvar;
    if (word == "дата"_cpv || (english && word == "date")) return stDate;
    if (word == "время"_cpv || (english && word == "time")) return stTime;
    return stSymbolic;
}

class Loader {
public:
    Loader(ShellState& state, const std::string& fileName) : st_(state), lines_(state.Lines) {
        const std::string lowerName = Lower(fileName);
        if (common::Contains(lowerName, ".klb")) mode_ = Mode::KnowledgeBase;
        else if (common::Contains(lowerName, ".dtb")) mode_ = Mode::FactFile;
        else mode_ = Mode::Other;
        for (int c = 0; c < 256; ++c) lowerOf_[c] = common::AnsiLower(static_cast<char>(c));
    }

    // A load stopped by an error drops the frame being read; nothing may point at it then.
    ~Loader() {
        if (frame_ && st_.CurrentFrame == frame_.get()) st_.ForgetCurrent();
    }
    Loader(const Loader&) = delete;
    Loader& operator=(const Loader&) = delete;

    // Empties what the mode empties; then Feed every line of the file, then Finish.
    void Begin() {
        if (mode_ == Mode::KnowledgeBase) {
            st_.ForgetCurrent();
            st_.FactBase.DiscardUnsaved();
            st_.FactBase.Facts.Clear();
            st_.KnowledgeBase.Rules.Clear();
            st_.KnowledgeBase.Frames.Clear();
            st_.KnowledgeBase.Sources.Clear();
            st_.KnowledgeBase.Lingvars.Clear();
            if (lines_) *lines_ = KnowledgeLines{};
        }
    }

    // The number of the file line fed next, for the lines recorded.
    void At(std::uint32_t line) {
        if (lines_) lines_->Current = line;
    }

    void Feed(std::string_view raw) {
        std::string_view trimmed = common::TrimView(raw);
        if (trimmed.empty()) return;
        // The line and its lower-cased copy live in buffers kept from line to line.
        line_.assign(trimmed);
        lower_.resize(line_.size());
        std::uint32_t letters = 0;
        for (std::size_t i = 0; i < line_.size(); ++i) {
            const unsigned char c = lowerOf_[static_cast<unsigned char>(line_[i])];
            lower_[i] = static_cast<char>(c);
            if (c >= 'a' && c <= 'z') letters |= std::uint32_t{1} << (c - 'a');
        }
        letters_ = letters;
        Line(line_, lower_);
    }

    void Finish() {
        if (block_ != Block::Top) Message("Ошибка в конце БЗ"_cp);
        if (lines_) lines_->Current = 0;
        if (frame_) {
            st_.ForgetCurrent();
            frame_.reset();
        }
        conditions_.clear();
        conclusions_.clear();
        GoalCheck();
    }

private:
    void Message(const std::string& text) { st_.UI.ShowMessage(text); }
    // Whether the lower-cased line holds a keyword. The line is searched only when it has every
    // letter of the word: most lines of a Russian base have no Latin letter at all.
    bool Keyword(const std::string& L, std::string_view word) const {
        std::uint32_t need = 0;
        for (const char c : word) need |= std::uint32_t{1} << (c - 'a');
        return (letters_ & need) == need && common::Contains(L, word);
    }
    void Misplaced(std::string_view keyword) { Message("Не там: "_cp + std::string(keyword)); }

    void Line(const std::string& line, const std::string& L) {
        const bool top = block_ == Block::Top;
        if (Keyword(L, "title")) {
            if (top) {
                st_.MainCaption = "Экспертная система: "_cp + TextBetween("=", "\r", line) + " ";
                st_.UI.SetCaption(st_.MainCaption);
                return;
            }
            Misplaced("title");
        }
        if (Keyword(L, "company")) {
            if (top) {
                st_.MainCaption = Cut(st_.MainCaption + ", " + TextBetween("=", "\r", line), kLongestCaption);
                st_.UI.SetCaption(st_.MainCaption);
                st_.KnowledgeBase.Caption = st_.MainCaption;
                return;
            }
            Misplaced("company");
        }
        if (Keyword(L, "frame")) {
            if (top) {
                FrameHeader(line);
                block_ = Block::Frame;
                inBlock_ = true;
                return;
            }
            Misplaced("frame");
        }
        if (L == "endf") {
            if (block_ == Block::Frame) {
                inBlock_ = false;
                // Instances and the frames of a fact file are facts; the rest is knowledge.
                const bool fact = frame_->Kind == fkInstance || frame_->Kind == fkFact;
                if (fact) st_.FactBase.Facts.Add(std::move(frame_));
                else st_.KnowledgeBase.Frames.Add(std::move(frame_));
                if (lines_) (fact ? lines_->Facts : lines_->Frames).push_back(std::move(blockLines_));
                block_ = Block::Top;
                return;
            }
            Misplaced("endf");
        }
        if (Keyword(L, "source")) {
            if (top) {
                inBlock_ = true;
                frame_ = st_.NewFrame();
                st_.CurrentFrame = frame_.get();
                std::string rest = line;
                DeleteRange(rest, 1, static_cast<long long>(Pos('=', rest)));
                frame_->Name = LowerTrim(rest);
                StartBlockLines();
                block_ = Block::Source;
                return;
            }
            Misplaced("source");
        }
        if (L == "ends") {
            if (block_ == Block::Source) {
                inBlock_ = false;
                st_.KnowledgeBase.Sources.Add(std::move(frame_));
                if (lines_) lines_->Sources.push_back(std::move(blockLines_));
                block_ = Block::Top;
                return;
            }
            Misplaced("ends");
        }
        if (inBlock_) {
            SlotLine(line, L);
            return;
        }
        if (Keyword(L, "rule")) {
            if (top) {
                ruleName_ = Lower(TextBetween("E", "\r", line));
                conditions_.clear();
                conclusions_.clear();
                StartBlockLines();
                inConditions_ = true;
                block_ = Block::Rule;
                return;
            }
            Misplaced("rule");
        }
        if (L == "endr") {
            if (block_ == Block::Rule) {
                st_.KnowledgeBase.Rules.Add(TRule::Make(std::move(ruleName_), conditions_, conclusions_));
                if (lines_) {
                    blockLines_.Items.insert(blockLines_.Items.end(), conclusionLines_.begin(), conclusionLines_.end());
                    lines_->Rules.push_back(std::move(blockLines_));
                }
                ruleName_.clear();
                conditions_.clear();
                conclusions_.clear();
                inConditions_ = inConclusions_ = false;
                block_ = Block::Top;
                return;
            }
            Misplaced("endr");
        }
        if (L == "do") {
            if (block_ == Block::Rule) {
                inConclusions_ = true;
                inConditions_ = false;
                return;
            }
            Misplaced("do");
        }
        if (block_ == Block::Rule && inConditions_) RuleLine(line, true);
        else if (block_ == Block::Rule && inConclusions_) RuleLine(line, false);
    }

    // The lines of the block whose header is being read.
    void StartBlockLines() {
        if (!lines_) return;
        blockLines_ = BlockLines{};
        blockLines_.Header = lines_->Current;
        conclusionLines_.clear();
    }

    void FrameHeader(const std::string& line) {
        StartBlockLines();
        frame_ = st_.NewFrame();
        st_.CurrentFrame = frame_.get();
        TFrame& f = *frame_;
        const std::size_t open = Pos('(', line), close = Pos(')', line), eq = Pos('=', line);
        if (open && close && eq) {
            if (open < eq && close < eq) {
                const std::string word = Lower(TextBetween("(", ")", line));
                if (word == "экземпляр"_cpv || word == "instance") {
                    if (mode_ == Mode::KnowledgeBase) f.Kind = fkInstance;
                    else if (mode_ == Mode::FactFile) f.Kind = fkFact;
                } else if (word == "шаблон"_cpv || word == "template") {
                    f.Kind = fkTemplate;
                }
            } else if (open > eq && close > eq) {
                if (mode_ == Mode::FactFile) f.Kind = fkFact;
            } else {
                Message("Ошибка: не на месте скобки: "_cp + line);
            }
        }
        if (!open && !close && mode_ == Mode::FactFile) f.Kind = fkFact;
        std::string rest = line;
        DeleteRange(rest, 1, static_cast<long long>(eq));
        const std::size_t ro = Pos('(', rest), rc = Pos(')', rest);
        if (!ro && !rc) {
            f.Name = LowerTrim(rest);
        } else if (ro && rc) {
            f.Name = LowerTrim(Copy(rest, 1, static_cast<long long>(ro) - 1));
            DeleteRange(rest, 1, static_cast<long long>(ro));
            const long long comma = static_cast<long long>(Pos(',', rest));
            const long long end = static_cast<long long>(Pos(')', rest));
            f.Date = Cut(Trim(Copy(rest, 1, comma - 1)), kLongestLine);
            f.Time = Cut(Trim(Copy(rest, comma + 1, end - comma - 1)), kLongestLine);
        }
    }

    void SlotLine(const std::string& line, const std::string& L) {
        TFrame& f = *st_.CurrentFrame;
        const bool parent = Keyword(L, "parent"), owner = Keyword(L, "owner");
        if (parent) f.Parent = TextBetween(":", "\r", line);
        if (owner) f.Owner = TextBetween(":", "\r", line);
        if (parent || owner) return;

        TSlot* s = f.Slots.Add(st_.NewSlot());
        st_.CurrentSlot = s;
        if (lines_) blockLines_.Items.push_back(lines_->Current);
        if (mode_ == Mode::FactFile && block_ == Block::Frame && f.Kind == fkFact && FactEntry(line, *s)) {
            if (s->SlotType == stLingvar) st_.HasLingvarSlots = true;
            // Written under whatever locale the writer had; compared later under this one.
            if (s->SlotType == stNumeric) s->Values[0] = common::WithLocaleSeparator(s->Values[0], st_.Locale);
            DropStar(*s);
            return;
        }
        std::string rest = line;
        if (Pos('[', rest)) {
            s->Question = TextBetween("[", "]", rest);
            const long long b = static_cast<long long>(Pos('[', rest)), e = static_cast<long long>(Pos(']', rest));
            DeleteRange(rest, b, e - b + 1);
        }
        if (Pos('{', rest)) {
            s->CommentFile = TextBetween("{", "}", rest);
            const long long b = static_cast<long long>(Pos('{', rest)), e = static_cast<long long>(Pos('}', rest));
            DeleteRange(rest, b, e - b + 1);
        }
        rest = Trim(rest);
        const std::size_t colon = Pos(':', rest), open = Pos('(', rest);
        if (!colon && !open) {
            s->Name = Lower(rest);
        } else if (colon && !open) {
            s->Name = LowerTrim(Copy(rest, 1, static_cast<long long>(colon) - 1));
        } else if (open && !colon) {
            if (rest[0] == '*') {
                s->Remembered = false;
                rest.erase(0, 1);
            }
            s->Name = LowerTrim(Copy(rest, 1, static_cast<long long>(Pos('(', rest)) - 1));
            s->SlotType = TypeOfWord(Lower(TextBetween("(", ")", rest)), false);
        } else {
            const std::string_view head = std::string_view(rest).substr(0, colon - 1);
            const std::string_view tail = std::string_view(rest).substr(colon);
            const std::size_t ho = Pos('(', head);
            if (!ho) {
                s->Name = LowerTrim(head);
            } else {
                s->Name = LowerTrim(head.substr(0, ho - 1));
                s->SlotType = TypeOfWord(Lower(TextBetween("(", ")", head)), true);
            }
            Values(tail, *s);
        }
        if (s->SlotType == stLingvar) st_.HasLingvarSlots = true;
        // A fact file's goal frame holds solutions, not the goals of a knowledge base.
        if (mode_ != Mode::FactFile && common::AnsiSameText(f.Name, "цель"_cpv)) {
            tcontext* c = st_.NewContext(s->Name);
            st_.FactBase.Context = c;
            st_.GoalContexts.push_back(c);
            st_.UI.AddGoalItem(s->Name);
        }
        DropStar(*s);
    }

    static void DropStar(TSlot& s) {
        if (!s.Name.empty() && s.Name[0] == '*') {
            s.Remembered = false;
            s.Name = s.Name.view().substr(1);
        }
    }

    // The value group of a slot line's tail. The tail is walked by offset, never re-copied,
    // so a line with many entries stays linear.
    static void Values(std::string_view tail, TSlot& s) {
        auto pos = [](char c, std::string_view t) { return static_cast<long long>(Pos(c, t)); };
        auto copy = [](std::string_view t, long long from, long long count) -> std::string_view {
            if (from < 1) from = 1;
            const long long size = static_cast<long long>(t.size());
            if (from > size || count <= 0) return {};
            if (count > size - from + 1) count = size - from + 1;
            return t.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(count));
        };
        auto cut = [](std::string_view& t, long long through) {
            if (through > 0) t.remove_prefix(static_cast<std::size_t>(through));
        };
        if (!pos(';', tail)) {
            const long long o = pos('(', tail), c = pos(')', tail);
            if (c - o > 1) s.Values.push_back(LowerTrim(copy(tail, o + 1, c - o - 1)));
            return;
        }
        // One entry per ";" and one after the last: the menu gets exactly its size.
        s.Values.reserve(s.Values.size() + 1 + static_cast<std::size_t>(std::count(tail.begin(), tail.end(), ';')));
        const long long o = pos('(', tail), semi = pos(';', tail);
        s.Values.push_back(LowerTrim(copy(tail, o + 1, semi - o - 1)));
        cut(tail, semi);
        for (long long p = pos(';', tail); p; p = pos(';', tail)) {
            s.Values.push_back(LowerTrim(copy(tail, 1, p - 1)));
            cut(tail, p);
        }
        const long long c = pos(')', tail);
        s.Values.push_back(LowerTrim(copy(tail, 1, c - 1)));
    }

    // One entry of a fact file as the fact base writes it:
    //   name(type):(value) certainty (date,time)
    // read from both ends so that the value comes back byte for byte, whatever it holds.
    // False when the line does not have that shape; it is then read as any slot line.
    static bool FactEntry(const std::string& line, TSlot& s) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) return false;
        const std::string_view head = std::string_view(line).substr(0, colon);
        const std::string_view t = common::TrimView(std::string_view(line).substr(colon + 1));
        if (t.size() < 2 || t.front() != '(' || t.back() != ')') return false;
        const std::size_t stamp = t.rfind('(');
        if (stamp == 0) return false;
        const std::string_view dateTime = t.substr(stamp + 1, t.size() - stamp - 2);
        const std::size_t comma = dateTime.find(',');
        if (comma == std::string_view::npos) return false;
        std::string_view before = t.substr(0, stamp);
        while (!before.empty() && common::IsBlankOrControl(before.back())) before.remove_suffix(1);
        std::size_t digits = before.size();
        while (digits > 0 && before[digits - 1] >= '0' && before[digits - 1] <= '9') --digits;
        long long certainty = 0;
        if (digits == before.size() || !common::TryStrToInt(before.substr(digits), certainty) || certainty > 255)
            return false;
        std::string_view group = before.substr(0, digits);
        while (!group.empty() && common::IsBlankOrControl(group.back())) group.remove_suffix(1);
        if (group.size() < 2 || group.back() != ')') return false;

        const std::size_t ho = Pos('(', head);
        if (!ho) {
            s.Name = LowerTrim(head);
        } else {
            s.Name = LowerTrim(head.substr(0, ho - 1));
            s.SlotType = TypeOfWord(Lower(TextBetween("(", ")", head)), true);
        }
        s.Values.assign(1, std::string(group.substr(1, group.size() - 2)));
        s.Certainty = static_cast<std::uint8_t>(certainty);
        s.Date = Trim(dateTime.substr(0, comma));
        s.Time = Trim(dateTime.substr(comma + 1));
        return true;
    }

    std::string RuleName() const { return Cut(ruleName_, kLongestLine); }

    void RuleLine(const std::string& line, bool condition) {
        auto fullMessage = [&] {
            Message((condition ? "Ошибка в условии правила "_cp : "Ошибка в заключении правила "_cp) + RuleName() +
                    " в строке: "_cp + line);
        };
        const long long semi = static_cast<long long>(Pos(';', line));
        if (!semi) {
            fullMessage();
            return;
        }
        auto relation = LowerTrim(Copy(line, 1, static_cast<long long>(Pos('(', line)) - 1));
        if (relation.size() > 7) relation.resize(7);
        std::string subject = Lower(TextBetween("(", ";", line));
        if (subject.empty()) fullMessage();
        long long e = static_cast<long long>(line.size());
        while (e > semi && line[static_cast<std::size_t>(e - 1)] != ')') --e;
        if (e == semi) fullMessage();
        std::string value = LowerTrim(Copy(line, semi + 1, e - semi - 1));
        if (value.empty()) {
            if (condition) Message("Ошибка в условии правила "_cp + RuleName());
            else fullMessage();
        }
        std::uint8_t certainty = 100;
        if (e < static_cast<long long>(line.size())) {
            const std::string_view rest = common::TrimView(std::string_view(line).substr(static_cast<std::size_t>(e)));
            long long v = 0;
            // A condition demands a whole number; a conclusion falls back to 100. Out of a
            // byte stops the load in both.
            if (condition || common::TryStrToInt(rest, v)) certainty = static_cast<std::uint8_t>(common::StrToIntRange(rest, 0, 255));
        }
        if (lines_) (condition ? blockLines_.Items : conclusionLines_).push_back(lines_->Current);
        if (condition) {
            TIf& c = conditions_.emplace_back();
            // Kept in its one form: the engine and the explanations never see the word.
            c.Relation = common::NormalRelation(relation);
            c.Subject = std::move(subject);
            c.Value = std::move(value);
            c.Certainty = certainty;
        } else {
            TDo& c = conclusions_.emplace_back();
            c.Operation = relation;
            c.Subject = std::move(subject);
            c.Value = std::move(value);
            c.Certainty = certainty;
        }
    }

    void GoalCheck() {
        int index = 0;
        if (!st_.KnowledgeBase.Frames.Find("цель"_cpv, index)) {
            Message("Ошибка: фрейм \"Цель\" не существует"_cp);
            return;
        }
        TFrame* goal = st_.KnowledgeBase.Frames.Items(index);
        st_.CurrentFrame = goal;
        if (goal->Slots.Count() == 1) {
            TSlot* s = goal->Slots.Items(0);
            st_.CurrentSlot = s;
            if (st_.FactBase.Context) st_.FactBase.Context->Goal = s->Name;
            st_.UI.SetGoalLabel("Цель: "_cp + s->Name);
            // Empty when the goal frame came from an earlier load that registered nothing now.
            if (!st_.GoalContexts.empty()) {
                st_.FactBase.Context = st_.GoalContexts.front();
                st_.FactBase.Context->Index = 0;
            }
            st_.UI.SetSelectGoalEnabled(false);
            st_.UI.SetGoalText(s->Name);
            st_.UI.SetGoalListEnabled(false);
        } else {
            st_.UI.SetSelectGoalEnabled(true);
        }
    }

    ShellState& st_;
    Mode mode_ = Mode::Other;
    Block block_ = Block::Top;
    bool inBlock_ = false, inConditions_ = false, inConclusions_ = false;
    std::unique_ptr<TFrame> frame_;
    // The rule being read: its name and what it holds so far. The rule itself is made at its
    // end, in one allocation with its conditions and conclusions.
    std::string ruleName_;
    std::vector<TIf> conditions_;
    std::vector<TDo> conclusions_;
    KnowledgeLines* lines_ = nullptr;
    BlockLines blockLines_;                      // of the frame, source or rule being read
    std::vector<std::uint32_t> conclusionLines_;  // of the rule being read
    std::string line_, lower_;
    std::uint32_t letters_ = 0;  // the Latin letters of the line being read, a bit each
    char lowerOf_[256];  // AnsiLower of every byte
};

}  // namespace

void LoadKnowledgeLines(ShellState& state, const std::string& fileName, const std::vector<std::string>& lines) {
    Loader loader(state, fileName);
    loader.Begin();
    std::uint32_t number = 0;
    for (const std::string& line : lines) {
        loader.At(++number);
        loader.Feed(line);
    }
    loader.Finish();
}

namespace {

// A regular file open for reading, read block by block. Every failure keeps the system's
// reason, so that what is reported names it.
class BlockFile {
public:
    static constexpr std::size_t kBlock = 64 * 1024;

    BlockFile() = default;
    BlockFile(const BlockFile&) = delete;
    BlockFile& operator=(const BlockFile&) = delete;
    ~BlockFile() {
        if (fd_ >= 0) ::close(fd_);
    }

    // False when it is no regular file or cannot be opened; a pipe or device is opened without
    // waiting for a writer, then refused.
    bool Open(const std::string& path) {
        fd_ = ::open(common::NativePath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd_ < 0) return Fail(errno);
        struct stat st{};
        if (::fstat(fd_, &st) != 0) return Fail(errno);
        if (!S_ISREG(st.st_mode)) {
            if (S_ISDIR(st.st_mode)) return Fail(EISDIR);
            error_.Number = ENODEV;
            error_.Reason = "Это не обычный файл"_cp;
            return false;
        }
        return true;
    }
    // The next block, empty at the end of the file; false on a read error.
    bool Next(std::string_view& block) {
        for (;;) {
            const ssize_t n = ::read(fd_, buf_.get(), kBlock);
            if (n >= 0) {
                block = std::string_view(buf_.get(), static_cast<std::size_t>(n));
                return true;
            }
            if (errno != EINTR) return Fail(errno);
        }
    }
    bool Rewind() { return ::lseek(fd_, 0, SEEK_SET) == 0 || Fail(errno); }
    const common::FileError& Error() const { return error_; }

private:
    bool Fail(int number) {
        error_.Number = number;
        error_.Reason = common::SystemReason(number);
        return false;
    }

    int fd_ = -1;
    std::unique_ptr<char[]> buf_ = std::make_unique<char[]>(kBlock);
    common::FileError error_;
};

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Whether the file is UTF-8 text: it starts with a byte-order mark, or it holds bytes above
// 0x7F and all of it is well-formed UTF-8 (Russian cp1251 text practically never is). Reads
// the whole file (a marked one is read whole next), so that a read error is met before the
// model changes; false then.
bool SniffUtf8(BlockFile& file, bool& utf8, common::Utf8Survey& survey) {
    utf8 = false;
    std::string head;  // the first bytes, until the mark can be told
    std::string open;  // an unfinished UTF-8 sequence at the end of the last block
    bool high = false;
    bool known = false;  // no longer UTF-8
    std::string_view block;
    for (;;) {
        if (!file.Next(block)) return false;
        if (block.empty()) break;
        survey.Feed(block);
        if (head.size() < 3) {
            head.append(block.substr(0, 3 - head.size()));
            if (head.size() == 3 && head == "\xEF\xBB\xBF") {
                utf8 = true;
                return true;
            }
        }
        if (known) continue;
        if (!high) {
            std::size_t i = 0;
            while (i < block.size() && static_cast<unsigned char>(block[i]) < 0x80) ++i;
            if (i == block.size()) continue;  // plain ASCII so far: valid in both readings
            high = true;
            block.remove_prefix(i);
        }
        // Checked in pieces cut before a sequence's first byte, which is the same as checking
        // the whole text: a sequence never spans two pieces.
        std::string piece = open;
        piece.append(block);
        std::size_t cut = piece.size();
        while (cut > 0 && IsContinuation(piece[cut - 1])) --cut;
        if (cut > 0) --cut;
        if (piece.size() - cut > 4 || !common::IsValidUtf8(std::string_view(piece).substr(0, cut))) {
            known = true;  // cp1251; the rest is only read
            continue;
        }
        open = piece.substr(cut);
    }
    utf8 = !known && high && common::IsValidUtf8(open);
    return true;
}

}  // namespace

void LoadKnowledgeFile(ShellState& state, const std::string& fileName) {
    // An editor's save stopped between its two renames is completed first, so that the
    // knowledge base and its ".lvd" are both the new ones.
    const std::string completed = common::CompleteInterruptedSave(fileName);
    if (!completed.empty()) state.UI.ShowMessage(completed);
    BlockFile file;
    bool utf8 = false;
    common::Utf8Survey survey;
    if (!file.Open(fileName) || !SniffUtf8(file, utf8, survey) || (!utf8 && !file.Rewind())) {
        const common::FileError& why = file.Error();
        state.UI.ShowWarning(why.Missing() ? "Не найден файл "_cp + fileName + "!"
                                           : common::ReadFailureMessage(fileName, why));
        return;
    }
    if (utf8) {
        // UTF-8 text is converted line by line by the common reader, all of it before the
        // model changes, so a character cp1251 cannot hold stops the load with nothing lost.
        std::string bytes;
        common::FileError why;
        if (!common::ReadFileBytes(fileName, bytes, &why)) {
            state.UI.ShowWarning(why.Missing() ? "Не найден файл "_cp + fileName + "!"
                                               : common::ReadFailureMessage(fileName, why));
            return;
        }
        LoadKnowledgeLines(state, fileName, common::DecodeTextLines(bytes, fileName));
        return;
    }
    // A damaged UTF-8 file read as cp1251 would only fail later, far from its cause.
    if (survey.AlmostUtf8()) state.UI.ShowMessage(survey.Message(fileName));
    common::RemoveStaleTemporaries(fileName);
    // A cp1251 file, the usual case, is read as a stream: its lines are the bytes between line
    // ends, and since empty lines are skipped, CR LF, LF and CR all simply end a line. Only the
    // line that runs over the end of a block is copied.
    Loader loader(state, fileName);
    loader.Begin();
    std::string carried;
    std::string_view block;
    // File lines are counted as a text editor counts them: CR LF, LF and CR each end one.
    std::uint32_t number = 1;
    long long offset = 0, lastCR = -2;
    for (;;) {
        // Read whole once already; failing only now, the load stops as at any run-time error.
        if (!file.Next(block)) throw common::RunTimeError(common::ReadFailureMessage(fileName, file.Error()));
        if (block.empty()) break;
        std::size_t start = 0;
        for (std::size_t i = 0; i < block.size(); ++i) {
            const char c = block[i];
            if (c != '\n' && c != '\r') continue;
            loader.At(number);
            if (!carried.empty()) {
                carried.append(block.substr(start, i - start));
                loader.Feed(carried);
                carried.clear();
            } else if (i > start) {
                loader.Feed(block.substr(start, i - start));
            }
            start = i + 1;
            const long long at = offset + static_cast<long long>(i);
            if (c == '\r') lastCR = at;
            else if (at == lastCR + 1) continue;  // the LF of a CR LF
            ++number;
        }
        carried.append(block.substr(start));
        offset += static_cast<long long>(block.size());
    }
    loader.At(number);
    if (!carried.empty()) loader.Feed(carried);
    loader.Finish();
}

}  // namespace vornik
