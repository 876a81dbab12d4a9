// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The shell's knowledge model. Lists own their entries and keep insertion order; every Find
// scans the whole list and the LAST match wins, leaving the index untouched when nothing
// matches. Names of frames and slots compare ignoring case, rule names exactly.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "common/cp1251.h"
#include "shell/model/InlineText.h"
#include "shell/model/PackedText.h"
#include "shell/model/SlotValues.h"

namespace vornik {

enum SlotType : std::uint8_t { stSymbolic = 0, stNumeric = 1, stLingvar = 2, stDate = 3, stTime = 4 };
enum FrameKind : std::uint8_t { fkClass = 0, fkInstance = 1, fkFact = 2, fkTemplate = 3 };

// Counts every change of the entries of any owning list (adds, removals, moves, sorts), so an
// index over lists can tell that something outside it changed them.
inline std::atomic<std::uint64_t> gListChanges{0};
inline std::uint64_t ListChanges() { return gListChanges.load(std::memory_order_relaxed); }

// A text of at most N bytes kept inside its holder (a condition's relation code, cut to 7
// characters on every assignment), read as a std::string_view or std::string.
template <std::size_t N>
class TShortString {
    static_assert(N < 256);
public:
    TShortString() = default;
    explicit TShortString(std::string_view s) { assign(s); }
    TShortString& operator=(std::string_view s) { return assign(s); }
    TShortString& operator=(const std::string& s) { return assign(s); }
    TShortString& operator=(const char* s) { return assign(s); }
    // Keeps the first N bytes of s.
    TShortString& assign(std::string_view s) {
        size_ = static_cast<std::uint8_t>(s.size() < N ? s.size() : N);
        if (size_) std::memmove(data_, s.data(), size_);
        return *this;
    }

    std::size_t size() const { return size_; }
    std::size_t length() const { return size_; }
    bool empty() const { return size_ == 0; }
    const char* data() const { return data_; }
    const char* begin() const { return data_; }
    const char* end() const { return data_ + size_; }
    char operator[](std::size_t i) const { return data_[i]; }
    std::string_view view() const { return {data_, size_}; }
    std::string str() const { return std::string(data_, size_); }
    operator std::string_view() const { return view(); }
    operator std::string() const { return str(); }

    friend bool operator==(const TShortString& a, const TShortString& b) { return a.view() == b.view(); }
    friend bool operator==(const TShortString& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const TShortString& a, const std::string& b) { return a.view() == b; }
    friend bool operator==(const TShortString& a, const char* b) { return a.view() == b; }
    friend std::string operator+(const std::string& a, const TShortString& b) { return a + b.str(); }
    friend std::string operator+(std::string&& a, const TShortString& b) { return std::move(a.append(b.data_, b.size_)); }
    friend std::string operator+(const TShortString& a, const std::string& b) { return a.str() + b; }
    friend std::string operator+(const char* a, const TShortString& b) { return std::string(a).append(b.data_, b.size_); }
    friend std::string operator+(const TShortString& a, const char* b) { return a.str() + b; }
    friend std::ostream& operator<<(std::ostream& os, const TShortString& s) { return os << s.view(); }

private:
    char data_[N] = {};
    std::uint8_t size_ = 0;
};

// Lists whose entries are kept by value, side by side in one block, instead of one allocation
// each (a rule's conditions and conclusions: many, small, and changed only while read).
template <class T>
struct StoredByValue : std::false_type {};

// Owning list. Sorted mode exists for completeness; nothing in the programs switches it on.
template <class T>
class TObjectList {
public:
    TObjectList() = default;
    TObjectList(const TObjectList&) = delete;
    TObjectList& operator=(const TObjectList&) = delete;
    virtual ~TObjectList() = default;

