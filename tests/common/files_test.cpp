// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>

#include "common/cp1251.h"
#include "common/error.h"
#include "common/files.h"
#include "tests/support/TempFolder.h"

using namespace common;
using namespace common::literals;

// A file name goes from the file system into the programs' text and back unchanged, whatever
// its bytes; shown, it is the UTF-8 it was, with U+FFFD for each byte that is no UTF-8.
TEST(FileNames, KeptAsTheFileSystemsBytesAndShownReadably) {
    // In text, a byte that cannot become a cp1251 character is kept as a pair, 0x98 and then the
    // byte itself: the three bytes e7 9f a5 of 知 become six. A valid cp1251 letter beside such
    // bytes, like я, is still converted to its single byte.
    struct Case { std::string native, text, shown; };
    const Case cases[] = {
        {"база.klb", "база.klb"_cp, "база.klb"},
        {"知识.klb", "\x98\xe7\x98\x9f\x98\xa5\x98\xe8\x98\xaf\x98\x86.klb", "知识.klb"},
        {"ü é.klb", "\x98\xc3\x98\xbc \x98\xc3\x98\xa9.klb", "ü é.klb"},
        {"я\xff\xe4\xb8x.klb", "я"_cp + "\x98\xff\x98\xe4\x98\xb8x.klb", "я\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbdx.klb"},
        {"a\xc0\xaf" "b", "a\x98\xc0\x98\xaf" "b", "a\xef\xbf\xbd\xef\xbf\xbd" "b"},  // an overlong '/' is no UTF-8
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PathFromNative(c.native), c.text) << c.shown;
        EXPECT_EQ(NativePath(c.text), c.native) << c.shown;
        // The name is shown inside a longer text, so the kept pairs must not disturb the ordinary
        // cp1251 before them or the "!" after them.
        EXPECT_EQ(Cp1251ToUtf8("Файл "_cp + c.text + "!"), "Файл " + c.shown + "!");
        // Changing the extension must give the same name whether it is done on the text or on the
        // file system's bytes.
        EXPECT_EQ(NativePath(ChangeFileExt(c.text, ".dtb")), ChangeFileExt(c.native, ".dtb"));
    }
    // The unassigned byte itself, not followed by a kept byte, is still shown as before.
    EXPECT_EQ(Cp1251ToUtf8("a\x98z"), "a\xef\xbf\xbdz");
    // With no byte kept behind it, 0x98 goes into the native name as the three UTF-8 bytes of
    // U+FFFD.
    EXPECT_EQ(NativePath("a\x98z"), "a\xef\xbf\xbdz");
}

// Gives each test a folder of its own, so tests may compare the folder's whole contents with an
// exact list.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::make_unique<testsupport::TempFolder>("vornik_common");
        dir = folder->Dir();
    }
    void TearDown() override { folder.reset(); }
    // The stream is a temporary and closes at the end of its statement, so the bytes are in the
    // file before the path is returned. Binary mode keeps the line ends as given. A folder named
    // in the name must already exist.
    std::string Write(const std::string& name, const std::string& bytes) {
        auto p = dir / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    std::unique_ptr<testsupport::TempFolder> folder;
    std::filesystem::path dir;
};

TEST_F(FilesTest, ReadsEveryLineEndAndEncoding) {
    std::string cp = "Цель"_cp;
    // CR LF counts as one line end and a lone CR or LF as one too, so "a\rb\r\n\r\nc" has four
    // lines, the third empty. A line end at the very end adds no empty line, and an empty file has
    // no lines at all. The case with a zero byte gives its length, since the literal would
    // otherwise end at "a".
    struct Case { std::string bytes; std::vector<std::string> lines; };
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
        // The character 中 is in the third line; the two good lines before it show that lines are
        // counted from 1.
        ReadTextLines(Write("u.klb", "ok\nЦель\nx\xe4\xb8\xad\n"), lines);
        FAIL() << "no error";
    } catch (const RunTimeError& e) {
        EXPECT_NE(e.Message().find("В строке 3 файла"_cp), std::string::npos) << e.what();
    }
}

