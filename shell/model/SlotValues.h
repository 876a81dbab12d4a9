// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A slot's values in one pointer: to nothing when there are none (most slots of a knowledge
// base), else to one block holding the count, the room and the texts (a fact entry holds
// exactly one). Read and changed like the std::vector<std::string> it stands for.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "shell/model/SmallBlocks.h"

namespace vornik {

// Owns its block alone. A null b_ and a block with size 0 both read as empty. Growing, assigning
// or clearing replaces or drops the block, so pointers, references and iterators into the list end
// there.
class TValues {
public:
    using value_type = std::string;
    using size_type = std::size_t;
    using reference = std::string&;
    using const_reference = const std::string&;
    using iterator = std::string*;
    using const_iterator = const std::string*;

    TValues() = default;
    TValues(std::initializer_list<std::string> values) { assign(values.begin(), values.end()); }
    TValues(const std::vector<std::string>& values) { assign(values.begin(), values.end()); }
    // The copy gets room for exactly the source's values, not its spare capacity; an empty source
    // gives no block at all.
    TValues(const TValues& o) { assign(o.begin(), o.end()); }
    TValues(TValues&& o) noexcept : b_(std::exchange(o.b_, nullptr)) {}
    ~TValues() { Free(); }

    TValues& operator=(const TValues& o) {
        if (this != &o) assign(o.begin(), o.end());
        return *this;
    }
    TValues& operator=(TValues&& o) noexcept {
        // Without this test a self-move would free the block first and then take its own null
        // pointer, losing the values.
        if (this != &o) {
            Free();
            b_ = std::exchange(o.b_, nullptr);
        }
        return *this;
    }
    TValues& operator=(std::initializer_list<std::string> values) {
        assign(values.begin(), values.end());
        return *this;
    }
    TValues& operator=(const std::vector<std::string>& values) {
        assign(values.begin(), values.end());
        return *this;
    }

    std::size_t size() const { return b_ ? b_->size : 0; }
    bool empty() const { return size() == 0; }
    std::size_t capacity() const { return b_ ? b_->capacity : 0; }

    std::string* begin() { return Items(); }
    // With no block this is a null pointer plus 0, equal to begin(), so loops over an empty list
    // do nothing.
    std::string* end() { return Items() + size(); }
    const std::string* begin() const { return Items(); }
    const std::string* end() const { return Items() + size(); }

    std::string& operator[](std::size_t i) { return Items()[i]; }
    const std::string& operator[](std::size_t i) const { return Items()[i]; }
    std::string& at(std::size_t i) {
        if (i >= size()) throw std::out_of_range("TValues::at");
        return Items()[i];
    }
    const std::string& at(std::size_t i) const {
        if (i >= size()) throw std::out_of_range("TValues::at");
        return Items()[i];
    }
    // Like operator[] and back(), this checks nothing: the list must not be empty. Only at() tests
    // its index.
    std::string& front() { return Items()[0]; }
    const std::string& front() const { return Items()[0]; }
    std::string& back() { return Items()[size() - 1]; }
    const std::string& back() const { return Items()[size() - 1]; }

    void reserve(std::size_t n) {
        if (n > capacity()) Grow(n);
    }
    void push_back(const std::string& v) { emplace_back(v); }
    void push_back(std::string&& v) { emplace_back(std::move(v)); }
    template <class... A>
    std::string& emplace_back(A&&... a) {
        // Made first, so that a value taken from this list survives the move to a larger block.
        std::string v(std::forward<A>(a)...);
        // Room goes 0, 1, 2, 4, 8: a single value takes a block of exactly one, and a third value
        // makes a block of four.
        if (size() == capacity()) Grow(std::max<std::size_t>(1, capacity() * 2));
        std::string* p = ::new (static_cast<void*>(Items() + b_->size)) std::string(std::move(v));
        // Counted only after the string exists, so Free never destroys a place that holds no
        // string.
        ++b_->size;
        return *p;
    }
    void assign(std::size_t n, const std::string& v) {
        // Built aside and then moved in, so v may be an element of this very list, and a failed
        // allocation leaves the old values untouched.
        TValues made;
        made.reserve(n);
        for (std::size_t i = 0; i < n; ++i) made.push_back(v);
        *this = std::move(made);
    }
    template <class It>
    void assign(It first, It last) {
        // Same scheme as above, so the range may lie within this list. The range is walked twice,
        // once to measure and once to copy, so a single-pass input iterator will not do.
        TValues made;
        made.reserve(static_cast<std::size_t>(std::distance(first, last)));
        for (; first != last; ++first) made.push_back(*first);
        *this = std::move(made);
    }
    // Unlike std::vector, this gives the room back too: capacity() is 0 afterwards.
    void clear() { Free(); }

    // Makes a full copy of the texts at each conversion; changes to that vector do not reach the
    // list.
    operator std::vector<std::string>() const { return std::vector<std::string>(begin(), end()); }

    friend bool operator==(const TValues& a, const TValues& b) { return std::equal(a.begin(), a.end(), b.begin(), b.end()); }
    friend bool operator==(const TValues& a, const std::vector<std::string>& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }

private:
    // The header of a block; the strings follow it directly. The first size places hold live
    // strings, the rest up to capacity are raw memory.
    struct Block {
        std::uint32_t size;
        std::uint32_t capacity;
    };
    // The first string starts right after the header, so the header's size must keep it aligned.
    static_assert(sizeof(Block) % alignof(std::string) == 0);
    Block* b_ = nullptr;

    // Used for both taking and giving back, since the pool picks its chain by size. With 32-byte
    // strings, room for three is 8 + 3 * 32 = 104 bytes.
    static std::size_t BlockSize(std::size_t n) { return sizeof(Block) + n * sizeof(std::string); }
    std::string* Items() const { return b_ ? reinterpret_cast<std::string*>(b_ + 1) : nullptr; }
    // Moves the values to a new block with room for n, which must be at least size(). b_ stays on
    // the old block until the end, because size() and Items() in the loop still read from it.
    void Grow(std::size_t n) {
        // The header keeps the room in 32 bits; a larger n would be cut short there and the block
        // later given back under the wrong size.
        if (n > UINT32_MAX) throw std::bad_alloc();
        Block* block = static_cast<Block*>(TakeSmallBlock(BlockSize(n)));
        block->size = 0;
        block->capacity = static_cast<std::uint32_t>(n);
        std::string* to = reinterpret_cast<std::string*>(block + 1);
        for (std::size_t i = 0; i < size(); ++i) {
            ::new (static_cast<void*>(to + i)) std::string(std::move(Items()[i]));
            // A moved-from string is still an object and has to be destroyed before its memory
            // goes back.
            Items()[i].~basic_string();
        }
        // Read before the old block is given back: the pool writes its chain link over the first
        // word, where size lies.
        block->size = b_ ? b_->size : 0;
        if (b_) GiveSmallBlock(b_, BlockSize(b_->capacity));
        b_ = block;
    }
    void Free() {
        if (!b_) return;
        for (std::size_t i = size(); i > 0; --i) Items()[i - 1].~basic_string();
        // The size comes from capacity, not from the count: three values in room for four go back
        // as a block of four.
        GiveSmallBlock(b_, BlockSize(b_->capacity));
        b_ = nullptr;
    }
};

}  // namespace vornik
