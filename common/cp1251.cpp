// SPDX-License-Identifier: GPL-3.0-or-later
// Conversions between cp1251 and UTF-8, and the case table derived from the code page's letters.
#include "common/cp1251.h"

#include <cstring>

namespace common {
namespace {

// Converts text both ways between cp1251 and UTF-8 and compares or searches cp1251 text without
// regard to case. Going to UTF-8, ordinary bytes are looked up in a prebuilt table, while runs of
// kept file name bytes are first joined and then decoded as UTF-8. Going back, each character is
// decoded, checked and mapped to one byte. The case functions share one pair of 256-byte tables,
// derived here from the code points; a byte without a partner maps to itself, so changing case
// never changes a length.
struct CaseTable {
    unsigned char lower[256];
    unsigned char upper[256];
    CaseTable() {
        for (int i = 0; i < 256; ++i) lower[i] = upper[i] = static_cast<unsigned char>(i);
        for (int c = 'A'; c <= 'Z'; ++c) {
            lower[c] = static_cast<unsigned char>(c + 32);
            upper[c + 32] = static_cast<unsigned char>(c);
        }
        // Pair the Cyrillic capitals with their small letters through their code points.
        auto lowerOf = [](char32_t cp) -> char32_t {
            if (cp >= 0x0410 && cp <= 0x042F) return cp + 0x20;
            if (cp >= 0x0400 && cp <= 0x040F) return cp + 0x50;
            if (cp == 0x0490) return 0x0491;
            return 0;
        };
        // Each capital fills both directions at once: byte 0xC0 is U+0410, its small letter U+0430
        // is byte 0xE0, so lower[0xC0] = 0xE0 and upper[0xE0] = 0xC0. Small letters, signs and the
        // unassigned byte get 0 from lowerOf and keep the identity set above.
        for (int i = 0; i < 128; ++i) {
            char32_t lo = lowerOf(detail::kCp1251High[i]);
            if (lo == 0) continue;
            int b = detail::CodePointToCp1251(lo);
            if (b < 0) continue;
            lower[0x80 + i] = static_cast<unsigned char>(b);
            upper[b] = static_cast<unsigned char>(0x80 + i);
        }
    }
};

const CaseTable& Table() {
    // Built on the first call, so case functions also work from the initializers of other static
    // objects.
    static const CaseTable table;
    return table;
}

// Writes at most three bytes, which covers code points up to U+FFFF; the table's 16-bit entries
// and U+FFFD stay within that. U+0410 becomes 0xD0 0x90.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 character at i; returns its length, or 0 when malformed.
std::size_t DecodeUtf8(std::string_view s, std::size_t i, char32_t& cp) {
    // The caller must pass i < s.size(). On a 0 return cp may hold a partial value, so the length
    // has to be tested first.
    unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t len;
    char32_t min;
    if (c < 0x80) { cp = c; return 1; }
    if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; len = 2; min = 0x80; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; len = 3; min = 0x800; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; len = 4; min = 0x10000; }
    else return 0;
    if (i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        unsigned char d = static_cast<unsigned char>(s[i + k]);
        if ((d & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (d & 0x3F);
    }
    // The minimum for each length refuses overlong forms: 0xC0 0x80 decodes to 0, below 0x80.
    // Surrogates and values past U+10FFFF are refused too.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

}  // namespace

namespace {

// The UTF-8 bytes of every cp1251 byte (an undefined one as U+FFFD).
struct Utf8Table {
    char bytes[256][3];
    unsigned char size[256];
    Utf8Table() {
        for (int c = 0; c < 256; ++c) {
            std::string u;
            if (c < 0x80) {
                u += static_cast<char>(c);
            } else {
                const char32_t cp = detail::kCp1251High[c - 0x80];
                AppendUtf8(u, cp == 0 ? 0xFFFD : cp);
            }
            size[c] = static_cast<unsigned char>(u.size());
            for (std::size_t i = 0; i < u.size(); ++i) bytes[c][i] = u[i];
        }
    }
};

// The kept name bytes that start at s[i] (pairs of 0x98 and a byte 0x80..0xFF), into raw;
// returns where they end.
std::size_t TakeRawNameBytes(std::string_view s, std::size_t i, std::string& raw) {
    raw.clear();
    // The bytes are consumed in pairs: 0x98 0xD0 0x98 0x90 gives raw 0xD0 0x90. A 0x98 at the end
    // or before an ASCII byte stops the run, and if no pair was taken the returned position equals
    // i.
    while (i + 1 < s.size() && s[i] == kRawNameByte && static_cast<unsigned char>(s[i + 1]) >= 0x80) {
        raw += s[i + 1];
        i += 2;
    }
    return i;
}

void AppendReplacingInvalid(std::string_view raw, std::string& out) {
    for (std::size_t i = 0; i < raw.size();) {
        char32_t cp;
        const std::size_t len = DecodeUtf8(raw, i, cp);
        if (len == 0) {
            // One U+FFFD per undecodable byte, resuming at the very next one: a cut-off 0xE7 0x9F
            // yields two.
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(raw.substr(i, len));
            i += len;
        }
    }
}

void AppendPlainCp1251AsUtf8(std::string_view s, std::string& out) {
    static const Utf8Table table;
    const std::size_t at = out.size();
    // Room for the worst case of three bytes per character. It also keeps the fixed three-byte
    // copy below in bounds, even when the character is shorter and p advances by less. The final
    // resize cuts the surplus. Since out may reallocate here, s must not view out's own text.
    out.resize(at + s.size() * 3);
    char* p = out.data() + at;
    for (const char ch : s) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            *p++ = ch;
        } else {
            std::memcpy(p, table.bytes[c], 3);
            p += table.size[c];
        }
    }
    out.resize(static_cast<std::size_t>(p - out.data()));
}

void AppendWithKeptNames(std::string_view s, std::string& out) {
    std::string raw;
    // from marks the start of plain text not yet written; i is where the search goes on.
    std::size_t from = 0, i = 0;
    while ((i = s.find(kRawNameByte, i)) != std::string_view::npos) {
        const std::size_t end = TakeRawNameBytes(s, i, raw);
        if (end == i) {
            // A lone 0x98 stays in the plain stretch, where the table turns it into U+FFFD.
            ++i;
            continue;
        }
        AppendPlainCp1251AsUtf8(s.substr(from, i - from), out);
        AppendReplacingInvalid(raw, out);
        from = i = end;
    }
    AppendPlainCp1251AsUtf8(s.substr(from), out);
}

}  // namespace

void AppendCp1251AsUtf8(std::string_view s, std::string& out) {
    // Text without the marker byte, the usual case, costs one search and then goes straight
    // through the table.
    if (s.find(kRawNameByte) == std::string_view::npos) AppendPlainCp1251AsUtf8(s, out);
    else AppendWithKeptNames(s, out);
}

std::string Cp1251ToUtf8(std::string_view s) {
    std::string out;
    AppendCp1251AsUtf8(s, out);
    return out;
}

bool Utf8ToCp1251(std::string_view s, std::string& out, std::size_t* badOffset) {
    // Cleared before s is read, so s must not view out. After a failure out holds the part
    // converted so far, and badOffset is written only then.
    out.clear();
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp;
        std::size_t len = DecodeUtf8(s, i, cp);
        // The unassigned byte 0x98 has no code point, so it is never produced here and converted
        // text cannot look like a kept name byte.
        int b = len ? detail::CodePointToCp1251(cp) : -1;
        if (b < 0) {
            if (badOffset) *badOffset = i;
            return false;
        }
        out += static_cast<char>(b);
        i += len;
    }
    return true;
}