TEST_F(FilesTest, OnlyRegularFilesAreRead) {
    struct Case { const char* name; std::string path; int number; std::string reason; };
    // The device has to be refused by its kind before any reading, since reading it to the end
    // would never finish.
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
        // Only ENOENT counts as missing; a folder or device under that name is there but
        // unreadable, and callers can tell the two apart.
        EXPECT_EQ(error.Missing(), c.number == ENOENT) << c.name;
        EXPECT_FALSE(CanReadFile(c.path)) << c.name;
    }
    EXPECT_EQ(ReadFailureMessage("a.lvd", {EISDIR, "Это каталог"_cp}), "Не удалось прочитать файл a.lvd: Это каталог"_cp);
}

// The files of the folder, sorted.
std::vector<std::string> Entries(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted to compare with a
    // literal list.
    std::sort(names.begin(), names.end());
    return names;
}

// Turns the outcome into a string that can be compared in one line. The text for no error equals
// no expected message, so a call that wrongly succeeds fails the comparison. Other exception types
// pass through and fail the test.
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
    // The mode set above, 0640, must be carried over to the new contents.
    EXPECT_EQ(std::filesystem::status(path).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write | std::filesystem::perms::group_read);
    if (::geteuid() != 0) {  // root writes into read-only folders anyway
        // Without write permission on the folder no file can be created in it or renamed, so the
        // save fails although the old file itself is writable.
        std::filesystem::permissions(dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        EXPECT_EQ(ErrorOf([&] { WriteFileSafely(path, "lost"); }), "Не удалось записать файл "_cp + path + ": Отказано в доступе"_cp);
        ASSERT_TRUE(ReadFileBytes(path, bytes));
        EXPECT_EQ(bytes, "new\r\n");
        // Given back so that the folder can be emptied and removed after the test.
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
    }
}

TEST_F(FilesTest, SafeWriteRefusesWhatIsNoWritableRegularFile) {
    std::filesystem::create_directories(dir / "sub.dtb" / "x");
    // The folder would allow this file to be replaced by a rename, so its own read-only mode has
    // to be looked at separately for the save to be refused.
    const std::string readOnly = Write("ro.klb", "old");
    ::chmod(readOnly.c_str(), 0444);
    // The link has a harmless name, so the refusal must come from what it leads to.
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
    // Nothing beyond the three entries made above: a refused save leaves no temporary file.
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"dev.dtb", "ro.klb", "sub.dtb"}));
}

TEST_F(FilesTest, SafeWriteGoesThroughASymbolicLinkAndKeepsTheTargetsMode) {
    const std::string target = Write("real.dtb", "old");
    ::chmod(target.c_str(), 0600);
    // The link's target is relative and is resolved from the link's own folder, not from the
    // current one.
    std::filesystem::create_symlink("real.dtb", dir / "kb.dtb");
    WriteFileSafely((dir / "kb.dtb").string(), "new");
    // A rename over the link's own name would have turned it into a regular file and left real.dtb
    // old.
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
    // Each name tests one condition of the clean-up: f.dtb.tmp123 is stale and goes, tmp9 will be
    // locked, tmpx does not end in digits, g.dtb.tmp1 belongs to another file, and h.klb.tmp77
    // goes when h.klb is read.
    for (const char* left : {"f.dtb.tmp123", "f.dtb.tmp9", "f.dtb.tmpx", "g.dtb.tmp1", "h.klb", "h.klb.tmp77"}) Write(left, "x");
    // A save in progress elsewhere holds the lock of its temporary file.
    int busy = ::open((dir / "f.dtb.tmp9").c_str(), O_RDONLY);
    // A flock lock belongs to the open file and not to the process, so one taken here blocks a
    // second open of the same file even within this test.
    ASSERT_EQ(::flock(busy, LOCK_EX), 0);
    WriteFileSafely(dtb, "new");
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes((dir / "h.klb").string(), bytes));
    ::close(busy);
    // Saving f.dtb removed only its own unlocked leftover, and reading h.klb did the same for that
    // file.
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
    // A folder with something in it cannot be replaced by a file, which makes the second half of
    // the pair fail.
    std::filesystem::create_directories(dir / "kb.lvd" / "x");
    EXPECT_EQ(ErrorOf([&] { WriteFilePairSafely(klb, "lost", lvd, "lost"); }),
              "Не удалось записать файл "_cp + lvd + ": Это каталог"_cp);
    // The first file must still have the contents of the earlier good save, although its own
    // replacement would have been possible.
    ASSERT_TRUE(ReadFileBytes(klb, a));
    EXPECT_EQ(a, "new klb");
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"kb.klb", "kb.lvd"}));
}