    bool OwnsObjects = true;

protected:
    bool sorted_ = false;  // beside OwnsObjects, so the two flags share one word

public:
    int Count() const { return static_cast<int>(items_.size()); }
    T* Items(int i) const { return items_[static_cast<std::size_t>(i)].get(); }
    T* operator[](int i) const { return Items(i); }
    // Appends and leaves sorted mode.
    T* Add(std::unique_ptr<T> item) {
        Changed();
        sorted_ = false;
        items_.push_back(std::move(item));
        return items_.back().get();
    }
    void Insert(int i, std::unique_ptr<T> item) {
        Changed();
        sorted_ = false;
        items_.insert(items_.begin() + i, std::move(item));
    }
    // Removes and destroys the entry at i.
    void Delete(int i) {
        Changed();
        items_.erase(items_.begin() + i);
    }
    // Removes the entry at i and hands it to the caller.
    std::unique_ptr<T> Extract(int i) {
        Changed();
        std::unique_ptr<T> p = std::move(items_[static_cast<std::size_t>(i)]);
        items_.erase(items_.begin() + i);
        return p;
    }
    // Index of an entry, -1 when absent.
    int IndexOf(const T* item) const {
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (items_[i].get() == item) return static_cast<int>(i);
        return -1;
    }
    void MoveToEnd(int i) {
        auto p = Extract(i);
        items_.push_back(std::move(p));
    }
    // Deletes all entries from the last to the first.
    void Clear() {
        Changed();
        while (!items_.empty()) items_.pop_back();
    }
    bool Sorted() const { return sorted_; }
    // The list's own change count: differs after any change of its entries (emptied and
    // refilled included), so what points into the entries can tell they may be gone.
    std::uint64_t Stamp() const { return stamp_; }
    void SetSorted(bool value) {
        if (value == sorted_) return;
        if (value) Sort();
        sorted_ = value;
    }

    // -1, 0 or 1: the search key against an entry's key.
    virtual int CompareKey(std::string_view key, const T& item) const;
    // -1, 0 or 1: entry i against entry j.
    virtual int CompareItems(int i, int j) const;
    // Quicksort by CompareItems (middle pivot, Hoare partition); marks the list sorted.
    virtual void Sort();

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

protected:
    // The entry's key; the base list has none.
    virtual std::string_view KeyOf(const T&) const { return {}; }
    // Binary search of sorted mode: index := middle of the last probe.
    bool FindSorted(std::string_view key, int& index) const;

    void Changed() { stamp_ = gListChanges.fetch_add(1, std::memory_order_relaxed) + 1; }

    std::vector<std::unique_ptr<T>> items_;
    std::uint64_t stamp_ = 0;
};

// The owning list of entries kept by value: the same operations, without a key (so without
// virtual ones) and in 32 bytes. Pointers to entries stay valid until the list changes (its
// Stamp moves). The entries may live in their holder's own block (Borrow): the list then
// destroys them in place and, on its first change, moves them into a block of its own.
template <class T>
    requires StoredByValue<T>::value
class TObjectList<T> {
public:
    TObjectList() = default;
    TObjectList(const TObjectList&) = delete;
    TObjectList& operator=(const TObjectList&) = delete;
    ~TObjectList() { Release(); }

    bool OwnsObjects = true;

    int Count() const { return static_cast<int>(size_); }
    T* Items(int i) const { return data_ + i; }
    T* operator[](int i) const { return Items(i); }
    // Appends and leaves sorted mode. The entry is moved in (a value list holds no empty
    // entry: an empty pointer adds a default one).
    T* Add(std::unique_ptr<T> item) { return Add(item ? std::move(*item) : T{}); }
    T* Add(T&& item) {
        Changed();
        sorted_ = false;
        Room(size_ + 1);
        ::new (static_cast<void*>(data_ + size_)) T(std::move(item));
        return data_ + size_++;
    }
    void Insert(int i, std::unique_ptr<T> item) {
        T* p = Add(std::move(item));
        std::rotate(data_ + i, p, data_ + size_);
    }
    // Removes and destroys the entry at i.
    void Delete(int i) {
        Changed();
        Room(size_);
        std::move(data_ + i + 1, data_ + size_, data_ + i);
        data_[--size_].~T();
    }
    // Removes the entry at i and hands it to the caller.
    std::unique_ptr<T> Extract(int i) {
        auto p = std::make_unique<T>(std::move(data_[i]));
        Delete(i);
        return p;
    }
    // Index of an entry, -1 when absent.
    int IndexOf(const T* item) const {
        for (std::uint32_t i = 0; i < size_; ++i)
            if (data_ + i == item) return static_cast<int>(i);
        return -1;
    }
    void MoveToEnd(int i) {
        Changed();
        Room(size_);
        std::rotate(data_ + i, data_ + i + 1, data_ + size_);
    }
    // Room for n entries in all, so that adding up to n allocates once and exactly.
    void Reserve(int n) {
        if (n > 0 && static_cast<std::uint32_t>(n) > capacity_) Grow(static_cast<std::uint32_t>(n));
    }
    // Deletes all entries from the last to the first.
    void Clear() {
        Changed();
        while (size_ > 0) data_[--size_].~T();
    }
    bool Sorted() const { return sorted_; }
    std::uint64_t Stamp() const { return stamp_; }
    void SetSorted(bool value) {
        if (value == sorted_) return;
        if (value) Sort();
        sorted_ = value;
    }
    // Without a key every entry compares equal: 1 for a non-empty key, as the base list does.
    int CompareKey(std::string_view key, const T&) const {
        if (key > std::string_view()) return 1;
        return common::AnsiSameText(key, std::string_view()) ? 0 : -1;
    }
    int CompareItems(int, int) const { return 0; }
    // All entries are equal, so the order stays; the list is marked sorted.
    void Sort() {
        Changed();
        sorted_ = true;
    }

