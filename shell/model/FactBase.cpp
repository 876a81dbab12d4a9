// SPDX-License-Identifier: GPL-3.0-or-later
// The fact base. Facts holds the fact frames in order of last change; AddFact only ever
// changes frames of kind fkFact, and the ".dtb" text is always rebuilt from Facts alone. No
// lookup or change scans all facts or all entries of a frame: the index answers them.
#include "shell/model/FactBase.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <span>
#include <unordered_map>
#include <unordered_set>

#include "common/cp1251.h"
#include "common/files.h"
#include "common/numbers.h"
#include "shell/model/HashHeads.h"
#include "shell/model/ShellState.h"

using namespace common::literals;

namespace vornik {

namespace {

std::string Lower(std::string_view s) { return common::AnsiLowerCase(s); }

bool IsGoalFrameName(std::string_view name) { return common::AnsiSameText(name, "цель"_cpv); }

// The texts below are never destroyed: the fact file may be written by a handler at the
// program's exit, after the destructors of statics ran.
const std::string& FirstValue(const TSlot& s) {
    static const std::string& empty = *new std::string();
    return s.Values.empty() ? empty : s.Values.front();
}

// C + N * (1 - C / 100), rounded halves to even. Certainties above 100 (a conclusion may
// confer up to 255) can push the sum outside a byte; it is held to 0..255 instead of wrapping.
std::uint8_t Combine(std::uint8_t c, std::uint8_t n) {
    const double v = c + n * (1.0 - c / 100.0);
    long long r = common::RoundHalfEven(v);
    if (r < 0) r = 0;
    if (r > 255) r = 255;
    return static_cast<std::uint8_t>(r);
}

const char* TypeSuffix(SlotType t) {
    static const std::string &numeric = *new std::string("(численный)"_cp), &lingvar = *new std::string("(лп)"_cp),
                             &date = *new std::string("(дата)"_cp), &time = *new std::string("(время)"_cp);
    switch (t) {
        case stNumeric: return numeric.c_str();
        case stLingvar: return lingvar.c_str();
        case stDate: return date.c_str();
        case stTime: return time.c_str();
        default: return "";
    }
}

}  // namespace

// Frames by name and entries by frame and name, in the order of Facts and of each frame's
// slots, so lookups give exactly what scans of the lists give. The index follows the fact
// base's own changes; any other change of a list is seen by ListChanges and rebuilds it.
struct TBaseOfFacts::Index {
    bool built = false;
    std::uint64_t at = 0;
    std::unordered_map<std::string, std::vector<TFrame*>> frames;
    // The entries of each fact frame by slot name: records chained both ways, found by a hash
    // of the frame and the lower-cased name, so a lookup walks from the end it wants and stops
    // at the first entry that fits. Records that share a hash without sharing frame and name
    // only make a chain longer: every visit checks both.
    struct Record {
        TSlot* slot;
        const TFrame* frame;
        int next;  // the next older record of the chain, -1 at its end; the next free one when free
        int prev;  // the next newer record; at the newest, Far(the oldest record of the chain)
    };
    // The newest record keeps where the chain's other end is, so no second table is needed.
    static int Far(int r) { return -2 - r; }
    // In blocks of a fixed size, so that growing never copies them all: a vector that doubles
    // would hold the old records and twice their room at once, at the end of a long chain of
    // facts the highest point of a consultation's memory.
    struct Records {
        static constexpr std::size_t kShift = 12, kPerBlock = std::size_t{1} << kShift;
        std::vector<std::unique_ptr<Record[]>> blocks;
        std::size_t count = 0;

        std::size_t size() const { return count; }
        Record& operator[](std::size_t i) { return blocks[i >> kShift][i & (kPerBlock - 1)]; }
        const Record& operator[](std::size_t i) const { return blocks[i >> kShift][i & (kPerBlock - 1)]; }
        void push_back(const Record& r) {
            if (count == blocks.size() * kPerBlock) blocks.push_back(std::make_unique<Record[]>(kPerBlock));
            (*this)[count++] = r;
        }
        void clear() {
            blocks.clear();
            count = 0;
        }
    };
    Records records;
    int freeRecord = -1;
    THalfKeyHeads byName;  // half a hash of frame and name -> newest record
    // Entry -> its record, made only when a question about an entry cannot be answered by the
    // departures count (below), and kept in step from then on until the next rebuild: a
    // consultation that only adds facts never pays for it.
    TKeyHeads live;
    bool liveBuilt = false;
    // Grows whenever an entry may have left: one taken out, or a rebuild after the lists were
    // changed from outside.
    std::uint64_t departures = 0;

