#pragma once
// Whole-file reading and safe writing. Paths are cp1251 text like every other string of the
// programs and are converted to the file system's UTF-8 here.
#include <string>
#include <string_view>
#include <vector>

namespace common {

std::string NativePath(std::string_view cp1251Path);
std::string PathFromNative(std::string_view nativePath);

// The name with its extension replaced by ext (".dtb"), or ext appended when it has none.
std::string ChangeFileExt(std::string_view path, std::string_view ext);
bool FileExists(std::string_view path);

// Decodes a file's bytes into cp1251 lines. CR LF, LF and CR end lines; UTF-8 (with or
// without a byte-order mark) is recognised and converted. A character cp1251 cannot hold
// raises the run-time error naming its line and the file.
std::vector<std::string> DecodeTextLines(std::string_view bytes, std::string_view fileName);

// Reads a text file into cp1251 lines. False when the file cannot be opened or read.
bool ReadTextLines(std::string_view path, std::vector<std::string>& lines);
// Reads the raw bytes of a file. False when it cannot be opened or read.
bool ReadFileBytes(std::string_view path, std::string& bytes);

// Lines joined with CR LF after each.
std::string JoinCrLf(const std::vector<std::string>& lines);

// Writes content to a temporary file in the same folder and renames it over path, so the name
// always holds the old or the new content, never a part. With durable set the data is also
// forced to the disk before the rename; files rewritten after every small change (the fact
// base) pass false and rely on the rename alone. On any failure the old file is untouched, the
// temporary file removed, and the run-time error raised.
void WriteFileSafely(std::string_view path, std::string_view content, bool durable = true);

}  // namespace common
