// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A text kept as one pointer, to nothing when it is empty. A slot carries a question and a
// comment file name that most slots leave empty, and the date and time of its frame, which all
// slots made with the frame share: a shared text is kept once, in a pool that lives as long as
// the program, and copied by its pointer. Reads as a const std::string&.
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_set>

namespace vornik {

namespace packed_detail {

inline const std::string& Empty() {
    static const std::string empty;
    return empty;
}

// The pool of shared texts; its entries never move or go away.
inline const std::string* Shared(std::string_view s) {
    static std::mutex lock;
    static auto* pool = new std::unordered_set<std::string>();  // outlives every slot
    const std::lock_guard<std::mutex> hold(lock);
    return &*pool->emplace(s).first;
}

}  // namespace packed_detail

template <bool IsShared>
class TPackedText {
public:
    TPackedText() = default;
    TPackedText(std::string_view s) { assign(s); }
    TPackedText(const std::string& s) { assign(s); }
    TPackedText(const char* s) { assign(s); }
    TPackedText(const TPackedText& o) { *this = o; }
    TPackedText(TPackedText&& o) noexcept { *this = std::move(o); }
    ~TPackedText() { Release(); }

    TPackedText& operator=(const TPackedText& o) {
        if (this == &o) return *this;
        if constexpr (IsShared) p_ = o.p_;
        else assign(o.str());
        return *this;
    }
    TPackedText& operator=(TPackedText&& o) noexcept {
        if (this == &o) return *this;
        Release();
        p_ = o.p_;
        o.p_ = nullptr;
        return *this;
    }
    TPackedText& operator=(std::string_view s) { return assign(s); }
    TPackedText& operator=(const std::string& s) { return assign(s); }
    TPackedText& operator=(const char* s) { return assign(s); }

    TPackedText& assign(std::string_view s) {
        if (s.empty()) {
            Release();
        } else if constexpr (IsShared) {
            p_ = packed_detail::Shared(s);
        } else if (p_) {
            const_cast<std::string*>(p_)->assign(s);
        } else {
            p_ = new std::string(s);
        }
        return *this;
    }
    void clear() { Release(); }

    const std::string& str() const { return p_ ? *p_ : packed_detail::Empty(); }
    operator const std::string&() const { return str(); }
    operator std::string_view() const { return str(); }
    bool empty() const { return !p_; }
    std::size_t size() const { return str().size(); }
    std::size_t length() const { return size(); }
    const char* data() const { return str().data(); }
    const char* c_str() const { return str().c_str(); }

    friend bool operator==(const TPackedText& a, const TPackedText& b) { return a.str() == b.str(); }
    friend bool operator==(const TPackedText& a, std::string_view b) { return a.str() == b; }
    friend bool operator==(const TPackedText& a, const std::string& b) { return a.str() == b; }
    friend bool operator==(const TPackedText& a, const char* b) { return a.str() == b; }
    friend std::string operator+(const std::string& a, const TPackedText& b) { return a + b.str(); }
    friend std::string operator+(std::string&& a, const TPackedText& b) { return std::move(a.append(b.str())); }
    friend std::string operator+(const TPackedText& a, const std::string& b) { return a.str() + b; }
    friend std::string operator+(const char* a, const TPackedText& b) { return a + b.str(); }
    friend std::string operator+(const TPackedText& a, const char* b) { return a.str() + b; }
    friend std::ostream& operator<<(std::ostream& os, const TPackedText& s) { return os << s.str(); }

private:
    void Release() {
        if constexpr (!IsShared) delete p_;
        p_ = nullptr;
    }
    const std::string* p_ = nullptr;
};

// A slot's question or comment file: its own copy.
using TOwnText = TPackedText<false>;
// A date or a time: shared with every slot and frame that has the same.
using TSharedText = TPackedText<true>;

}  // namespace vornik
