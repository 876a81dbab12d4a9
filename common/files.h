#pragma once
// Whole-file reading and safe writing. Paths are cp1251 text like every other string of the
// programs and are converted to the file system's UTF-8 here. Only regular files are read or
// replaced: a folder, a device or a pipe is refused with its reason, so no read runs forever.
#include <string>
#include <string_view>
#include <vector>

namespace common {

class LineList;

std::string NativePath(std::string_view cp1251Path);
std::string PathFromNative(std::string_view nativePath);

// The name with its extension replaced by ext (".dtb"), or ext appended when it has none.
std::string ChangeFileExt(std::string_view path, std::string_view ext);
bool FileExists(std::string_view path);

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

// Decodes a file's bytes into cp1251 lines. CR LF, LF and CR end lines; UTF-8 (with or
// without a byte-order mark) is recognised and converted. A character cp1251 cannot hold
// raises the run-time error naming its line and the file.
std::vector<std::string> DecodeTextLines(std::string_view bytes, std::string_view fileName);
// The same into a line list (emptied first), without a string apiece.
void DecodeTextLines(std::string_view bytes, std::string_view fileName, LineList& lines);

// Reads a text file into cp1251 lines. False when it is no regular file or cannot be opened or
// read; error (when given) then says why.
bool ReadTextLines(std::string_view path, std::vector<std::string>& lines, FileError* error = nullptr);
// Reads the raw bytes of a regular file, as ReadTextLines. Reading a file also removes what
// an interrupted save of it left (RemoveStaleTemporaries).
bool ReadFileBytes(std::string_view path, std::string& bytes, FileError* error = nullptr);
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

// Two files that belong together (a knowledge base and its ".lvd"): both temporary files are
// written and forced to the disk before either name changes, then renamed one right after the
// other. When the second rename fails the first file gets its old content back, so on every
// reported failure both names hold what they held before. Only a stop of the program between
// the two renames leaves the first file new and the second old.
void WriteFilePairSafely(std::string_view path1, std::string_view content1, std::string_view path2,
                         std::string_view content2);

// Removes the temporary files ("NAME.tmp" + digits) that an interrupted save of path left in
// its folder. A temporary file is locked while its save runs, so one of a save in progress,
// in this program or another, is never touched. Done once per file and run of the program:
// the saves of this run remove their own temporary files when they fail.
void RemoveStaleTemporaries(std::string_view path);

}  // namespace common
