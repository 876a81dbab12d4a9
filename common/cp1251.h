// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text inside both programs is cp1251 bytes; this unit converts at the borders (UTF-8 for the
// terminal, Qt and the file system) and holds the one case table of the code page.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace common {

namespace detail {
// Unicode code points of the bytes 0x80..0xFF; 0 marks the one unassigned byte (0x98).
inline constexpr std::array<char16_t, 128> kCp1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039,
    0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408,
    0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB,
    0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423,
    0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F};

// The cp1251 byte of a code point, or -1 when the code page cannot hold it.
constexpr int CodePointToCp1251(char32_t cp) {
    if (cp < 0x80) return static_cast<int>(cp);
    for (int i = 0; i < 128; ++i)
        if (kCp1251High[i] != 0 && kCp1251High[i] == cp) return 0x80 + i;
    return -1;
}

template <std::size_t N>
struct Cp1251Literal {
    char data[N]{};
    std::size_t size = 0;
    // Decodes a UTF-8 source literal at compile time; a character outside cp1251 does not compile.
    consteval Cp1251Literal(const char (&utf8)[N]) {
        std::size_t i = 0;
        while (i + 1 < N) {
            unsigned char c = static_cast<unsigned char>(utf8[i]);
            char32_t cp = 0;
            int extra = 0;
            if (c < 0x80) { cp = c; }
            else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
            else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
            else { cp = c & 0x07; extra = 3; }
            ++i;
            for (int k = 0; k < extra; ++k, ++i) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
            int b = CodePointToCp1251(cp);
            if (b < 0) throw "character outside cp1251";
            data[size++] = static_cast<char>(b);
        }
    }
};
}  // namespace detail

namespace literals {
// "Текст"_cp: a cp1251 string from a UTF-8 source literal, converted at compile time.
template <detail::Cp1251Literal L>
std::string operator""_cp() { return std::string(L.data, L.size); }
// The same as a view with static storage, for comparisons on hot paths.
template <detail::Cp1251Literal L>
constexpr std::string_view operator""_cpv() { return std::string_view(L.data, L.size); }
}  // namespace literals

// A file name is the file system's bytes, which cp1251 may not hold (知识.klb, a byte that is no
// UTF-8). In the programs' cp1251 strings such a byte b (0x80..0xFF) is kept as the unassigned
// byte 0x98 followed by b, so a name goes through every message and back to the file system as
// it was (PathFromNative, NativePath in common/files.h).
inline constexpr char kRawNameByte = '\x98';

// Shown text: cp1251 as UTF-8; the kept bytes of a name as the UTF-8 they form, each byte that
// forms none as U+FFFD; so the result is always well-formed UTF-8.
std::string Cp1251ToUtf8(std::string_view cp1251);
// Cp1251ToUtf8(cp1251) appended to out.
void AppendCp1251AsUtf8(std::string_view cp1251, std::string& out);
// Converts UTF-8 to cp1251. Returns false at the first character that is malformed or that
// cp1251 cannot hold; its byte offset goes to badOffset.
bool Utf8ToCp1251(std::string_view utf8, std::string& out, std::size_t* badOffset = nullptr);
// As above, but every character cp1251 cannot hold becomes the replacement.
std::string Utf8ToCp1251Lossy(std::string_view utf8, char replacement = '?');
// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view bytes);

// Case mapping of the code page: Latin, Cyrillic (Ё/ё included) and the other paired letters.
char AnsiLower(char c);
char AnsiUpper(char c);
std::string AnsiLowerCase(std::string_view s);
// s lower-cased as AnsiLowerCase does, into out.
void AnsiLowerCaseInto(std::string_view s, std::string& out);
// AnsiLower of every byte, for loops that lower a text byte by byte.
const unsigned char* AnsiLowerTable();
std::string AnsiUpperCase(std::string_view s);
// Upper case of the Latin letters only.
std::string AsciiUpperCase(std::string_view s);
// Case-insensitive equality and order (lower-cased bytes; -1, 0, 1).
bool AnsiSameText(std::string_view a, std::string_view b);
int AnsiCompareText(std::string_view a, std::string_view b);
// Position (1-based) of sub in s ignoring case; 0 when absent or sub is empty.
std::size_t AnsiPosText(std::string_view sub, std::string_view s);

}  // namespace common
