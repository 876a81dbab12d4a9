// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Flat tables keyed by 64-bit hashes of names, for the indexes of the fact base and the engine:
// one probe into one array where a node-based map would chase a pointer per step, and no
// allocation per entry. A hash is never taken for the name: entries that share a hash are
// chained, and the caller compares the names it finds.
#include <algorithm>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/cp1251.h"

namespace vornik {

// FNV-1a of the bytes of a name.
inline std::uint64_t NameHash(std::string_view name) {
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : name) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h;
}

// FNV-1a of the name as AnsiLowerCase gives it, without making the lower-cased copy.
inline std::uint64_t LowerNameHash(std::string_view name) {
    const unsigned char* lower = common::AnsiLowerTable();
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : name) h = (h ^ lower[static_cast<unsigned char>(c)]) * 1099511628211ull;
    return h;
}

// A hash's first place in a table of size places: its share of the size, taken from the upper
// bits of the hash times an odd constant. FNV's own upper bits barely change with a name's last
// characters, so names that differ only there would crowd into one run of places.
inline std::size_t HomePlace(std::uint64_t hash, std::size_t size) {
    const std::uint64_t spread = hash * 0x9e3779b97f4a7c15ull;
    return static_cast<std::size_t>((static_cast<unsigned __int128>(spread) * size) >> 64);
}

// hash -> int, open addressing with linear probing, at most three quarters full. A place
// keeps the upper half of its hash and its value in 8 bytes: hashes that agree there share a
// place, which callers that compare names anyway take as a longer chain. A place keeps its
// hash until Clear (its value may go back to -1), so nothing leaves a probe sequence. The
// places do not keep whole hashes, so the table cannot grow by itself: the owner reserves
// room for what it adds, or rebuilds the table larger when it is Full.
class THashHeads {
public:
    void Clear() {
        slots_.clear();
        used_ = 0;
    }
    // Room for n hashes (places for four thirds of them, of any size); the table is emptied.
    void Reserve(std::size_t n) {
        const std::size_t size = std::max<std::size_t>(16, (n * 4 + 2) / 3);
        // A new vector rather than assign, which would keep the room of a larger table made
        // before (a deep chain of derivations makes its table smaller as it ends).
        std::vector<Slot>(size).swap(slots_);
        used_ = 0;
    }
    // True when the next new hash has no room.
    bool Full() const { return (used_ + 1) * 4 > slots_.size() * 3; }
    // The number of places the table has.
    std::size_t Places() const { return slots_.size(); }
    // The value of hash, -1 when it was never added or its value went back to -1.
    int Get(std::uint64_t hash) const {
        if (slots_.empty()) return -1;
        const std::size_t size = slots_.size();
        const std::uint32_t tag = Tag(hash);
        for (std::size_t i = HomePlace(hash, size);; i = i + 1 == size ? 0 : i + 1) {
            const Slot& s = slots_[i];
            if (s.value == kEmpty) return -1;
            if (s.tag == tag) return s.value;
        }
    }
    // The value of hash, to be set (never to INT32_MIN); -1 when new. A new hash needs room.
    int& At(std::uint64_t hash) {
        if (slots_.empty()) throw std::length_error("THashHeads: no room reserved");
        const std::size_t size = slots_.size();
        const std::uint32_t tag = Tag(hash);
        for (std::size_t i = HomePlace(hash, size);; i = i + 1 == size ? 0 : i + 1) {
            Slot& s = slots_[i];
            if (s.value == kEmpty) {
                if (Full()) throw std::length_error("THashHeads: full");
                s = Slot{tag, -1};
                ++used_;
                return s.value;
            }
            if (s.tag == tag) return s.value;
        }
    }

private:
    static constexpr int kEmpty = INT32_MIN;
    struct Slot {
        std::uint32_t tag = 0;
        int value = kEmpty;
    };
    std::vector<Slot> slots_;
    std::size_t used_ = 0;

    static std::uint32_t Tag(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }
};

