// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Many short lines kept as text: the characters in large chunks, each line after its length,
// and where each line starts. A trace of a long consultation is hundreds of thousands of lines;
// a string apiece would cost a header and an allocation per line, and one growing buffer
// would need twice its size each time it grows.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string_view>
#include <vector>

namespace common {

// Append-only storage in chunks of fixed size: entries never move, growing never copies, and
// one allocation serves many entries.
template <class T, std::size_t ChunkSize = 256>
class ChunkedList {
public:
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](std::size_t i) { return chunks_[i / ChunkSize][i % ChunkSize]; }
    const T& operator[](std::size_t i) const { return chunks_[i / ChunkSize][i % ChunkSize]; }
    T& emplace_back() {
        if (size_ == chunks_.size() * ChunkSize) chunks_.push_back(std::make_unique<T[]>(ChunkSize));
        return (*this)[size_++];  // a chunk's entries are made with it and never reused
    }
    void push_back(T&& v) { emplace_back() = std::move(v); }
    void push_back(const T& v) { emplace_back() = v; }
    void clear() {
        chunks_.clear();
        size_ = 0;
    }

private:
    std::vector<std::unique_ptr<T[]>> chunks_;
    std::size_t size_ = 0;
};

class LineList {
public:
    void push_back(std::string_view line) {
        char length[10];
        std::size_t n = 0;
        for (std::size_t v = line.size();; v >>= 7) {
            length[n++] = static_cast<char>((v & 0x7F) | (v > 0x7F ? 0x80 : 0));
            if (v <= 0x7F) break;
        }
        const std::size_t need = n + line.size();
        if (chunks_.empty() || kChunk - used_ < need) {
            // A line longer than a chunk gets a chunk of its own size.
            chunks_.push_back(std::unique_ptr<char[]>(new char[need > kChunk ? need : kChunk]));
            ends_.push_back(0);
            used_ = 0;
        }
        char* at = chunks_.back().get() + used_;
        std::copy(length, length + n, at);
        std::copy(line.begin(), line.end(), at + n);
        if (count_ % kEvery == 0)
            lines_.push_back(Line{static_cast<std::uint32_t>(chunks_.size() - 1), static_cast<std::uint32_t>(used_)});
        ends_.back() = static_cast<std::uint32_t>(used_ + need);
        used_ = need > kChunk ? kChunk : used_ + need;  // nothing more goes into a chunk of its own
        ++count_;
    }
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    // From the start of every kEvery-th line, past the lines before line i.
    std::string_view operator[](std::size_t i) const {
        const Line& l = lines_[i / kEvery];
        std::size_t chunk = l.chunk, offset = l.offset;
        for (std::size_t skip = i % kEvery;; --skip) {
            if (offset == ends_[chunk]) {  // the next line opened a chunk
                ++chunk;
                offset = 0;
            }
            const char* at = chunks_[chunk].get() + offset;
            const char* text = at;
            std::size_t size = 0;
            for (int shift = 0;; shift += 7) {
                const auto b = static_cast<unsigned char>(*text++);
                size |= static_cast<std::size_t>(b & 0x7F) << shift;
                if (!(b & 0x80)) break;
            }
            if (skip == 0) return {text, size};
            offset += static_cast<std::size_t>(text - at) + size;
        }
    }
    void clear() {
        lines_.clear();
        chunks_.clear();
        ends_.clear();
        used_ = 0;
        count_ = 0;
    }

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = std::string_view;
        const_iterator(const LineList* list, std::size_t i) : list_(list), i_(i) {}
        std::string_view operator*() const { return (*list_)[i_]; }
        const_iterator& operator++() {
            ++i_;
            return *this;
        }
        bool operator==(const const_iterator& o) const { return i_ == o.i_; }
        bool operator!=(const const_iterator& o) const { return i_ != o.i_; }

    private:
        const LineList* list_;
        std::size_t i_;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, count_}; }

private:
    static constexpr std::size_t kChunk = std::size_t{1} << 20;
    // Where every kEvery-th line starts: a place for each line would take 8 bytes a line, as
    // much as a short line's text.
    static constexpr std::size_t kEvery = 16;
    // A line is its length (7 bits a byte, low bits first), then its characters.
    struct Line {
        std::uint32_t chunk = 0, offset = 0;
    };
    std::vector<std::unique_ptr<char[]>> chunks_;
    std::vector<std::uint32_t> ends_;  // where each chunk's lines end
    std::size_t used_ = 0;
    std::size_t count_ = 0;
    ChunkedList<Line, 4096> lines_;
};

}  // namespace common