// A UTF-8 file with a few bad bytes is named with the first one's line and byte, and read as
// cp1251 as before; cp1251 text and clean UTF-8 give no message.
TEST(Files, AlmostUtf8IsNamedWithItsFirstBadByte) {
    const std::string clean = "Frame=Цель\r\n  Ответ: ()\r\n";
    const std::string damaged = clean + "Rule \xC4\xF0\x80\r\nТолько UTF-8 дальше\r\n";
    struct Case { const char* name; std::string bytes; std::string message; };
    const Case cases[] = {
        {"clean UTF-8", clean, ""},
        {"cp1251", common::Utf8ToCp1251Lossy(clean + "Правило без UTF-8\r\n"), ""},
        {"plain ASCII", "Frame=x\r\n", ""},
        {"damaged UTF-8", damaged,
         "Файл kb.klb похож на UTF-8, но в строке 3 (байт 6) неправильная последовательность байтов UTF-8; файл читается в кодировке Windows-1251"_cp},
        {"LF and a cut end", "а\nб\nв\nгде\n\xD0", "Файл kb.klb похож на UTF-8, но в строке 5 (байт 1)"_cp},
    };
    for (const Case& c : cases) {
        // Filled beforehand so that the call is seen to clear it when there is nothing to report.
        std::string warning = "old";
        const std::vector<std::string> lines = DecodeTextLines(c.bytes, "kb.klb", &warning);
        // Only the beginning is compared, since one case gives just the start of its message. An
        // empty start matches any text, so the next check is needed for the cases without a
        // warning.
        EXPECT_EQ(warning.substr(0, c.message.size()), c.message) << c.name;
        EXPECT_EQ(warning.empty(), c.message.empty()) << c.name;
        // A survey fed in pieces must keep its place inside a character, a line and a byte count;
        // pieces of one byte cut each multi-byte character.
        Utf8Survey pieces;
        for (char b : c.bytes) pieces.Feed(std::string_view(&b, 1));
        EXPECT_EQ(pieces.Message("kb.klb"), warning) << c.name << ": the same, fed byte by byte";
    }
    std::string warning;
    const std::vector<std::string> lines = DecodeTextLines(damaged, "kb.klb", &warning);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2], "Rule \xC4\xF0\x80") << "read as cp1251, byte for byte";
}