    // Half a hash is enough where the names are compared anyway: a place takes 8 bytes, not 12.
    static std::uint32_t Key(const TFrame* f, std::string_view slotName) {
        const std::uint64_t h = LowerNameHash(slotName) * 0x9e3779b97f4a7c15ull ^ reinterpret_cast<std::uintptr_t>(f);
        return static_cast<std::uint32_t>(h ^ h >> 32);
    }
    static std::uint64_t Key(const TSlot* s) { return reinterpret_cast<std::uintptr_t>(s); }

    void Rebuild(const TFrameList& facts) {
        frames.clear();
        records.clear();
        freeRecord = -1;
        byName.Clear();
        live.Clear();
        liveBuilt = false;
        ++departures;
        for (const auto& f : facts) {
            if (!f) continue;
            frames[Lower(f->Name)].push_back(f.get());
            for (const auto& sl : f->Slots)
                if (sl) Append(f.get(), sl.get());
        }
        built = true;
        at = ListChanges();
    }
    // Entry s, the newest of its name in f.
    void Append(const TFrame* f, TSlot* s) {
        int r = freeRecord;
        if (r >= 0) {
            freeRecord = records[static_cast<std::size_t>(r)].next;
        } else {
            if (records.size() >= static_cast<std::size_t>(INT32_MAX)) throw std::bad_alloc();
            records.push_back({});
            r = static_cast<int>(records.size() - 1);
        }
        const std::uint32_t key = Key(f, s->Name);
        int& head = byName.At(key);
        int& newestPrev = head >= 0 ? records[static_cast<std::size_t>(head)].prev : head;
        const int far = head >= 0 ? newestPrev : Far(r);
        if (head >= 0) newestPrev = r;
        records[static_cast<std::size_t>(r)] = {s, f, head, far};
        head = r;
        if (liveBuilt) live.At(Key(s)) = r;
    }
    // Takes entry s of f out.
    void Remove(const TFrame* f, const TSlot* s) {
        const std::uint32_t key = Key(f, s->Name);
        int r = -1;
        if (liveBuilt) {
            r = live.Get(Key(s));
        } else {
            // The entry taken out is one of the newest of its name (the one a new value replaces).
            for (int q = byName.Get(key); q >= 0; q = records[static_cast<std::size_t>(q)].next)
                if (records[static_cast<std::size_t>(q)].slot == s) {
                    r = q;
                    break;
                }
        }
        if (r < 0) return;
        ++departures;
        Record& rec = records[static_cast<std::size_t>(r)];
        if (rec.prev < 0) {
            // The newest: the next older one becomes the newest and keeps the far end.
            byName.At(key) = rec.next;
            if (rec.next >= 0) records[static_cast<std::size_t>(rec.next)].prev = rec.prev;
        } else {
            records[static_cast<std::size_t>(rec.prev)].next = rec.next;
            if (rec.next >= 0) records[static_cast<std::size_t>(rec.next)].prev = rec.prev;
            else records[static_cast<std::size_t>(byName.Get(key))].prev = Far(rec.prev);  // the oldest went
        }
        rec = {nullptr, nullptr, freeRecord, -1};
        freeRecord = r;
        if (liveBuilt) live.At(Key(s)) = -1;
    }
    // visit(entry) for the entries of f named slotName, newest first, until visit returns true.
    template <class F>
    void EachEntry(const TFrame* f, std::string_view slotName, F&& visit) const {
        for (int r = byName.Get(Key(f, slotName)); r >= 0; r = records[static_cast<std::size_t>(r)].next) {
            const Record& rec = records[static_cast<std::size_t>(r)];
            if (rec.frame == f && common::AnsiSameText(rec.slot->Name, slotName) && visit(rec.slot)) return;
        }
    }
    // The same, oldest first.
    template <class F>
    void EachEntryOldestFirst(const TFrame* f, std::string_view slotName, F&& visit) const {
        const int newest = byName.Get(Key(f, slotName));
        if (newest < 0) return;
        for (int r = Far(records[static_cast<std::size_t>(newest)].prev);; r = records[static_cast<std::size_t>(r)].prev) {
            const Record& rec = records[static_cast<std::size_t>(r)];
            if (rec.frame == f && common::AnsiSameText(rec.slot->Name, slotName) && visit(rec.slot)) return;
            if (r == newest) return;
        }
    }
    bool Holds(const TSlot* s) {
        if (!liveBuilt) {
            for (std::size_t r = 0; r < records.size(); ++r)
                if (records[r].slot) live.At(Key(records[r].slot)) = static_cast<int>(r);
            liveBuilt = true;
        }
        return live.Get(Key(s)) >= 0;
    }