// Positions 0..n-1 of a list by the hash of their names: Add in ascending order, then Find
// visits the positions with a hash from the last added down.
class THashChains {
public:
    void Clear() {
        heads_.Clear();
        next_.clear();
        hashes_.clear();
        fixed_ = false;
    }
    // Room for n positions. Made before the first Add, the room is fixed: no hash is kept for a
    // later growth (8 bytes a position), and an Add of a new hash that would need one throws
    // std::length_error. The table then grows no more: the owner knows how many it adds.
    void Reserve(std::size_t n) {
        if (next_.empty()) {
            heads_.Reserve(n);
            hashes_.clear();
            hashes_.shrink_to_fit();
            fixed_ = true;
        } else {
            hashes_.reserve(n);
        }
        next_.reserve(n);
    }
    // The next position gets hash.
    void Add(std::uint64_t hash) {
        if (next_.size() >= static_cast<std::size_t>(INT32_MAX)) throw std::bad_alloc();
        if (heads_.Full() && !fixed_) Grow();
        // Before anything changes: a new hash beyond fixed room throws here.
        int& head = heads_.At(hash);
        if (!fixed_) hashes_.push_back(hash);
        next_.push_back(head);
        head = static_cast<int>(next_.size() - 1);
    }
    // f(position) for each position with hash, last added first, until f returns true; that
    // position, or -1.
    template <class F>
    int Find(std::uint64_t hash, F&& f) const {
        for (int p = heads_.Get(hash); p >= 0; p = next_[static_cast<std::size_t>(p)])
            if (f(p)) return p;
        return -1;
    }

private:
    THashHeads heads_;
    std::vector<int> next_;
    std::vector<std::uint64_t> hashes_;  // kept only while the table may grow
    bool fixed_ = false;

    void Grow() {
        heads_.Reserve(std::max<std::size_t>(16, next_.size() * 2));
        for (std::size_t p = 0; p < next_.size(); ++p) {
            int& head = heads_.At(hashes_[p]);
            next_[p] = head;
            head = static_cast<int>(p);
        }
    }
};

// Key -> int, open addressing with linear probing, at most three quarters full, whole keys
// kept, so it grows by itself. Keys are exact: a pointer, or a hash the caller checks. A key of
// Words 32-bit words: two for a pointer or a whole hash, one where a caller that compares
// names anyway takes a half hash (8 bytes a place instead of 12). A key keeps its place until
// the next growth (its value may go back to -1); growing leaves out the keys whose value is -1.
template <int Words>
class TKeyHeadsOf {
    static_assert(Words == 1 || Words == 2);
public:
    using Key = std::conditional_t<Words == 1, std::uint32_t, std::uint64_t>;
    void Clear() {
        slots_.clear();
        used_ = 0;
    }
    int Get(Key key) const {
        if (slots_.empty()) return -1;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = Mix(key) & mask;; i = (i + 1) & mask) {
            const Slot& s = slots_[i];
            if (s.value == kEmpty) return -1;
            if (s.Get() == key) return s.value;
        }
    }
    // The value of key, to be set (never to INT32_MIN); -1 when new.
    int& At(Key key) {
        if ((used_ + 1) * 4 > slots_.size() * 3) Grow();
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = Mix(key) & mask;; i = (i + 1) & mask) {
            Slot& s = slots_[i];
            if (s.value == kEmpty) {
                s.Set(key);
                s.value = -1;
                ++used_;
                return s.value;
            }
            if (s.Get() == key) return s.value;
        }
    }

private:
    static constexpr int kEmpty = INT32_MIN;
    // The key in 32-bit words keeps the place 4-byte aligned.
    struct Slot {
        std::uint32_t words[Words] = {};
        int value = kEmpty;
        Key Get() const {
            if constexpr (Words == 1) return words[0];
            else return static_cast<std::uint64_t>(words[1]) << 32 | words[0];
        }
        void Set(Key key) {
            words[0] = static_cast<std::uint32_t>(key);
            if constexpr (Words == 2) words[1] = static_cast<std::uint32_t>(key >> 32);
        }
    };
    std::vector<Slot> slots_;
    std::size_t used_ = 0;

    // Spreads keys whose low bits agree (pointers are aligned).
    static std::uint64_t Mix(std::uint64_t x) {
        x ^= x >> 30;
        x *= 0xbf58476d1ce4e5b9ull;
        x ^= x >> 27;
        x *= 0x94d049bb133111ebull;
        return x ^ (x >> 31);
    }
    void Grow() {
        std::size_t live = 0;
        for (const Slot& s : slots_)
            if (s.value != kEmpty && s.value != -1) ++live;
        std::size_t size = 16;
        while (size < (live + 1) * 2) size *= 2;  // at most half full after growing
        std::vector<Slot> old(size);
        old.swap(slots_);
        used_ = 0;
        const std::size_t mask = size - 1;
        for (const Slot& s : old) {
            if (s.value == kEmpty || s.value == -1) continue;
            std::size_t i = Mix(s.Get()) & mask;
            while (slots_[i].value != kEmpty) i = (i + 1) & mask;
            slots_[i] = s;
            ++used_;
        }
    }
};
using TKeyHeads = TKeyHeadsOf<2>;
using THalfKeyHeads = TKeyHeadsOf<1>;

}  // namespace vornik