// Answers may come from a pipe or a device: read up to the cap, so an endless one ends; a
// regular file is read whole, a folder still refused.
TEST_F(FilesTest, StreamsAreReadUpToTheCap) {
    const std::string fifo = (dir / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const pid_t writer = ::fork();
    // The child leaves through _exit, so it runs no destructors and cannot remove the folder the
    // parent is still using.
    if (writer == 0) {
        // Whether this writer comes before or after the reader opens, nothing may be lost and
        // the reader must wait for it rather than read the FIFO as empty.
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        // Success is handed to the parent as the exit status, because a failed check in the child
        // would not reach the test's results.
        const bool ok = fd >= 0 && ::write(fd, "2\n", 2) == 2;
        ::_exit(ok ? 0 : 1);
    }
    // The cap applies to streams only: four bytes of a regular file are read whole under a cap of
    // 1, while an endless device gives EFBIG once the cap is passed.
    struct Case { const char* name; std::string path; std::size_t cap; bool ok; int number; std::string bytes; };
    const Case cases[] = {
        {"FIFO with its writer", fifo, 100, true, 0, "2\n"},
        {"/dev/null", "/dev/null", 100, true, 0, ""},
        {"/dev/zero at the cap", "/dev/zero", 100000, false, EFBIG, ""},
        {"regular file beyond the cap", Write("a.txt", "1\n2\n"), 1, true, 0, "1\n2\n"},
        {"folder", dir.string(), 100, false, EISDIR, ""},
    };
    for (const Case& c : cases) {
        std::string bytes;
        FileError error;
        EXPECT_EQ(ReadStreamBytes(c.path, bytes, c.cap, &error), c.ok) << c.name;
        EXPECT_EQ(error.Number, c.number) << c.name;
        if (c.ok) {
            EXPECT_EQ(bytes, c.bytes) << c.name;
        }
    }
    int status = 0;
    ::waitpid(writer, &status, 0);
    // A status of 0 shows that the writer could open the FIFO and write both bytes.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A name of an open descriptor, or a device, is written directly and appended to; the file
// behind /proc/self/fd/N is never renamed over.
TEST_F(FilesTest, StreamTargetsAreWrittenDirectly) {
    const std::string out = Write("out.txt", "solution\n");
    // Opened for appending, so what is written through the descriptor's names must land after
    // "solution" and not over it.
    const int fd = ::open(out.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    struct stat before{};
    ::stat(out.c_str(), &before);
    const std::string byDescriptor = "/proc/self/fd/" + std::to_string(fd);
    std::filesystem::create_symlink(byDescriptor, dir / "link.txt");
    // However the name spells its way to the descriptor.
    const std::string names[] = {byDescriptor, (dir / "link.txt").string(), "/" + byDescriptor,
                                 "/." + byDescriptor, "/dev/.." + byDescriptor,
                                 "/dev/fd/" + std::to_string(fd), "/proc/thread-self/fd/" + std::to_string(fd)};
    std::string expected = "solution\n";
    for (const std::string& name : names) {
        // Each round writes the name it used, so a mismatch in the file shows which spelling went
        // wrong.
        WriteFileOrStream(name, name + "\r\n");
        expected += name + "\r\n";
    }
    ::close(fd);
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(out, bytes));
    EXPECT_EQ(bytes, expected);
    struct stat after{};
    ::stat(out.c_str(), &after);
    // A save by rename would give the path a new inode; the same one proves the open file itself
    // was written to.
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
    WriteFileOrStream("/dev/null", "gone");
    // A regular file is still replaced safely, and the safe write refuses a descriptor's name.
    WriteFileOrStream(out, "new");
    ASSERT_TRUE(ReadFileBytes(out, bytes));
    EXPECT_EQ(bytes, "new");
    EXPECT_EQ(ErrorOf([&] { WriteFileSafely("/dev/stdout", "x"); }), "Не удалось записать файл /dev/stdout: Это не обычный файл"_cp);
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"link.txt", "out.txt"}));
}