    // Takes n entries constructed at data by the list's holder, which keeps the memory alive
    // for as long as the list lives; the list destroys them.
    void Borrow(T* data, std::uint32_t n) {
        Release();
        Changed();
        data_ = data;
        size_ = capacity_ = borrowedCount_ = n;
        borrowed_ = true;
    }
    // How many entries the last Borrow took (the room they have in the holder's block), also
    // after they moved into a block of the list's own.
    std::uint32_t BorrowedCount() const { return borrowedCount_; }

    // Entries are visited as pointers, as in the other lists.
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T*;
        using difference_type = std::ptrdiff_t;
        using pointer = T* const*;
        using reference = T*;
        Iterator() = default;
        explicit Iterator(T* p) : p_(p) {}
        T* operator*() const { return p_; }
        Iterator& operator++() {
            ++p_;
            return *this;
        }
        Iterator operator++(int) { return Iterator(p_++); }
        bool operator==(const Iterator&) const = default;

    private:
        T* p_ = nullptr;
    };
    Iterator begin() const { return Iterator(data_); }
    Iterator end() const { return Iterator(data_ + size_); }

private:
    void Changed() { stamp_ = gListChanges.fetch_add(1, std::memory_order_relaxed) + 1; }
    // A block of its own with room for n entries (growing by doubling).
    void Room(std::uint32_t n) {
        if (borrowed_ || n > capacity_) Grow(std::max(n, borrowed_ ? n : capacity_ * 2));
    }
    void Grow(std::uint32_t n) {
        T* block = static_cast<T*>(::operator new(sizeof(T) * n));
        for (std::uint32_t i = 0; i < size_; ++i) {
            ::new (static_cast<void*>(block + i)) T(std::move(data_[i]));
            data_[i].~T();
        }
        if (!borrowed_) ::operator delete(data_);
        data_ = block;
        capacity_ = n;
        borrowed_ = false;
    }
    void Release() {
        while (size_ > 0) data_[--size_].~T();
        if (!borrowed_) ::operator delete(data_);
        data_ = nullptr;
        capacity_ = 0;
        borrowed_ = false;
    }

    bool sorted_ = false;
    bool borrowed_ = false;
    std::uint32_t size_ = 0;
    T* data_ = nullptr;
    std::uint64_t stamp_ = 0;
    std::uint32_t capacity_ = 0;
    std::uint32_t borrowedCount_ = 0;
};

template <class T>
int TObjectList<T>::CompareKey(std::string_view key, const T& item) const {
    std::string_view k = KeyOf(item);
    if (key > k) return 1;
    return common::AnsiSameText(key, k) ? 0 : -1;
}

template <class T>
int TObjectList<T>::CompareItems(int i, int j) const {
    std::string_view a = KeyOf(*Items(i)), b = KeyOf(*Items(j));
    return a < b ? -1 : (a == b ? 0 : 1);
}

template <class T>
void TObjectList<T>::Sort() {
    // Recursion on the left part and a loop on the right part; the pivot is followed through
    // the swaps because CompareItems works on indexes.
    struct Sorter {
        TObjectList<T>& list;
        void Run(int l, int r) {
            while (l < r) {
                int i = l, j = r, p = (l + r) / 2;
                do {
                    while (list.CompareItems(i, p) < 0) ++i;
                    while (list.CompareItems(j, p) > 0) --j;
                    if (i <= j) {
                        std::swap(list.items_[static_cast<std::size_t>(i)], list.items_[static_cast<std::size_t>(j)]);
                        if (p == i) p = j;
                        else if (p == j) p = i;
                        ++i;
                        --j;
                    }
                } while (i <= j);
                if (l < j) Run(l, j);
                l = i;
            }
        }
    };
    Changed();
    if (Count() > 1) Sorter{*this}.Run(0, Count() - 1);
    sorted_ = true;
}

template <class T>
bool TObjectList<T>::FindSorted(std::string_view key, int& index) const {
    int lo = 0, hi = Count() - 1, mid = 0;
    while (lo <= hi) {
        mid = (lo + hi) / 2;
        int c = Items(mid) ? CompareKey(key, *Items(mid)) : 1;
        if (c == 0) {
            index = mid;
            return true;
        }
        if (c > 0) lo = mid + 1;
        else hi = mid - 1;
    }
    index = mid;
    return false;
}