std::string Utf8ToCp1251Lossy(std::string_view s, char replacement) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp;
        std::size_t len = DecodeUtf8(s, i, cp);
        int b = len ? detail::CodePointToCp1251(cp) : -1;
        out += b < 0 ? replacement : static_cast<char>(b);
        // A malformed byte advances by one, so the loop always ends; a well-formed character
        // outside cp1251 gives one replacement however many bytes it had.
        i += len ? len : 1;
    }
    return out;
}

bool IsValidUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp;
        std::size_t len = DecodeUtf8(s, i, cp);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

// The cast matters where char is signed: byte 0xC0 would otherwise be a negative index.
char AnsiLower(char c) { return static_cast<char>(Table().lower[static_cast<unsigned char>(c)]); }

// The table has static storage, so the pointer stays valid; index it with an unsigned char.
const unsigned char* AnsiLowerTable() { return Table().lower; }

void AnsiLowerCaseInto(std::string_view s, std::string& out) {
    const auto& t = Table();
    out.assign(s);
    for (char& c : out) c = static_cast<char>(t.lower[static_cast<unsigned char>(c)]);
}
char AnsiUpper(char c) { return static_cast<char>(Table().upper[static_cast<unsigned char>(c)]); }

std::string AnsiLowerCase(std::string_view s) {
    const auto& t = Table();
    std::string out(s);
    for (char& c : out) c = static_cast<char>(t.lower[static_cast<unsigned char>(c)]);
    return out;
}

std::string AnsiUpperCase(std::string_view s) {
    const auto& t = Table();
    std::string out(s);
    for (char& c : out) c = static_cast<char>(t.upper[static_cast<unsigned char>(c)]);
    return out;
}

std::string AsciiUpperCase(std::string_view s) {
    std::string out(s);
    // Bytes from 0x80 up are left alone, so Cyrillic letters keep their case.
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

// The order is that of the lower-cased byte values, not of the alphabet: ё (0xB8) sorts before а
// (0xE0). When one text begins the other, the shorter comes first.
int AnsiCompareText(std::string_view a, std::string_view b) {
    const auto& t = Table();
    std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char x = t.lower[static_cast<unsigned char>(a[i])];
        unsigned char y = t.lower[static_cast<unsigned char>(b[i])];
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool AnsiSameText(std::string_view a, std::string_view b) {
    // Texts of different length cannot match, since case mapping is byte for byte, so they are
    // settled without a scan.
    return a.size() == b.size() && AnsiCompareText(a, b) == 0;
}

std::size_t AnsiPosText(std::string_view sub, std::string_view s) {
    if (sub.empty() || sub.size() > s.size()) return 0;
    const auto& t = Table();
    // A single character without a case partner (punctuation, digits) is only itself.
    const unsigned char c = static_cast<unsigned char>(sub[0]);
    // Both tables must be asked: 'a' is its own lower case and 'A' its own upper case, yet each
    // has a partner the plain search would miss.
    if (sub.size() == 1 && t.lower[c] == c && t.upper[c] == c) {
        const std::size_t p = s.find(sub[0]);
        return p == std::string_view::npos ? 0 : p + 1;
    }
    // The bound is written as a sum, which avoids an unsigned subtraction. The first match wins:
    // "ВА" in "Иван" matches at i = 1 and returns 2.
    for (std::size_t i = 0; i + sub.size() <= s.size(); ++i) {
        std::size_t k = 0;
        while (k < sub.size() && t.lower[static_cast<unsigned char>(s[i + k])] ==
                                     t.lower[static_cast<unsigned char>(sub[k])])
            ++k;
        if (k == sub.size()) return i + 1;
    }
    return 0;
}

}  // namespace common
