// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whole-file reading and safe writing. Paths are cp1251 text like every other string of the
// programs and are converted to the file system's bytes here; the bytes of a name that cp1251
// cannot hold are kept in it as they are (kRawNameByte in common/cp1251.h), so any name the
// file system allows can be opened, saved and shown. Only regular files are read or
// replaced: a folder, a device or a pipe is refused with its reason, so no read runs forever.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace common {

class LineList;

// The file system's bytes of a name: cp1251 as UTF-8, kept bytes as they are.
std::string NativePath(std::string_view cp1251Path);
// A name from the file system (the command line, a dialog) as the programs' text: what cp1251
// holds as cp1251, every other character and every byte that is no UTF-8 kept. NativePath of
// the result gives the name back.
std::string PathFromNative(std::string_view nativePath);

// The name with its extension replaced by ext (".dtb"), or ext appended when it has none.
std::string ChangeFileExt(std::string_view path, std::string_view ext);
bool FileExists(std::string_view path);

// Where a file that a knowledge base names (a comment, a document) is found: an absolute name
// as it is; a relative one beside the knowledge base (in folder) first, then in the current
// folder ("./" + name, so that what shows it can say so), then as given. fromCurrent (when
// given) tells that only the current folder had it.
std::string LocateBeside(std::string_view name, std::string_view folder, bool* fromCurrent = nullptr);

// The system's reason for an error number, in Russian ("Отказано в доступе", "Нет места на
// устройстве", "Это каталог", ...); cp1251.
std::string SystemReason(int errorNumber);

// Why a file could not be read: the error number (ENOENT when it is not there, EISDIR for a
// folder, ENODEV for anything else that is no regular file) and the reason in Russian.
struct FileError {
    int Number = 0;
    std::string Reason;
    bool Missing() const;
};

// "Не удалось прочитать файл " + path + ": " + the reason.
std::string ReadFailureMessage(std::string_view path, const FileError& error);

// Looks at a file's bytes, given in pieces, for UTF-8: counts the well-formed sequences of two
// to four bytes and the ill-formed ones, and keeps where the first ill-formed one starts.
// Russian cp1251 text has practically no well-formed sequences; a UTF-8 file damaged in a few
// places has many, and a few ill-formed ones.
class Utf8Survey {
public:
    void Feed(std::string_view bytes);
    // Valid UTF-8 except a few sequences (at most one in four of all).
    bool AlmostUtf8() const;
    // "Файл NAME похож на UTF-8, но в строке L (байт B) неправильная последовательность ...":
    // the first ill-formed sequence, its line and byte counted from 1.
    std::string Message(std::string_view fileName) const;

private:
    void Bad();
    long long valid_ = 0, invalid_ = 0;
    long long line_ = 1, column_ = 0;  // of the byte last fed
    long long badLine_ = 0, badColumn_ = 0;
    long long seqLine_ = 0, seqColumn_ = 0;  // where the open sequence started
    int need_ = 0;                           // continuation bytes the open sequence still needs
    unsigned char lo_ = 0x80, hi_ = 0xBF;    // range of the next continuation byte
    bool afterCr_ = false;
};

// Decodes a file's bytes into cp1251 lines. CR LF, LF and CR end lines; UTF-8 (with or
// without a byte-order mark) is recognised and converted. A character cp1251 cannot hold
// raises the run-time error naming its line and the file.
// A file that is almost UTF-8 is read as cp1251; warning (when given) then gets the survey's
// message, else is emptied.
std::vector<std::string> DecodeTextLines(std::string_view bytes, std::string_view fileName,
                                         std::string* warning = nullptr);
// The same into a line list (emptied first), without a string apiece.
void DecodeTextLines(std::string_view bytes, std::string_view fileName, LineList& lines,
                     std::string* warning = nullptr);

// Reads a text file into cp1251 lines. False when it is no regular file or cannot be opened or
// read; error (when given) then says why.
bool ReadTextLines(std::string_view path, std::vector<std::string>& lines, FileError* error = nullptr,
                   std::string* warning = nullptr);
// Reads the raw bytes of a regular file, as ReadTextLines. Reading a file also removes what
// an interrupted save of it left (RemoveStaleTemporaries).
bool ReadFileBytes(std::string_view path, std::string& bytes, FileError* error = nullptr);
// Reads what a name gives: a regular file whole; a pipe, a FIFO (waiting for its writer) or a
// character device as a stream of at most cap bytes, so /dev/null gives nothing and /dev/zero
// ends. Beyond the cap: false with EFBIG. A folder or a socket is refused as ReadFileBytes does.
bool ReadStreamBytes(std::string_view path, std::string& bytes, std::size_t cap, FileError* error = nullptr);
// Whether path is a regular file that can be opened for reading, without reading it.
bool CanReadFile(std::string_view path, FileError* error = nullptr);

// Lines joined with CR LF after each.
std::string JoinCrLf(const std::vector<std::string>& lines);
std::string JoinCrLf(const LineList& lines);

// Writes content to a temporary file in the same folder and renames it over path, so the name
// always holds the old or the new content, never a part. With durable set the data is also
// forced to the disk before the rename; files rewritten after every small change (the fact
// base) pass false and rely on the rename alone. A symbolic link is written through: its
// target (a regular file) is replaced and the link stays. The replaced file's mode is kept.
// Refused: a folder, a device or anything else that is no regular file, and a file without
// write permission ("Файл доступен только для чтения: " + path). On any failure the old file
// is untouched, the temporary file removed, and the run-time error raised with the file's name
// and the system's reason.
void WriteFileSafely(std::string_view path, std::string_view content, bool durable = true);
// The same for a content handed over in pieces: produce gives each piece to the sink in turn, so
// a large content is never held whole. What produce raises leaves the old file untouched.
using ContentSink = std::function<void(std::string_view)>;
void WriteFileSafely(std::string_view path, const std::function<void(const ContentSink&)>& produce, bool durable = true);

// Writes content where path leads. A regular file, or a name not there yet, is written as
// WriteFileSafely does. A device, a pipe, or a name of an open descriptor (/dev/stdout,
// /proc/self/fd/1, even when that descriptor is a file) is written directly and appended to, so
// what the program already wrote there stays and no other file is renamed over.
void WriteFileOrStream(std::string_view path, std::string_view content);

// Two files that belong together (a knowledge base and its ".lvd"): both temporary files are
// written and forced to the disk before either name changes, then renamed one right after the
// other. When the second rename fails the first file gets its old content back, so on every
// reported failure both names hold what they held before. Before the first rename a journal
// ("NAME1.journal") records which temporary file becomes which name; it is removed after the
// second. A stop between the renames leaves the journal, and CompleteInterruptedSave at the
// next load gives both files their new content.
void WriteFilePairSafely(std::string_view path1, std::string_view content1, std::string_view path2,
                         std::string_view content2);

// Completes a pair save of path (the first file of its pair) that stopped between its renames:
// its journal names the temporary files, which get their names, so both files are the new
// ones. Returns the message that says so (cp1251), empty when there was nothing to complete.
// Called before path is read.
std::string CompleteInterruptedSave(std::string_view path);

// Called by a pair save between its two renames when set: a test stops the program there.
extern void (*PairSaveStopHook)();

// Removes the temporary files ("NAME.tmp" + digits) that an interrupted save of path left in
// its folder. A temporary file is locked while its save runs, so one of a save in progress,
// in this program or another, is never touched. Done once per file and run of the program:
// the saves of this run remove their own temporary files when they fail.
void RemoveStaleTemporaries(std::string_view path);

}  // namespace common
