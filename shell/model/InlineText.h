// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A text in 16 bytes where std::string takes 32: up to 15 bytes inside the holder, a longer one
// in a block of its own. The knowledge model holds millions of short names and values (a rule's
// subjects and values, slot names), nearly all of them a few letters long. Reads as a
// std::string_view or a std::string.
#include <cstdint>
#include <cstring>
#include <new>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

namespace vornik {

// Keeps a short string inside the object, or a pointer and a length to a heap block, and uses the
// last byte to tell the two apart. Each change of content goes through assign or a move, and both
// call Release before the old pointer is overwritten, so a block has one owner. Readers go through
// size() and data(), which branch on that last byte. The text has no terminating zero and may hold
// zero bytes, so data() must be used together with size().
class TInlineText {
public:
    TInlineText() { bytes_[kLast] = 0; }
    // The default constructor runs first because assign calls Release, which reads the last byte;
    // unset, it could look like a heap mark and free a garbage pointer.
    TInlineText(std::string_view s) : TInlineText() { assign(s); }
    TInlineText(const std::string& s) : TInlineText(std::string_view(s)) {}
    TInlineText(const char* s) : TInlineText(std::string_view(s)) {}
    TInlineText(const TInlineText& o) : TInlineText(o.view()) {}
    // Copies the raw bytes, which moves either the inline text or the block pointer. Marking the
    // source empty is what keeps its destructor from freeing the same block.
    TInlineText(TInlineText&& o) noexcept {
        std::memcpy(bytes_, o.bytes_, sizeof bytes_);
        o.bytes_[kLast] = 0;
    }
    ~TInlineText() { Release(); }

    TInlineText& operator=(const TInlineText& o) { return this == &o ? *this : assign(o.view()); }
    TInlineText& operator=(TInlineText&& o) noexcept {
        // Without this check a self-move would free the block and end up empty.
        if (this != &o) {
            Release();
            std::memcpy(bytes_, o.bytes_, sizeof bytes_);
            o.bytes_[kLast] = 0;
        }
        return *this;
    }
    // The overloads for each string type keep a plain assignment such as = "x" from being
    // ambiguous between the implicit conversions.
    TInlineText& operator=(std::string_view s) { return assign(s); }
    TInlineText& operator=(const std::string& s) { return assign(s); }
    TInlineText& operator=(const char* s) { return assign(s); }

    // s may lie inside this text.
    TInlineText& assign(std::string_view s) {
        if (s.size() <= kInline) {
            // The bytes go through a local copy because s may point into bytes_ or into the block
            // that Release is about to free.
            char copy[kInline];
            // An empty view may have a null data pointer, which memcpy must not be given even for
            // zero bytes.
            if (!s.empty()) std::memcpy(copy, s.data(), s.size());
            Release();
            if (!s.empty()) std::memcpy(bytes_, copy, s.size());
            bytes_[kLast] = static_cast<char>(s.size());
            return *this;
        }
        // The length is stored in 32 bits, so a longer text is refused before anything has
        // changed.
        if (s.size() > UINT32_MAX) throw std::bad_alloc();
        // The new block is allocated and filled before the old one is released: s may lie in the
        // old one, and if the allocation throws, the old text stays intact.
        char* block = static_cast<char*>(::operator new(s.size()));
        std::memcpy(block, s.data(), s.size());
        Release();
        const auto size = static_cast<std::uint32_t>(s.size());
        std::memcpy(bytes_, &block, sizeof block);
        // With 8-byte pointers, a 20-byte text has its pointer in bytes 0 to 7, the number 20 in
        // bytes 8 to 11 and the heap mark in byte 15.
        std::memcpy(bytes_ + sizeof block, &size, sizeof size);
        bytes_[kLast] = kOnHeap;
        return *this;
    }
    void clear() { assign({}); }

    std::size_t size() const {
        if (!OnHeap()) return static_cast<unsigned char>(bytes_[kLast]);
        std::uint32_t size;
        std::memcpy(&size, bytes_ + sizeof(char*), sizeof size);
        return size;
    }
    std::size_t length() const { return size(); }
    // Correct for heap texts too: their mark is not zero, and they hold at least 16 bytes.
    bool empty() const { return bytes_[kLast] == 0; }
    // For an inline text this points into the object itself, so moving, changing or destroying the
    // object invalidates the pointer, and any view made from it.
    const char* data() const {
        if (!OnHeap()) return bytes_;
        const char* block;
        std::memcpy(&block, bytes_, sizeof block);
        return block;
    }
    const char* begin() const { return data(); }
    const char* end() const { return data() + size(); }
    char operator[](std::size_t i) const { return data()[i]; }
    // front and back need a text that is not empty; like operator[], they check nothing.
    char front() const { return data()[0]; }
    char back() const { return data()[size() - 1]; }
    std::string_view view() const { return {data(), size()}; }
    std::string str() const { return std::string(data(), size()); }
    operator std::string_view() const { return view(); }
    operator std::string() const { return str(); }
    std::size_t find(std::string_view s, std::size_t from = 0) const { return view().find(s, from); }
    std::size_t find(char c, std::size_t from = 0) const { return view().find(c, from); }
    std::string substr(std::size_t from, std::size_t count = std::string::npos) const {
        // Throws std::out_of_range when from is past the end; from equal to size() gives an empty
        // string.
        return std::string(view().substr(from, count));
    }

    friend bool operator==(const TInlineText& a, const TInlineText& b) { return a.view() == b.view(); }
    friend bool operator==(const TInlineText& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const TInlineText& a, const std::string& b) { return a.view() == b; }
    friend bool operator==(const TInlineText& a, const char* b) { return a.view() == b; }
    // Orders by unsigned byte values, so case matters and no locale is involved.
    friend auto operator<=>(const TInlineText& a, const TInlineText& b) { return a.view() <=> b.view(); }
    friend std::string operator+(const std::string& a, const TInlineText& b) { return std::string(a).append(b.view()); }
    friend std::string operator+(std::string&& a, const TInlineText& b) { return std::move(a.append(b.view())); }
    friend std::string operator+(const TInlineText& a, const std::string& b) { return a.str() + b; }
    friend std::string operator+(const TInlineText& a, std::string_view b) { return a.str().append(b); }
    friend std::string operator+(const char* a, const TInlineText& b) { return std::string(a).append(b.view()); }
    friend std::string operator+(const TInlineText& a, const char* b) { return a.str() + b; }
    friend std::string operator+(const TInlineText& a, char b) { return a.str() + b; }
    friend std::string operator+(char a, const TInlineText& b) { return std::string(1, a).append(b.view()); }
    friend std::ostream& operator<<(std::ostream& os, const TInlineText& s) { return os << s.view(); }

private:
    static constexpr std::size_t kInline = 15;
    static constexpr std::size_t kLast = 15;  // the inline size, or kOnHeap
    // Lies outside the inline sizes 0 to 15, so the two meanings of the last byte cannot clash.
    static constexpr char kOnHeap = static_cast<char>(0x80);
    bool OnHeap() const { return bytes_[kLast] == kOnHeap; }
    // Frees the block and leaves the text empty. An inline text is left as it is, so callers that
    // go on using the object must set the last byte themselves.
    void Release() {
        if (!OnHeap()) return;
        char* block;
        std::memcpy(&block, bytes_, sizeof block);
        ::operator delete(block);
        bytes_[kLast] = 0;
    }
    alignas(8) char bytes_[16];
};
static_assert(sizeof(TInlineText) == 16);

inline std::string& operator+=(std::string& a, const TInlineText& b) { return a.append(b.view()); }

}  // namespace vornik