// A relative comment name: beside the knowledge base, else the current folder (marked "./").
TEST_F(FilesTest, CommentFilesBesideTheKnowledgeBaseFirst) {
    // The current folder belongs to the whole process, so it is remembered here and put back at
    // the end for the tests that follow.
    const std::filesystem::path cwd = std::filesystem::current_path();
    std::filesystem::create_directories(dir / "kb");
    std::filesystem::current_path(dir);
    Write("both.txt", "here");
    Write("kb/both.txt", "beside");
    Write("here.txt", "here");
    // A name found in neither place comes back unchanged, as does an absolute one. With no folder
    // given, the current one is the only place to look, so the result has no "./" and is not
    // flagged.
    struct Case { const char* name; const char* folder; std::string path; bool fromCurrent; };
    const Case cases[] = {
        {"both.txt", "kb", "kb/both.txt", false},
        {"here.txt", "kb", "./here.txt", true},
        {"none.txt", "kb", "none.txt", false},
        {"here.txt", "", "here.txt", false},
        {"/etc/hostname", "kb", "/etc/hostname", false},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected value, so the call has to set it in each case.
        bool fromCurrent = !c.fromCurrent;
        EXPECT_EQ(LocateBeside(c.name, c.folder, &fromCurrent), c.path) << c.name;
        EXPECT_EQ(fromCurrent, c.fromCurrent) << c.name;
    }
    std::filesystem::current_path(cwd);
}

// A save stopped between its two renames (the child process ends there) leaves a journal; the
// next load completes it: both files new, and a message says so.
TEST_F(FilesTest, PairSaveStoppedBetweenItsRenamesIsCompletedAtTheNextLoad) {
    const std::string klb = Write("kb.klb", "old klb"), lvd = Write("kb.lvd", "old lvd");
    const pid_t saver = ::fork();
    if (saver == 0) {
        // Set after the fork, so only the child's copy of the hook changes and the parent's later
        // saves run through.
        PairSaveStopHook = [] { ::_exit(0); };
        WriteFilePairSafely(klb, "new klb", lvd, "new lvd");
        ::_exit(1);
    }
    int status = 0;
    ::waitpid(saver, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save did not stop between its renames";
    std::string a, b;
    ASSERT_TRUE(ReadFileBytes(klb, a));
    // The .klb is renamed first, so at this point it is new while the .lvd is still old.
    EXPECT_EQ(a, "new klb");
    EXPECT_TRUE(std::filesystem::exists(dir / "kb.klb.journal"));
    // Reading the second file removes stale temporary files, but not the one the journal needs.
    ASSERT_TRUE(ReadFileBytes(lvd, b));
    EXPECT_EQ(b, "old lvd");
    // The message names both files, although only the path of the .klb is passed in.
    EXPECT_EQ(CompleteInterruptedSave(klb),
              "Сохранение файлов "_cp + klb + " и "_cp + lvd + " было прервано; оно завершено, оба файла новые"_cp);
    ASSERT_TRUE(ReadFileBytes(klb, a) && ReadFileBytes(lvd, b));
    EXPECT_EQ(a + "|" + b, "new klb|new lvd");
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"kb.klb", "kb.lvd"}));
    // Completing removes the journal, so a second call finds no work and gives an empty message.
    EXPECT_EQ(CompleteInterruptedSave(klb), "") << "nothing left to complete";
    // A save that ran to its end leaves no journal.
    WriteFilePairSafely(klb, "third klb", lvd, "third lvd");
    EXPECT_EQ(Entries(dir), (std::vector<std::string>{"kb.klb", "kb.lvd"}));
}

TEST(Files, CompanionNames) {
    EXPECT_EQ(ChangeFileExt("/a/b.klb", ".dtb"), "/a/b.dtb");
    // The dot in a folder's name is no extension, so the new one is added to "b".
    EXPECT_EQ(ChangeFileExt("/a.d/b", ".lvd"), "/a.d/b.lvd");
    EXPECT_EQ(ChangeFileExt("b.KLB", ".dtb"), "b.dtb");
    // Only the last extension is replaced.
    EXPECT_EQ(ChangeFileExt("b.x.klb", ".lvd"), "b.x.lvd");
    // Each line gets its line end, the last one too, so an empty last line still shows as a second
    // CR LF.
    EXPECT_EQ(JoinCrLf({"a", ""}), "a\r\n\r\n");
}
