// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The editor's knowledge model and its program-wide state. Every object is held by shared
// ownership, so a current-object reference keeps its object alive: none of them can ever lead
// to a destroyed object, whatever list the object has left.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/locale.h"
#include "editor/model/EditorUI.h"

namespace brenmar {

// The numbering is the one both programs share; the editor uses these kinds and types only.
enum SlotType : std::uint8_t { stSymbolic = 0, stNumeric = 1, stLingvar = 2 };
enum FrameKind : std::uint8_t { fkClass = 0, fkInstance = 1, fkTemplate = 3 };

class TSlot;
bool InsertValue(IEditorUI& ui, TSlot& slot, int position, std::string text);
void DeleteValue(TSlot& slot, int position);

template <class T>
using Ref = std::shared_ptr<T>;
template <class T>
using RefList = std::vector<Ref<T>>;

class TSlot {
public:
    static constexpr int MaxValues = 50;

    std::string Question;
    std::string Name;
    std::string Value;  // the single value, used when the menu is empty
    std::string CommentFile;
    std::int32_t ValueCount = 0;
    ::brenmar::SlotType SlotType = stSymbolic;
    std::uint8_t Certainty = 0;  // the reader sets 100; never shown or written

    // Menu entry at a 1-based position from 1 to ValueCount.
    const std::string& Values(int position) const { return values_.at(static_cast<std::size_t>(position - 1)); }
    std::string& Values(int position) { return values_.at(static_cast<std::size_t>(position - 1)); }

private:
    friend bool InsertValue(IEditorUI&, TSlot&, int, std::string);
    friend void DeleteValue(TSlot&, int);
    // Holds exactly ValueCount entries: the limit is MaxValues entries, not MaxValues strings
    // kept in every slot.
    std::vector<std::string> values_;
};

class TFrame {
public:
    std::string Name;
    std::string Parent;
    std::string Owner;  // read from an owner line, never shown or written
    RefList<TSlot> Slots;
    FrameKind Kind = fkClass;
};

// One condition or one conclusion of a rule. The relation keeps at most 7 characters.
class TIf {
public:
    static constexpr std::size_t MaxRelation = 7;

    const std::string& Relation() const { return relation_; }
    void SetRelation(std::string_view text) { relation_ = std::string(text.substr(0, MaxRelation)); }

    std::string Subject;
    std::string Value;
    std::uint8_t Certainty = 100;

private:
    std::string relation_;
};

class TRule {
public:
    std::uint8_t Number = 0;  // informational; the writer renumbers
    RefList<TIf> Conditions;
    RefList<TIf> Conclusions;
};

class tvalue {
public:
    std::string Name;
    std::vector<double> Grades;  // one per scale point of its variable
};

class TLingv {
public:
    std::string Name;
    double Step = 0;
    std::vector<double> Points;  // first the minimum, last the maximum of the scale
    RefList<tvalue> Terms;
};

// Puts text into the menu at a position from 1 to ValueCount + 1, moving later entries up.
// A full menu shows "Слишком много значений у слота" and stays as it was. A position outside
// the range changes nothing. True when the text went in.
bool InsertValue(IEditorUI& ui, TSlot& slot, int position, std::string text);
// Removes the entry at a position from 1 to ValueCount, moving later entries down; a position
// outside the range changes nothing.
void DeleteValue(TSlot& slot, int position);

// The editor's program-wide objects, made once at start and handed to every window.
struct EditorState {
    explicit EditorState(IEditorUI& ui, common::Locale locale = {});
    EditorState(const EditorState&) = delete;
    EditorState& operator=(const EditorState&) = delete;

    IEditorUI& UI;
    common::Locale Locale;

    RefList<TFrame> Frames;
    RefList<TFrame> Sources;  // carried from the file read to the file written
    RefList<TRule> Rules;
    RefList<TLingv> Lingvars;
    // "f" or "r", a number, "=", and a comment line as it stood in the file.
    std::vector<std::string> Comments;

    std::string KBTitle;
    std::string KBCompany;
    std::string KBFileName;
    bool Modified = false;
    bool TextEdited = false;
    bool SaveAnswer = false;
    bool HasLingvarSlots = false;

    // Never null: blank objects, in no list, until something else becomes current.
    Ref<TFrame> CurrentFrame;
    Ref<TRule> CurrentRule;
    Ref<TIf> CurrentCondition;
    int CurrentFrameIndex = 0;
    Ref<TSlot> CurrentSlot;  // may be null
    int CurrentRuleNumber = 1;
    Ref<TLingv> CurrentLingv;  // may be null
    Ref<tvalue> CurrentTerm;   // may be null
    int CurrentTermNumber = 0;
};

}  // namespace brenmar
