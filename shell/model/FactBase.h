// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fact base: established slot values with certainties, in fact frames ordered by last
// change. Every change is followed by MarkChanged, which marks the fact base changed; the ".dtb"
// file is written by FlushFacts, at each point where a person or a program can look at it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/files.h"
#include "shell/model/KBStruct.h"

namespace vornik {

struct ShellState;

// What one AddFact found and did to the entry of its slot, so an explanation can tell a
// combined certainty or a replaced value without looking the fact up again.
struct TFactChange {
    enum Kind : std::uint8_t { Added, Unchanged, Combined, Replaced };
    Kind What = Added;
    std::uint8_t Earlier = 0;    // Combined, Replaced: the certainty the entry had before
    std::uint8_t Final = 0;      // the certainty the fact has now
    std::string EarlierValue;    // Replaced: the value the new one replaced
};

// One line of the fact viewer, which shows the frames of kind fkFact laid out as in the file:
// a frame's header, one of its entries, or its end, with the frame and entry it stands for.
struct TFactRow {
    enum Kind : std::uint8_t { Header, Entry, End };
    Kind What = Header;
    const TFrame* Frame = nullptr;
    const TSlot* Slot = nullptr;  // Entry: the entry shown; null on the other lines
    // Entry: what the entry says (the frame's name on every line).
    std::string FrameName, SlotName, Value;
    std::uint8_t Certainty = 0;
    std::string Text;  // the line as the file holds it
};

class TBaseOfFacts {
public:
    explicit TBaseOfFacts(ShellState& state);
    ~TBaseOfFacts();
    TBaseOfFacts(const TBaseOfFacts&) = delete;
    TBaseOfFacts& operator=(const TBaseOfFacts&) = delete;

    TFrameList Facts;
    tcontext* Context = nullptr;

    void AddFactFrame(const std::string& frameName, const std::string& parentName);
    void AddFact(const std::string& frameName, const std::string& slotName, SlotType slotType,
                 const std::string& value, std::uint8_t certainty, bool replace, TFactChange* change = nullptr);
    bool FindFact(std::string_view frameName, std::string_view slotName, std::uint8_t& minCertainty,
                  SlotType& slotType, std::string& value) const;
    // Marks the fact base changed: the next FlushFacts writes the ".dtb" file of KBFileName as
    // it stands now (a frame without a name under the context's last frame of now).
    void MarkChanged();
    // Writes the file marked by MarkChanged, safely and flushed to the disk; nothing when nothing
    // changed since. Raises the run-time error when it cannot; the change is then given up as
    // a save that failed, and the FlushFacts after the next MarkChanged writes everything again.
    void FlushFacts();
    // Gives up a pending save (the facts it would write are being replaced by a load).
    void DiscardUnsaved();
    // The last frame of Facts named name (ignoring case), null when none.
    TFrame* FindFrame(std::string_view name) const;
    // The last entry of a frame of Facts named slotName (ignoring case) with at least
    // minCertainty, null when none.
    TSlot* FindEntry(const TFrame& frame, std::string_view slotName, std::uint8_t minCertainty) const;
    // True when slot is an entry of a frame of Facts.
    bool HoldsEntry(const TSlot* slot) const;
    // A count that grows whenever an entry may have left the fact base (taken out by AddFact,
    // or the lists changed by others).
    std::uint64_t EntryDepartures() const;
    // HoldsEntry for a slot found as an entry after EntryDepartures gave a count whose low half
    // is since: true at once when no entry has left since, otherwise the full lookup.
    bool HoldsEntry(const TSlot* slot, std::uint32_t since) const;
    // True when no entry has left since EntryDepartures gave a count whose low half is since.
    // Exact while the count fits in that half; past it, always false, so the full lookup decides.
    bool NoDepartureSince(std::uint32_t since) const;
    // The file's text as FlushFacts writes it (cp1251, CR LF).
    std::string FactsText() const;
    // The fact viewer's lines: the frames of kind fkFact, laid out as in the file.
    std::vector<std::string> ViewerLines() const;
    // The same lines with what each stands for.
    std::vector<TFactRow> ViewerRows() const;
    // What DeleteRow took out of the fact base.
    enum class Deleted : std::uint8_t { Nothing, Entry, Frame };
    // Deletes the fact frame of a header line, or the entry of an entry line and with it its
    // frame when that was the frame's last entry; nothing for an end line or for a row whose
    // frame or entry is no longer in the fact base (only What, Frame and Slot are read). Marks
    // the fact base changed (MarkChanged).
    Deleted DeleteRow(const TFactRow& row);
    // Empties the fact base and writes the empty file.
    void ClearFacts();

private:
    struct Index;
    struct Pending;
    static constexpr std::size_t kFilePiece = 64 * 1024;  // what FlushFacts writes at a time
    void AppendFrame(std::string& out, const TFrame& frame, const std::string* unnamedAs,
                     const common::ContentSink* sink = nullptr) const;
    std::string Text(const std::string* unnamedAs) const;
    Index& Synced() const;
    // key: the frame's lower-cased name.
    void MoveFrameToEnd(Index& index, TFrame* frame, const std::string& key);

    ShellState& state_;
    std::unique_ptr<Index> index_;
    std::unique_ptr<Pending> pending_;
    bool unsaved_ = false;
};

}  // namespace vornik
