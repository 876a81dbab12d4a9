#pragma once
// Many short lines kept as text: the characters in large chunks and each line as where it
// starts and how long it is. A trace of a long consultation is hundreds of thousands of lines;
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
    T& back() { return (*this)[size_ - 1]; }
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
        if (chunks_.empty() || kChunk - used_ < line.size()) {
            // A line longer than a chunk gets a chunk of its own size.
            const std::size_t size = line.size() > kChunk ? line.size() : kChunk;
            chunks_.push_back(std::unique_ptr<char[]>(new char[size]));
            used_ = 0;
            if (size > kChunk) {
                std::copy(line.begin(), line.end(), chunks_.back().get());
                lines_.push_back(Line{chunks_.back().get(), line.size()});
                used_ = kChunk;  // nothing more goes into it
                return;
            }
        }
        char* at = chunks_.back().get() + used_;
        std::copy(line.begin(), line.end(), at);
        used_ += line.size();
        lines_.push_back(Line{at, line.size()});
    }
    std::size_t size() const { return lines_.size(); }
    bool empty() const { return lines_.empty(); }
    std::string_view operator[](std::size_t i) const { return {lines_[i].text, lines_[i].size}; }
    void clear() {
        lines_.clear();
        chunks_.clear();
        used_ = 0;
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
    const_iterator end() const { return {this, lines_.size()}; }

private:
    static constexpr std::size_t kChunk = std::size_t{1} << 20;
    struct Line {
        const char* text = nullptr;
        std::size_t size = 0;
    };
    std::vector<std::unique_ptr<char[]>> chunks_;
    std::size_t used_ = 0;
    ChunkedList<Line, 4096> lines_;
};

}  // namespace common
