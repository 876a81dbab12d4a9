/*
 * Pins down the shared text, number, date, file and line-list helpers, largely by running tables
 * of inputs against expected results. Strings marked _cp are cp1251 bytes while plain literals are
 * UTF-8, so Cyrillic text differs between the two. The file tests work in a folder that their
 * fixture makes and removes. Several of them check the folder's contents as well as the bytes
 * written, so a temporary file left behind fails the test.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <fstream>

#include "common/LineList.h"
#include "common/cp1251.h"
#include "common/error.h"
#include "common/files.h"
#include "common/locale.h"
#include "common/numbers.h"
#include "common/text.h"

using namespace common;
using namespace common::literals;

TEST(Cp1251, RoundTripsEveryAssignedByte) {
    for (int b = 1; b < 256; ++b) {
        // The one byte to which cp1251 assigns no character.
        if (b == 0x98) continue;
        std::string one(1, static_cast<char>(b));
        std::string back;
        ASSERT_TRUE(Utf8ToCp1251(Cp1251ToUtf8(one), back)) << b;
        EXPECT_EQ(back, one) << b;
    }
}

TEST(Cp1251, CompileTimeLiteralMatchesRuntimeConversion) {
    std::string runtime;
    ASSERT_TRUE(Utf8ToCp1251("Не там: Ёж ё №", runtime));
    EXPECT_EQ("Не там: Ёж ё №"_cp, runtime);
    // Ё lies outside the unbroken run of А to я in the code page, so a conversion by a fixed
    // offset would miss it.
    EXPECT_EQ(static_cast<unsigned char>("Ё"_cp[0]), 0xA8);
    // Four letters give four bytes; in UTF-8 they would take eight.
    EXPECT_EQ("цель"_cpv.size(), 4u);
}

TEST(Cp1251, RejectsWhatTheCodePageCannotHold) {
    std::string out;
    // Starts at a value that no case yields, so the check shows that it was really set.
    std::size_t bad = 99;
    EXPECT_FALSE(Utf8ToCp1251("ab\xe4\xb8\xad", out, &bad));  // a CJK character
    // The offset of the first byte that cannot be converted: "a" and "b" take 0 and 1.
    EXPECT_EQ(bad, 2u);
    EXPECT_FALSE(Utf8ToCp1251("\xc3", out, &bad));  // truncated sequence
    // The three bytes of the character become one question mark. The literal is split because a
    // "b" right after \xad would be read as another hex digit.
    EXPECT_EQ(Utf8ToCp1251Lossy("a\xe4\xb8\xad" "b"), "a?b");
}

TEST(Cp1251, CaseMapping) {
    struct Case { const char* lower; const char* upper; };
    // Besides the Russian alphabet, the rows cover Ukrainian, Serbian and Macedonian letters,
    // whose two cases do not lie a constant distance apart; the last row shows that digits and
    // signs stay as they are.
    const Case cases[] = {{"abcxyz", "ABCXYZ"}, {"абвгдеёжзийклмнопрстуфхцчшщъыьэюя", "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"},
                          {"ґєії", "ҐЄІЇ"}, {"ђѓљњќћџўјѕ", "ЂЃЉЊЌЋЏЎЈЅ"}, {"1;(x)", "1;(X)"}};
    for (const auto& c : cases) {
        std::string lo, up;
        ASSERT_TRUE(Utf8ToCp1251(c.lower, lo));
        ASSERT_TRUE(Utf8ToCp1251(c.upper, up));
        EXPECT_EQ(AnsiLowerCase(up), lo) << c.upper;
        EXPECT_EQ(AnsiUpperCase(lo), up) << c.lower;
    }
    // Only Latin letters change here; the Cyrillic one keeps its case.
    EXPECT_EQ(AsciiUpperCase("eq"_cp + "ф"_cp), "EQ"_cp + "ф"_cp);
    EXPECT_TRUE(AnsiSameText("Цель"_cp, "ЦЕЛЬ"_cp));
    // By byte value "B" (66) comes before "a" (97), so -1 shows that case is ignored.
    EXPECT_EQ(AnsiCompareText("a", "B"), -1);
    // Positions count from 1, so two blanks put the match at 3; 0 means no match, which is also
    // the answer for an empty pattern.
    EXPECT_EQ(AnsiPosText("FRAME", "  frame=x"), 3u);
    EXPECT_EQ(AnsiPosText("", "x"), 0u);
}

TEST(Text, TrimRemovesBlanksAndControlCharacters) {
    EXPECT_EQ(Trim(" \t\x01x y\r\n "), "x y");
    EXPECT_EQ(Trim(""), "");
    EXPECT_EQ(TrimLeft("  a "), "a ");
    EXPECT_EQ(TrimRight("  a \x7f"), "  a \x7f");  // DEL is not a control character here
    EXPECT_EQ(Trim("\xa0x"), "\xa0x");            // nor the no-break space of cp1251
    // Copy counts from 1 and cuts the length to what is there: from 3, ten characters of "abc" are
    // just "c". A start past the end gives an empty string, and a start of 0 works like 1.
    EXPECT_EQ(Copy("abcdef", 2, 3), "bcd");
    EXPECT_EQ(Copy("abc", 3, 10), "c");
    EXPECT_EQ(Copy("abc", 4, 1), "");
    EXPECT_EQ(Copy("abc", 0, 2), "ab");
}

TEST(Numbers, FloatParsing) {
    Locale comma;  // ','
    Locale dot;
    dot.DecimalSeparator = '.';
    struct Case { const char* text; const Locale* loc; bool ok; double value; };
    // The separator must be the locale's own, so "36.6" fails with a comma locale. Blanks around
    // the number are allowed, blanks inside are not, and digits may be absent on one side of the
    // separator. 1e999 is too large for a double and fails instead of giving infinity.
    const Case cases[] = {
        {"38", &comma, true, 38},      {" 36,6 ", &comma, true, 36.6}, {"36.6", &comma, false, 0},
        {"36.6", &dot, true, 36.6},    {"-1,5e3", &comma, true, -1500}, {"+2", &comma, true, 2},
        {",5", &comma, true, 0.5},     {"5,", &comma, true, 5},         {"", &comma, false, 0},
        {"  ", &comma, false, 0},      {"1e", &comma, false, 0},        {"1e999", &comma, false, 0},
        {"abc", &comma, false, 0},     {"1 2", &comma, false, 0},       {"-", &comma, false, 0},
    };
    for (const auto& c : cases) {
        double v = -7;
        EXPECT_EQ(TryStrToFloat(c.text, *c.loc, v), c.ok) << c.text;
        // The value is checked only after success; nothing is promised here about v after a
        // failure.
        if (c.ok) { EXPECT_DOUBLE_EQ(v, c.value) << c.text; }
    }
    EXPECT_THROW(StrToFloat("x", comma), RunTimeError);
}

TEST(Numbers, IntegerParsingWithRange) {
    struct Case { const char* text; bool ok; long long value; };
    // 9223372036854775807 is the largest long long; one more must fail and not wrap round to a
    // negative number.
    const Case cases[] = {{"70", true, 70},   {" 70 ", true, 70}, {"-5", true, -5},
                          {"7a", false, 0},   {"", false, 0},     {"0,5", false, 0},
                          {"9223372036854775807", true, 9223372036854775807LL},
                          {"9223372036854775808", false, 0},     {"+", false, 0}};
    for (const auto& c : cases) {
        long long v = -7;
        EXPECT_EQ(TryStrToInt(c.text, v), c.ok) << c.text;
        if (c.ok) { EXPECT_EQ(v, c.value) << c.text; }
    }
    // Both ends belong to the range; a value outside it and a text that is no number throw the
    // same error type.
    EXPECT_EQ(StrToIntRange("255", 0, 255), 255);
    EXPECT_THROW(StrToIntRange("256", 0, 255), RunTimeError);
    EXPECT_THROW(StrToIntRange("-1", 0, 255), RunTimeError);
    EXPECT_THROW(StrToIntRange("x", 0, 255), RunTimeError);
}

TEST(Numbers, Formatting) {
    Locale comma;
    // Width 10 with 4 decimals: "3,1416" has 6 characters and gets 4 blanks in front, "-0,5000"
    // has 7 and gets 3.
    EXPECT_EQ(FormatFixed(3.14159, 10, 4, comma), "    3,1416");
    EXPECT_EQ(FormatFixed(-0.5, 10, 4, comma), "   -0,5000");
    struct Case { double v; const char* text; };
    // At most 15 significant digits are written, so 36.6, which has no exact binary form, still
    // prints as 36,6. The exponent has neither a plus sign nor leading zeros.
    const Case cases[] = {{38, "38"}, {36.6, "36,6"}, {0.1, "0,1"}, {1e20, "1E20"}, {1.5e-7, "1,5E-7"},
                          {-2.25, "-2,25"}, {1.0 / 3, "0,333333333333333"}, {0, "0"}, {100, "100"}};
    for (const auto& c : cases) EXPECT_EQ(FloatToStr(c.v, comma), c.text) << c.v;
}

TEST(Numbers, RoundHalfEven) {
    // Exact halves go to the even neighbour, so 1.5 and 2.5 both give 2; anything off the half
    // goes to the nearest whole number, as 2.5001 to 3.
    const std::pair<double, long long> cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-2.5, -2},
                                                  {2.4999, 2}, {2.5001, 3}, {79.5, 80}, {-0.6, -1}};
    for (auto [v, r] : cases) EXPECT_EQ(RoundHalfEven(v), r) << v;
}

TEST(Locale, DateAndTimePatterns) {
    DateTime t{2001, 3, 12, 9, 5, 2};
    Locale l;
    EXPECT_EQ(FormatDate(t, l), "12.03.2001");
    EXPECT_EQ(FormatTime(t, l), "09:05:02");
    // Minutes are nn here, since m is the month; a single letter writes no leading zero, so March
    // is 3 and nine o'clock is 9.
    EXPECT_EQ(FormatDateTime("d/m/yy h:nn", t), "12/3/01 9:05");
    FixedClock clock(t);
    EXPECT_EQ(clock.Now().Year, 2001);
}

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("vornik_common_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        // A test that ends early may leave the folder read-only, and its files could then not be
        // removed.
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
        std::filesystem::remove_all(dir);
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        auto p = dir / name;
        // Binary mode keeps the line ends as given, and the temporary stream is closed at the end
        // of the statement, so the file is complete when its path is returned.
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    std::filesystem::path dir;
};

TEST_F(FilesTest, ReadsEveryLineEndAndEncoding) {
    std::string cp = "Цель"_cp;
    struct Case { std::string bytes; std::vector<std::string> lines; };
    // CR LF, LF and a lone CR each end a line, even mixed in one file. A line end at the very end
    // adds no empty line, but a blank line in between is kept. The same word must come out as the
    // same cp1251 bytes from all three encodings. The last case needs an explicit length because
    // the text contains a zero byte.
    const Case cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\rb\r\n\r\nc", {"a", "b", "", "c"}},
        {cp + "\r\n", {cp}},                                    // cp1251 as it is
        {"\xEF\xBB\xBF" "Цель\n", {cp}},                        // UTF-8 with a byte-order mark
        {"Цель\r\n", {cp}},                                     // UTF-8 without one
        {"", {}},
        {std::string("a\0b", 3), {std::string("a\0b", 3)}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> lines;
        ASSERT_TRUE(ReadTextLines(Write("f.klb", c.bytes), lines));
        EXPECT_EQ(lines, c.lines);
    }
}

TEST_F(FilesTest, CharacterOutsideCodePageIsReportedWithItsLine) {
    std::vector<std::string> lines;
    try {
        // The character outside the code page is on the third line, and the message must count
        // lines from 1.
        ReadTextLines(Write("u.klb", "ok\nЦель\nx\xe4\xb8\xad\n"), lines);
        FAIL() << "no error";
    } catch (const RunTimeError& e) {
        EXPECT_NE(e.Message().find("В строке 3 файла"_cp), std::string::npos) << e.what();
    }
}

// A folder and a device are refused by their type. For /dev/zero that must happen before reading,
// since it has no end. Missing() is true only for the file that does not exist, which lets a
// caller tell an absent file from an unreadable one.
TEST_F(FilesTest, OnlyRegularFilesAreRead) {
    struct Case { const char* name; std::string path; int number; std::string reason; };
    const Case cases[] = {
        {"missing", (dir / "none.klb").string(), ENOENT, "Нет такого файла или каталога"_cp},
        {"folder", dir.string(), EISDIR, "Это каталог"_cp},
        {"device that never ends", "/dev/zero", ENODEV, "Это не обычный файл"_cp},
    };
    for (const auto& c : cases) {
        std::vector<std::string> lines;
        FileError error;
        EXPECT_FALSE(ReadTextLines(c.path, lines, &error)) << c.name;
        EXPECT_EQ(error.Number, c.number) << c.name;
        EXPECT_EQ(error.Reason, c.reason) << c.name;
        EXPECT_EQ(error.Missing(), c.number == ENOENT) << c.name;
        EXPECT_FALSE(CanReadFile(c.path)) << c.name;
    }
    EXPECT_EQ(ReadFailureMessage("a.lvd", {EISDIR, "Это каталог"_cp}), "Не удалось прочитать файл a.lvd: Это каталог"_cp);
}

// The files of the folder, sorted.
std::vector<std::string> Entries(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Turns the outcome into a string, so a call that unexpectedly succeeds shows up as "<no error>"
// in the comparison. Exceptions of other types pass through and fail the test.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const RunTimeError& e) {
        return e.Message();
    }
    return "<no error>";
}

TEST_F(FilesTest, SafeWriteReplacesOrKeepsTheOldFile) {
    std::string path = Write("f.dtb", "old");
    ::chmod(path.c_str(), 0640);
    WriteFileSafely(path, "new\r\n");
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(path, bytes));
    EXPECT_EQ(bytes, "new\r\n");
    // Read and write for the owner and read for the group is the 0640 set above: the new contents
    // must not bring a new mode.
    EXPECT_EQ(std::filesystem::status(path).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write | std::filesystem::perms::group_read);
    if (::geteuid() != 0) {  // root writes into read-only folders anyway
        // The file itself can still be written, but no new name can be made in its folder. The
        // save must then fail and leave the old bytes, not overwrite the file in place.
        std::filesystem::permissions(dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        EXPECT_EQ(ErrorOf([&] { WriteFileSafely(path, "lost"); }), "Не удалось записать файл "_cp + path + ": Отказано в доступе"_cp);
        ASSERT_TRUE(ReadFileBytes(path, bytes));
        EXPECT_EQ(bytes, "new\r\n");
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
    }
}

TEST_F(FilesTest, SafeWriteRefusesWhatIsNoWritableRegularFile) {
    // The entry inside makes the folder non-empty, so it cannot simply be removed or replaced.
    std::filesystem::create_directories(dir / "sub.dtb" / "x");
    const std::string readOnly = Write("ro.klb", "old");
    ::chmod(readOnly.c_str(), 0444);
    // The link leads to a device, so the check has to look at the target and not at the link.
    std::filesystem::create_symlink("/dev/null", dir / "dev.dtb");
    struct Case { std::string path; std::string error; };
    const Case cases[] = {
        {(dir / "sub.dtb").string(), "Не удалось записать файл "_cp + (dir / "sub.dtb").string() + ": Это каталог"_cp},
        {(dir / "dev.dtb").string(), "Не удалось записать файл "_cp + (dir / "dev.dtb").string() + ": Это не обычный файл"_cp},
        {readOnly, "Файл доступен только для чтения: "_cp + readOnly},
        {(dir / "no" / "f.dtb").string(),
         "Не удалось записать файл "_cp + (dir / "no" / "f.dtb").string() + ": Нет такого файла или каталога"_cp},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorOf([&] { WriteFileSafely(c.path, "new"); }), c.error);
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(readOnly, bytes));
    EXPECT_EQ(bytes, "old");
    // No temporary file may remain after any of the refusals.
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"dev.dtb", "ro.klb", "sub.dtb"}));
}

TEST_F(FilesTest, SafeWriteGoesThroughASymbolicLinkAndKeepsTheTargetsMode) {
    const std::string target = Write("real.dtb", "old");
    ::chmod(target.c_str(), 0600);
    // The target is relative and is resolved from the link's own folder, not from the working
    // directory.
    std::filesystem::create_symlink("real.dtb", dir / "kb.dtb");
    WriteFileSafely((dir / "kb.dtb").string(), "new");
    // Replacing the name kb.dtb itself would put a regular file where the link was and leave
    // real.dtb with the old bytes.
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "kb.dtb"));
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(target, bytes));
    EXPECT_EQ(bytes, "new");
    EXPECT_EQ(std::filesystem::status(target).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"kb.dtb", "real.dtb"}));
}

TEST_F(FilesTest, SaveOrLoadRemovesWhatAnInterruptedSaveLeft) {
    const std::string dtb = Write("f.dtb", "old");
    // Saving f.dtb must remove f.dtb.tmp123 only: tmp9 is locked below, tmpx does not end in a
    // number, and g.dtb.tmp1 belongs to another file. h.klb.tmp77 goes when h.klb is read.
    for (const char* left : {"f.dtb.tmp123", "f.dtb.tmp9", "f.dtb.tmpx", "g.dtb.tmp1", "h.klb", "h.klb.tmp77"}) Write(left, "x");
    // A save in progress elsewhere holds the lock of its temporary file.
    int busy = ::open((dir / "f.dtb.tmp9").c_str(), O_RDONLY);
    // flock belongs to the open file, not to the process, so this lock holds against the save made
    // from the same process.
    ASSERT_EQ(::flock(busy, LOCK_EX), 0);
    WriteFileSafely(dtb, "new");
    std::string bytes;
    // This read is also the step that clears h.klb.tmp77.
    ASSERT_TRUE(ReadFileBytes((dir / "h.klb").string(), bytes));
    ::close(busy);
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"f.dtb", "f.dtb.tmp9", "f.dtb.tmpx", "g.dtb.tmp1", "h.klb"}));
}

TEST_F(FilesTest, PairIsWrittenWholeOrNotAtAll) {
    const std::string klb = Write("kb.klb", "old klb"), lvd = Write("kb.lvd", "old lvd");
    WriteFilePairSafely(klb, "new klb", lvd, "new lvd");
    std::string a, b;
    ASSERT_TRUE(ReadFileBytes(klb, a) && ReadFileBytes(lvd, b));
    EXPECT_EQ(a + "|" + b, "new klb|new lvd");
    // The companion cannot be replaced: neither is.
    std::filesystem::remove(lvd);
    // A non-empty folder in the companion's place cannot be replaced by a file, so the pair fails
    // on its second half, and the first must still hold "new klb".
    std::filesystem::create_directories(dir / "kb.lvd" / "x");
    EXPECT_EQ(ErrorOf([&] { WriteFilePairSafely(klb, "lost", lvd, "lost"); }),
              "Не удалось записать файл "_cp + lvd + ": Это каталог"_cp);
    ASSERT_TRUE(ReadFileBytes(klb, a));
    EXPECT_EQ(a, "new klb");
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"kb.klb", "kb.lvd"}));
}

TEST(Files, CompanionNames) {
    // Only the last extension of the file name itself is exchanged: the dot in the folder a.d does
    // not count, and b.x.klb keeps its .x. JoinCrLf ends each line, an empty one too, so two lines
    // give two line ends.
    EXPECT_EQ(ChangeFileExt("/a/b.klb", ".dtb"), "/a/b.dtb");
    EXPECT_EQ(ChangeFileExt("/a.d/b", ".lvd"), "/a.d/b.lvd");
    EXPECT_EQ(ChangeFileExt("b.KLB", ".dtb"), "b.dtb");
    EXPECT_EQ(ChangeFileExt("b.x.klb", ".lvd"), "b.x.lvd");
    EXPECT_EQ(JoinCrLf({"a", ""}), "a\r\n\r\n");
}

// Lines of every size come back as they went in, across the ends of the chunks they are kept
// in, and joined with CR LF as the trace file is written.
TEST(LineList, KeepsEveryLineAcrossChunkEnds) {
    const std::size_t chunk = std::size_t{1} << 20;
    std::vector<std::string> lines;
    // Counting characters alone, the lines of 0, 1 and chunk - 3 leave 2 free in the first chunk,
    // so the line of 5 does not fit there. Later ones fill a chunk exactly or are longer than one.
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, chunk - 3, std::size_t{5}, chunk, std::size_t{0}, chunk + 7,
                             std::size_t{2}})
        lines.push_back(std::string(size, static_cast<char>('a' + lines.size())));
    // Together these short lines take more than 6 MiB, so many of them lie near the end of a
    // chunk.
    for (int i = 0; i < 100000; ++i) lines.push_back("     доказывается заключение П.С" + std::to_string(i) + " = да");
    common::LineList list;
    for (const auto& l : lines) list.push_back(l);
    ASSERT_EQ(list.size(), lines.size());
    // ASSERT stops at the first wrong line instead of reporting up to 100000 of them.
    for (std::size_t i = 0; i < lines.size(); ++i) ASSERT_EQ(list[i], lines[i]) << "line " << i;
    EXPECT_EQ(common::JoinCrLf(list), common::JoinCrLf(lines));
    list.clear();
    EXPECT_TRUE(list.empty());
    // After clear the list must be usable again and count from 0.
    list.push_back("x");
    EXPECT_EQ(list[0], "x");
}