class TSlot {
public:
    TSlot() = default;
    // Date and time come from the frame that is current when the slot is made.
    TSlot(TSharedText date, TSharedText time) : Time(std::move(time)), Date(std::move(date)) {}

    TOwnText Question;
    TInlineText Name;
    TOwnText CommentFile;
    TValues Values;
    TSharedText Time;
    TSharedText Date;
    bool Remembered = true;
    ::vornik::SlotType SlotType = stSymbolic;
    std::uint8_t Certainty = 100;

    // Slots are many (every slot of a knowledge base, every fact entry): they are carved side
    // by side from large blocks, without a heap header each.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);
};

class TSlotList : public TObjectList<TSlot> {
public:
    // Last slot named name (ignoring case) whose certainty is at least minCertainty.
    bool Find(std::string_view name, int& index, std::uint8_t minCertainty = 0) const;
    int CompareKey(std::string_view key, const TSlot& item) const override;
    int CompareItems(int i, int j) const override;
protected:
    std::string_view KeyOf(const TSlot& s) const override { return s.Name; }
};

class TFrame {
public:
    TFrame() = default;
    TFrame(TSharedText date, TSharedText time) : Date(std::move(date)), Time(std::move(time)) {}

    std::string Name;
    std::string Parent;
    std::string Owner;
    TSlotList Slots;
    FrameKind Kind = fkClass;
    TSharedText Date;
    TSharedText Time;
};

class TFrameList : public TObjectList<TFrame> {
public:
    // Last frame named name, ignoring case (empty entries skipped).
    bool Find(std::string_view name, int& index) const;
    int CompareKey(std::string_view key, const TFrame& item) const override;
    int CompareItems(int i, int j) const override;
protected:
    std::string_view KeyOf(const TFrame& f) const override { return f.Name; }
};

// One condition (TIf) or conclusion (TDo). The code is cut to 7 characters.
struct TIf {
    TShortString<7> Relation;
    TInlineText Subject;
    TInlineText Value;
    std::uint8_t Certainty = 100;
};
struct TDo {
    TShortString<7> Operation;
    TInlineText Subject;
    TInlineText Value;
    std::uint8_t Certainty = 100;
};
template <>
struct StoredByValue<TIf> : std::true_type {};
template <>
struct StoredByValue<TDo> : std::true_type {};

class TIfList : public TObjectList<TIf> {};
class TDoList : public TObjectList<TDo> {};

class TRule {
public:
    TInlineText Name;
    TIfList Conditions;
    TDoList Conclusions;

    // A rule holding these conditions and conclusions (moved out of the vectors), made in one
    // allocation together with them.
    static std::unique_ptr<TRule> Make(std::string name, std::vector<TIf>& conditions, std::vector<TDo>& conclusions);
    // A rule is allocated and freed by these two, so that one made by Make is freed together
    // with the entries made with it.
    static void* operator new(std::size_t size);
    void operator delete(TRule* rule, std::destroying_delete_t);
};

class TRuleList : public TObjectList<TRule> {
public:
    // Last rule with exactly this name.
    bool Find(std::string_view name, int& index) const;
    int CompareKey(std::string_view key, const TRule& item) const override;
    int CompareItems(int i, int j) const override;
protected:
    std::string_view KeyOf(const TRule& r) const override { return r.Name; }
};

struct TValue {
    std::string Name;
    std::vector<int> Grades;
};

struct TLingvar {
    std::string Name;
    std::vector<double> Points;
    std::vector<TValue> Terms;
};

struct TBinding {
    std::string Name;
    std::string Value;
};

class TKBase {
public:
    std::int32_t RuleCursor = 0;
    std::string Caption;
    TFrameList Frames;
    TRuleList Rules;
    TFrameList Sources;
    TObjectList<TLingvar> Lingvars;
    std::deque<TBinding> Bindings;  // newest first

    void AddBinding(const std::string& name, const std::string& value);
    // Value of the newest binding of name (ignoring case); empty when none.
    std::string FindBinding(std::string_view name) const;
};

// Trimmed text between the first Open and the first Close (both found ignoring case, Close
// searched from the start). An empty or absent opener starts at the first character; an absent
// closer runs to the end. "\r" as closer means the end of the line.
std::string TextBetween(std::string_view open, std::string_view close, std::string_view s);

// Consultation context of one goal.
struct tcontext {
    std::string Goal;
    std::deque<TInlineText> FrameStack;  // entry 0 is the current frame
    std::int32_t RuleIndex = 0;
    std::int32_t Index = 0;
};

}  // namespace vornik