    // The parents of the knowledge base's class frames by name (the last frame of a name).
    const TFrameList* classes = nullptr;
    int classCount = -1;
    const TFrame* classFirst = nullptr;
    const TFrame* classLast = nullptr;
    std::unordered_map<std::string, const TFrame*> classByName;

    const TFrame* ClassFrame(const TFrameList& list, const std::string& key) {
        const int n = list.Count();
        if (classes != &list || classCount != n ||
            (n > 0 && (classFirst != list.Items(0) || classLast != list.Items(n - 1)))) {
            classes = &list;
            classCount = n;
            classFirst = n ? list.Items(0) : nullptr;
            classLast = n ? list.Items(n - 1) : nullptr;
            classByName.clear();
            for (const auto& kb : list)
                if (kb && kb->Kind == fkClass) classByName[Lower(kb->Name)] = kb.get();
        }
        auto it = classByName.find(key);
        return it == classByName.end() ? nullptr : it->second;
    }
};

// Where the marked save goes, and the name a frame without one is written under.
struct TBaseOfFacts::Pending {
    std::string kbFileName;
    std::string path;
    std::string unnamedAs;
};

TBaseOfFacts::TBaseOfFacts(ShellState& state)
    : state_(state), index_(std::make_unique<Index>()), pending_(std::make_unique<Pending>()) {}

TBaseOfFacts::~TBaseOfFacts() = default;

TBaseOfFacts::Index& TBaseOfFacts::Synced() const {
    if (!index_->built || index_->at != ListChanges()) index_->Rebuild(Facts);
    return *index_;
}

void TBaseOfFacts::MoveFrameToEnd(Index& index, TFrame* frame, const std::string& key) {
    for (int i = Facts.Count() - 1; i >= 0; --i) {
        if (Facts.Items(i) != frame) continue;
        if (i != Facts.Count() - 1) Facts.MoveToEnd(i);
        break;
    }
    std::vector<TFrame*>& named = index.frames[key];
    auto it = std::find(named.rbegin(), named.rend(), frame);
    if (it != named.rend()) std::rotate(std::prev(it.base()), it.base(), named.end());
}

void TBaseOfFacts::AddFactFrame(const std::string& frameName, const std::string& parentName) {
    Index& index = Synced();
    auto f = state_.NewFrame();
    f->Name = frameName;
    f->Kind = fkFact;
    f->Parent = parentName;
    TFrame* added = Facts.Add(std::move(f));
    index.frames[Lower(frameName)].push_back(added);
    index.at = ListChanges();
}

void TBaseOfFacts::AddFact(const std::string& frameName, const std::string& slotName, SlotType slotType,
                           const std::string& value, std::uint8_t certainty, bool replace, TFactChange* change) {
    Index& index = Synced();
    TFactChange ignored;
    TFactChange& done = change ? *change : ignored;
    done.What = TFactChange::Added;
    done.Final = certainty;
    auto newEntry = [&] {
        auto s = state_.NewSlot();
        s->Name = slotName;
        s->SlotType = slotType;
        s->Certainty = certainty;
        s->Remembered = replace;
        s->Values.push_back(value);
        return s;
    };
    const std::string frameKey = Lower(frameName);
    // Appends an entry to frame f and to the index.
    auto append = [&](TFrame* f) {
        TSlot* added = f->Slots.Add(newEntry());
        index.Append(f, added);
        return added;
    };
    bool seen = false;
    auto named = index.frames.find(frameKey);
    if (named != index.frames.end()) {
        // A copy when there are several: moving a frame to the end reorders the index's list.
        TFrame* const one = named->second.size() == 1 ? named->second.front() : nullptr;
        const std::vector<TFrame*> several = one ? std::vector<TFrame*>() : named->second;
        const auto candidates = one ? std::span<TFrame* const>(&one, 1) : std::span<TFrame* const>(several);
        for (TFrame* f : candidates) {
            if (f->Kind != fkFact) continue;
            seen = true;
            if (IsGoalFrameName(f->Name)) {
                // Solutions keep their history: a new entry unless the last one says the same.
                const TSlot* last = nullptr;
                index.EachEntry(f, slotName, [&](TSlot* e) {
                    if (e->SlotType == slotType) last = e;
                    return last != nullptr;
                });
                if (last && common::AnsiSameText(FirstValue(*last), value) && last->Certainty == certainty) {
                    done.What = TFactChange::Unchanged;
                    continue;
                }
                done.What = TFactChange::Added;
                append(f);
                MoveFrameToEnd(index, f, frameKey);
                index.at = ListChanges();
                return;
            }
            // The first entry of the type with the same value, and the last of the type.
            TSlot* sameValue = nullptr;
            TSlot* lastEarlier = nullptr;
            index.EachEntry(f, slotName, [&](TSlot* e) {
                if (e->SlotType != slotType) return false;
                if (!lastEarlier) lastEarlier = e;
                if (common::AnsiSameText(FirstValue(*e), value)) sameValue = e;
                return false;
            });
            if (sameValue) {
                done.What = TFactChange::Unchanged;
                done.Final = sameValue->Certainty;
                if (sameValue->Certainty != certainty) {
                    done.What = TFactChange::Combined;
                    done.Earlier = sameValue->Certainty;
                    sameValue->Certainty = Combine(sameValue->Certainty, certainty);
                    done.Final = sameValue->Certainty;
                    MoveFrameToEnd(index, f, frameKey);
                    index.at = ListChanges();
                }
                return;
            }
            TSlot* added = append(f);
            MoveFrameToEnd(index, f, frameKey);
            if (replace && lastEarlier) {
                done.What = TFactChange::Replaced;
                done.Earlier = lastEarlier->Certainty;
                done.EarlierValue = FirstValue(*lastEarlier);
                if (state_.CurrentSlot == lastEarlier) state_.CurrentSlot = added;
                index.Remove(f, lastEarlier);
                TSlotList& slots = f->Slots;
                for (int k = slots.Count() - 1; k >= 0; --k)
                    if (slots.Items(k) == lastEarlier) {
                        slots.Delete(k);
                        break;
                    }
            }
            index.at = ListChanges();
            return;
        }
    }
    if (seen) return;  // only a goal frame that already held the same solution

    auto f = state_.NewFrame();
    f->Name = frameName;
    f->Kind = fkFact;
    if (const TFrame* kb = index.ClassFrame(state_.KnowledgeBase.Frames, frameKey)) f->Parent = kb->Parent;
    TFrame* frame = Facts.Add(std::move(f));
    index.frames[frameKey].push_back(frame);
    state_.CurrentFrame = frame;
    state_.CurrentSlot = append(frame);
    index.at = ListChanges();
}

bool TBaseOfFacts::FindFact(std::string_view frameName, std::string_view slotName, std::uint8_t& minCertainty,
                            SlotType& slotType, std::string& value) const {
    Index& index = Synced();
    auto named = index.frames.find(Lower(frameName));
    if (named == index.frames.end()) return false;
    bool found = false;
    for (const TFrame* f : named->second) {
        // The oldest entry of the frame with the certainty asked for.
        const TSlot* oldest = nullptr;
        index.EachEntryOldestFirst(f, slotName, [&](const TSlot* e) {
            if (e->Certainty >= minCertainty) oldest = e;
            return oldest != nullptr;
        });
        if (!oldest) continue;
        minCertainty = oldest->Certainty;
        slotType = oldest->SlotType;
        value = FirstValue(*oldest);
        found = true;
    }
    return found;
}

TFrame* TBaseOfFacts::FindFrame(std::string_view name) const {
    Index& index = Synced();
    auto named = index.frames.find(Lower(name));
    return named == index.frames.end() || named->second.empty() ? nullptr : named->second.back();
}

TSlot* TBaseOfFacts::FindEntry(const TFrame& frame, std::string_view slotName, std::uint8_t minCertainty) const {
    Index& index = Synced();
    TSlot* newest = nullptr;
    index.EachEntry(&frame, slotName, [&](TSlot* e) {
        if (e->Certainty >= minCertainty) newest = e;
        return newest != nullptr;
    });
    return newest;
}

bool TBaseOfFacts::HoldsEntry(const TSlot* slot) const { return Synced().Holds(slot); }

std::uint64_t TBaseOfFacts::EntryDepartures() const { return Synced().departures; }

bool TBaseOfFacts::NoDepartureSince(std::uint32_t since) const {
    const std::uint64_t departures = Synced().departures;
    return departures <= UINT32_MAX && departures == since;
}

bool TBaseOfFacts::HoldsEntry(const TSlot* slot, std::uint32_t since) const {
    return NoDepartureSince(since) || Synced().Holds(slot);
}

// One frame as the fact file holds it; a frame without a name stands under unnamedAs, or when
// none is given under the frame at the bottom of the current context's stack. With a sink, out
// goes to it (and is emptied) whenever it has grown to a piece.
void TBaseOfFacts::AppendFrame(std::string& out, const TFrame& f, const std::string* unnamedAs,
                               const common::ContentSink* sink) const {
    out += "Frame=";
    if (!f.Name.empty()) out += f.Name;
    else if (unnamedAs) out += *unnamedAs;
    else if (Context && !Context->FrameStack.empty()) out += Context->FrameStack.back();
    out += " (";
    out += f.Date;
    out += ',';
    out += f.Time;
    out += ")\r\n";
    for (const auto& s : f.Slots) {
        out += "  ";
        out += s->Name;
        out += TypeSuffix(s->SlotType);
        out += ":(";
        out += FirstValue(*s);
        out += ") ";
        out += std::to_string(static_cast<unsigned>(s->Certainty));
        out += " (";
        out += s->Date;
        out += ',';
        out += s->Time;
        out += ")\r\n";
        if (sink && out.size() >= kFilePiece) {
            (*sink)(out);
            out.clear();
        }
    }
    out += "EndF\r\n";
}

std::string TBaseOfFacts::FactsText() const { return Text(nullptr); }

std::string TBaseOfFacts::Text(const std::string* unnamedAs) const {
    // The size AppendFrame gives, so that the text is made in one piece of memory.
    std::string contextLast;
    const std::string* unnamed = unnamedAs;
    if (!unnamed && Context && !Context->FrameStack.empty()) {
        contextLast = Context->FrameStack.back();
        unnamed = &contextLast;
    }
    std::size_t size = 0;
    for (const auto& f : Facts) {
        size += (f->Name.empty() && unnamed ? unnamed->size() : f->Name.size()) + f->Date.size() + f->Time.size() + 18;
        for (const auto& s : f->Slots) {
            const unsigned c = s->Certainty;
            size += s->Name.size() + std::strlen(TypeSuffix(s->SlotType)) + FirstValue(*s).size() +
                    (c >= 100 ? 3 : c >= 10 ? 2 : 1) + s->Date.size() + s->Time.size() + 12;
        }
    }
    std::string out;
    out.reserve(size);
    for (const auto& f : Facts) AppendFrame(out, *f, unnamedAs);
    assert(out.size() == size);
    return out;
}

std::vector<std::string> TBaseOfFacts::ViewerLines() const {
    std::vector<std::string> lines;
    for (TFactRow& row : ViewerRows()) lines.push_back(std::move(row.Text));
    return lines;
}

std::vector<TFactRow> TBaseOfFacts::ViewerRows() const {
    std::vector<TFactRow> rows;
    // Each line as AppendFrame writes it; a text that holds a line break of its own (a typed
    // value may) makes several lines of the same row.
    auto add = [&rows](const TFactRow& row, std::string_view text) {
        for (std::size_t start = 0;;) {
            const std::size_t end = text.find("\r\n", start);
            rows.push_back(row);
            rows.back().Text.assign(text.substr(start, end == std::string_view::npos ? end : end - start));
            if (end == std::string_view::npos || end + 2 == text.size()) return;
            start = end + 2;
        }
    };
    for (const auto& f : Facts) {
        if (f->Kind != fkFact) continue;
        // AppendFrame's text of the frame alone, cut at the ends of its header and entry lines.
        std::string text;
        AppendFrame(text, *f, nullptr);
        TFactRow row;
        row.Frame = f.get();
        row.FrameName = f->Name;
        std::size_t at = 0;
        auto line = [&](std::size_t lines) {
            // The next `lines` lines of the text, up to the CR LF that ends the last.
            std::size_t end = at;
            for (std::size_t k = 0; k < lines; ++k) end = text.find("\r\n", end) + 2;
            const std::string_view part(text.data() + at, end - at);
            at = end;
            return part;
        };
        auto breaks = [](std::string_view s) {
            std::size_t n = 0;
            for (std::size_t p = s.find("\r\n"); p != std::string_view::npos; p = s.find("\r\n", p + 2)) ++n;
            return n;
        };
        std::string name;
        if (!f->Name.empty()) name = f->Name;
        else if (Context && !Context->FrameStack.empty()) name = Context->FrameStack.back();
        add(row, line(1 + breaks(name)));
        for (const auto& s : f->Slots) {
            TFactRow entry = row;
            entry.What = TFactRow::Entry;
            entry.Slot = s.get();
            entry.SlotName = s->Name;
            entry.Value = FirstValue(*s);
            entry.Certainty = s->Certainty;
            add(entry, line(1 + breaks(s->Name) + breaks(entry.Value)));
        }
        row.What = TFactRow::End;
        add(row, line(1));
    }
    return rows;
}

TBaseOfFacts::Deleted TBaseOfFacts::DeleteRow(const TFactRow& row) {
    if (row.What == TFactRow::End || (row.What == TFactRow::Entry && !row.Slot)) return Deleted::Nothing;
    // Found by address, so a frame or an entry gone since the rows were made is never touched.
    int fi = -1;
    for (int i = 0; i < Facts.Count() && fi < 0; ++i)
        if (Facts.Items(i) == row.Frame && Facts.Items(i)->Kind == fkFact) fi = i;
    if (fi < 0) return Deleted::Nothing;
    TSlotList& slots = Facts.Items(fi)->Slots;
    const TSlot* const entry = row.What == TFactRow::Entry ? row.Slot : nullptr;
    if (!entry) {
        state_.ForgetCurrent();
        Facts.Delete(fi);
        MarkChanged();
        return Deleted::Frame;
    }
    const int si = slots.IndexOf(entry);
    if (si < 0) return Deleted::Nothing;
    state_.ForgetCurrent();
    slots.Delete(si);
    Deleted done = Deleted::Entry;
    if (slots.Count() == 0) {
        Facts.Delete(fi);
        done = Deleted::Frame;
    }
    MarkChanged();
    return done;
}

void TBaseOfFacts::MarkChanged() {
    // Without a knowledge base file there is no companion to mirror the facts into.
    if (state_.KBFileName.empty()) return;
    Pending& p = *pending_;
    if (p.kbFileName != state_.KBFileName) {
        p.kbFileName = state_.KBFileName;
        p.path = FactFileName(state_.KBFileName);
    }
    if (Context && !Context->FrameStack.empty()) p.unnamedAs = Context->FrameStack.back();
    else p.unnamedAs.clear();
    unsaved_ = true;
}

void TBaseOfFacts::FlushFacts() {
    if (!unsaved_) return;
    // Given up before the write: a save that fails is not tried again until the next change.
    unsaved_ = false;
    // Saves come only where the file can be seen, so each one is forced to the disk: an
    // answer given before a power cut is never lost.
    // Written in pieces: the text of a large fact base is never held whole beside it.
    common::WriteFileSafely(
        pending_->path,
        [this](const common::ContentSink& sink) {
            std::string piece;
            piece.reserve(kFilePiece + kFilePiece / 4);
            for (const auto& f : Facts) AppendFrame(piece, *f, &pending_->unnamedAs, &sink);
            sink(piece);
        },
        true);
}

void TBaseOfFacts::DiscardUnsaved() { unsaved_ = false; }

void TBaseOfFacts::ClearFacts() {
    state_.ForgetCurrent();
    Facts.Clear();
    state_.UI.ClearSolutions();
    MarkChanged();
    FlushFacts();
}

}  // namespace vornik
