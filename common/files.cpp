// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/files.h"

#include "common/LineList.h"

#include <dirent.h>
#include <linux/magic.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <unordered_set>

#include "common/cp1251.h"
#include "common/error.h"

using namespace common::literals;

namespace common {

std::string NativePath(std::string_view p) {
    if (p.find(kRawNameByte) == std::string_view::npos) return Cp1251ToUtf8(p);
    std::string out;
    for (std::size_t i = 0; i < p.size();) {
        std::size_t kept = i;
        while (kept + 1 < p.size() && p[kept] == kRawNameByte && static_cast<unsigned char>(p[kept + 1]) >= 0x80) {
            out += p[kept + 1];
            kept += 2;
        }
        if (kept > i) {
            i = kept;
            continue;
        }
        std::size_t next = p.find(kRawNameByte, i + 1);
        if (next == std::string_view::npos) next = p.size();
        AppendCp1251AsUtf8(p.substr(i, next - i), out);
        i = next;
    }
    return out;
}

std::string PathFromNative(std::string_view p) {
    std::string out, one;
    out.reserve(p.size());
    for (std::size_t i = 0; i < p.size();) {
        std::size_t len = 1;
        const auto c = static_cast<unsigned char>(p[i]);
        if (c >= 0x80) {
            // The whole character when it is one cp1251 holds, else its bytes kept as they are.
            len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            if (i + len > p.size() || !IsValidUtf8(p.substr(i, len)) || !Utf8ToCp1251(p.substr(i, len), one)) {
                if (!IsValidUtf8(p.substr(i, std::min(len, p.size() - i)))) len = 1;
                for (std::size_t k = 0; k < len; ++k) {
                    out += kRawNameByte;
                    out += p[i + k];
                }
                i += len;
                continue;
            }
            out += one;
        } else {
            out += p[i];
        }
        i += len;
    }
    return out;
}

std::string ChangeFileExt(std::string_view path, std::string_view ext) {
    std::size_t slash = path.find_last_of('/');
    std::size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder: "a.b/kb" with ".dtb" gives "a.b/kb.dtb",
    // not "a.dtb".
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return std::string(path) + std::string(ext);
    return std::string(path.substr(0, dot)) + std::string(ext);
}

std::string SystemReason(int e) {
    switch (e) {
    case EACCES:
    case EPERM: return "Отказано в доступе"_cp;
    case ENOSPC: return "Нет места на устройстве"_cp;
    case EDQUOT: return "Превышена дисковая квота"_cp;
    case EISDIR: return "Это каталог"_cp;
    case ENOENT: return "Нет такого файла или каталога"_cp;
    case ENOTDIR: return "Часть пути не является каталогом"_cp;
    case EROFS: return "Файловая система доступна только для чтения"_cp;
    case EIO: return "Ошибка ввода-вывода"_cp;
    case ENAMETOOLONG: return "Слишком длинное имя файла"_cp;
    case ELOOP: return "Слишком много уровней символических ссылок"_cp;
    case EMFILE:
    case ENFILE: return "Слишком много открытых файлов"_cp;
    case ENOMEM: return "Недостаточно памяти"_cp;
    case EFBIG: return "Файл слишком велик"_cp;
    case ETXTBSY: return "Файл занят"_cp;
    case EBUSY: return "Устройство или ресурс занято"_cp;
    case EXDEV: return "Файлы на разных устройствах"_cp;
    case EEXIST: return "Файл уже существует"_cp;
    default: return "системная ошибка "_cp + std::to_string(e);
    }
}

bool FileExists(std::string_view path) {
    // stat follows symbolic links and accepts folders too, so true does not promise that the path
    // can be read as a file.
    struct stat st{};
    return ::stat(NativePath(path).c_str(), &st) == 0;
}

void Utf8Survey::Bad() {
    if (invalid_++ == 0) {
        badLine_ = seqLine_;
        badColumn_ = seqColumn_;
    }
}

void Utf8Survey::Feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (need_ == 0) {
            // Plain text within a line, the bulk of any file, only moves the column.
            const std::size_t from = i;
            while (i < bytes.size()) {
                const auto b = static_cast<unsigned char>(bytes[i]);
                if (b >= 0x80 || b == '\n' || b == '\r') break;
                ++i;
            }
            if (i > from) afterCr_ = false;
            column_ += static_cast<long long>(i - from);
            if (i == bytes.size()) break;
        }
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '\n') {
            if (!afterCr_) ++line_;
            column_ = 0;
            afterCr_ = false;
        } else if (c == '\r') {
            ++line_;
            column_ = 0;
            afterCr_ = true;
        } else {
            ++column_;
            afterCr_ = false;
        }
        if (need_ > 0) {
            if (c >= lo_ && c <= hi_) {
                lo_ = 0x80;
                hi_ = 0xBF;
                if (--need_ == 0) ++valid_;
                continue;
            }
            need_ = 0;
            Bad();  // the open sequence ends short; this byte starts afresh
        }
        if (c < 0x80) continue;
        seqLine_ = line_;
        seqColumn_ = column_;
        lo_ = 0x80;
        hi_ = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) need_ = 1;
        else if (c >= 0xE0 && c <= 0xEF) {
            need_ = 2;
            if (c == 0xE0) lo_ = 0xA0;
            if (c == 0xED) hi_ = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            need_ = 3;
            if (c == 0xF0) lo_ = 0x90;
            if (c == 0xF4) hi_ = 0x8F;
        } else {
            Bad();
        }
    }
}

bool Utf8Survey::AlmostUtf8() const {
    const long long open = need_ > 0 ? 1 : 0;
    const long long bad = invalid_ + open;
    return bad > 0 && valid_ >= 3 * bad;
}

std::string Utf8Survey::Message(std::string_view fileName) const {
    if (!AlmostUtf8()) return {};
    const long long line = invalid_ > 0 ? badLine_ : seqLine_, column = invalid_ > 0 ? badColumn_ : seqColumn_;
    return "Файл "_cp + std::string(fileName) + " похож на UTF-8, но в строке "_cp + std::to_string(line) + " (байт "_cp +
           std::to_string(column) + ") неправильная последовательность байтов UTF-8; файл читается в кодировке Windows-1251"_cp;
}

std::string LocateBeside(std::string_view name, std::string_view folder, bool* fromCurrent) {
    if (fromCurrent) *fromCurrent = false;
    if (name.empty() || name[0] == '/' || folder.empty()) return std::string(name);
    std::string there = std::string(folder) + "/" + std::string(name);
    if (FileExists(there)) return there;
    if (FileExists(name)) {
        if (fromCurrent) *fromCurrent = true;
        return "./" + std::string(name);
    }
    return std::string(name);
}

namespace {

// Calls add with each decoded line (a string_view into bytes, or a converted string) and the
// number of lines before it. A file that is almost UTF-8 is read as cp1251, and warning (when
// given) gets the survey's message.
template <class Add>
void ForEachDecodedLine(std::string_view bytes, std::string_view fileName, std::string* warning, Add add) {
    if (warning) warning->clear();
    bool utf8 = false;
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
        static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF) {
        bytes.remove_prefix(3);
        utf8 = true;
    } else {
        bool high = false;
        for (char c : bytes)
            if (static_cast<unsigned char>(c) >= 0x80) { high = true; break; }
        // Russian cp1251 text is practically never well-formed UTF-8, so this tells them apart.
        utf8 = high && IsValidUtf8(bytes);
        if (high && !utf8 && warning) {
            Utf8Survey survey;
            survey.Feed(bytes);
            *warning = survey.Message(fileName);
        }
    }
    std::size_t start = 0, count = 0;
    std::string line;
    auto emit = [&](std::size_t end) {
        std::string_view raw = bytes.substr(start, end - start);
        if (!utf8) {
            add(raw);
            ++count;
            return;
        }
        line.clear();
        std::size_t bad = 0;
        if (!Utf8ToCp1251(raw, line, &bad))
            throw RunTimeError("В строке "_cp + std::to_string(count + 1) + " файла "_cp + std::string(fileName) +
                               " есть символ, которого нет в кодировке Windows-1251"_cp);
        add(std::string_view(line));
        ++count;
    };
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (c == '\n' || c == '\r') {
            emit(i);
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
            start = i + 1;
        }
    }
    if (start < bytes.size()) emit(bytes.size());
}

}  // namespace

std::vector<std::string> DecodeTextLines(std::string_view bytes, std::string_view fileName, std::string* warning) {
    std::vector<std::string> lines;
    ForEachDecodedLine(bytes, fileName, warning, [&](std::string_view l) { lines.emplace_back(l); });
    return lines;
}

void DecodeTextLines(std::string_view bytes, std::string_view fileName, LineList& lines, std::string* warning) {
    lines.clear();
    ForEachDecodedLine(bytes, fileName, warning, [&](std::string_view l) { lines.push_back(l); });
}

namespace {

// The error of an open file that is no regular file; true when it is one.
bool RegularOrError(const struct stat& st, FileError* error) {
    if (S_ISREG(st.st_mode)) return true;
    if (error) {
        // SystemReason has no text for ENODEV and would give just its number, so the reason is set
        // here by hand.
        error->Number = S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
        error->Reason = S_ISDIR(st.st_mode) ? SystemReason(EISDIR) : "Это не обычный файл"_cp;
    }
    return false;
}

// The error number arrives by value, so callers can pass errno and then call close, which may
// overwrite it.
void SetError(FileError* error, int number) {
    if (!error) return;
    error->Number = number;
    error->Reason = SystemReason(number);
}

// Opens a regular file for reading; -1 with the error otherwise. A pipe or device is opened
// without waiting for a writer, then refused.
int OpenRegular(std::string_view path, FileError* error) {
    int fd = ::open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        SetError(error, errno);
        return -1;
    }
    // The check is made on the open descriptor, not on the path, so the file checked is the file
    // that will be read even if the name changes hands in between.
    struct stat st{};
    if (::fstat(fd, &st) != 0) {
        SetError(error, errno);
        ::close(fd);
        return -1;
    }
    if (!RegularOrError(st, error)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

bool FileError::Missing() const { return Number == ENOENT; }

std::string ReadFailureMessage(std::string_view path, const FileError& error) {
    std::string m = "Не удалось прочитать файл "_cp + std::string(path);
    if (!error.Reason.empty()) m += ": " + error.Reason;
    return m;
}

bool CanReadFile(std::string_view path, FileError* error) {
    int fd = OpenRegular(path, error);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

bool ReadFileBytes(std::string_view path, std::string& bytes, FileError* error) {
    int fd = OpenRegular(path, error);
    if (fd < 0) return false;
    // The size only serves to reserve memory. The loop below reads until read returns 0, so a file
    // that grows or reports size 0 is still read to its end.
    struct stat st{};
    ::fstat(fd, &st);
    bytes.clear();
    // Growing bytes can run out of memory; the plain descriptor has no owner to close it, so it is
    // closed by hand and the exception goes on to the command's top level.
    try {
        if (st.st_size > 0) bytes.reserve(static_cast<std::size_t>(st.st_size));
        char buf[65536];
        for (;;) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0) {
                // A signal interrupted the call before it read anything, so it is simply repeated.
                if (errno == EINTR) continue;
                SetError(error, errno);
                ::close(fd);
                return false;
            }
            if (n == 0) break;
            bytes.append(buf, static_cast<std::size_t>(n));
        }
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    RemoveStaleTemporaries(path);
    return true;
}

bool ReadStreamBytes(std::string_view path, std::string& bytes, std::size_t cap, FileError* error) {
    const std::string native = NativePath(path);
    int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        SetError(error, errno);
        return false;
    }
    struct stat st{};
    if (::fstat(fd, &st) != 0) {
        SetError(error, errno);
        ::close(fd);
        return false;
    }
    if (S_ISREG(st.st_mode)) {
        ::close(fd);
        return ReadFileBytes(path, bytes, error);
    }
    if (!S_ISFIFO(st.st_mode) && !S_ISCHR(st.st_mode)) {
        RegularOrError(st, error);
        ::close(fd);
        return false;
    }
    // A FIFO stays open without waiting: closing it to open it again would throw away what a
    // quick writer already put in. Before each read the program waits for data or for the end:
    // the system reports the end of a named FIFO only after a writer has come and gone, so one
    // whose writer is late is waited for, not read as empty.
    const bool fifo = S_ISFIFO(st.st_mode);
    if (!fifo) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    bytes.clear();
    try {
        char buf[65536];
        for (;;) {
            if (fifo) {
                pollfd p{fd, POLLIN, 0};
                if (::poll(&p, 1, -1) < 0) {
                    if (errno == EINTR) continue;
                    SetError(error, errno);
                    ::close(fd);
                    return false;
                }
            }
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0) {
                if (errno == EINTR || errno == EAGAIN) continue;
                SetError(error, errno);
                ::close(fd);
                return false;
            }
            if (n == 0) break;
            if (bytes.size() + static_cast<std::size_t>(n) > cap) {
                SetError(error, EFBIG);
                ::close(fd);
                return false;
            }
            bytes.append(buf, static_cast<std::size_t>(n));
        }
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    return true;
}

bool ReadTextLines(std::string_view path, std::vector<std::string>& lines, FileError* error, std::string* warning) {
    std::string bytes;
    if (!ReadFileBytes(path, bytes, error)) return false;
    lines = DecodeTextLines(bytes, path, warning);
    return true;
}

namespace {

template <class Lines>
std::string JoinLinesCrLf(const Lines& lines) {
    // The first pass adds up the exact length, two bytes per line for CR LF, so the second appends
    // without reallocating.
    std::size_t n = 0;
    for (std::string_view l : lines) n += l.size() + 2;
    std::string out;
    out.reserve(n);
    for (std::string_view l : lines) {
        out += l;
        out += "\r\n";
    }
    return out;
}

}  // namespace

std::string JoinCrLf(const std::vector<std::string>& lines) { return JoinLinesCrLf(lines); }

std::string JoinCrLf(const LineList& lines) { return JoinLinesCrLf(lines); }

namespace {

// PendingSave and WriteFilePairSafely build names from this mark plus digits, and IsTemporaryOf
// recognises them by it; the two sides must stay in step or leftovers are no longer found.
constexpr std::string_view kTmpMark = ".tmp";

std::string WriteFailure(std::string_view path, int number) {
    std::string m = "Не удалось записать файл "_cp + std::string(path);
    if (number != 0) m += ": " + SystemReason(number);
    return m;
}

[[noreturn]] void FailWrite(std::string_view path, int number) { throw RunTimeError(WriteFailure(path, number)); }

std::string FolderOf(const std::string& native) {
    std::size_t slash = native.find_last_of('/');
    // A bare name lies in the current folder, and for a name directly under the root the slash
    // itself is the folder.
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : native.substr(0, slash);
}

std::string NameOf(const std::string& native) {
    std::size_t slash = native.find_last_of('/');
    return slash == std::string::npos ? native : native.substr(slash + 1);
}

// The name of a temporary file of base: base + ".tmp" + digits.
bool IsTemporaryOf(std::string_view entry, std::string_view base) {
    // The size test demands at least one character after the mark: for base "kb.dtb",
    // "kb.dtb.tmp42" matches, while "kb.dtb.tmp" and "kb.dtb.tmp4x" do not.
    if (entry.size() <= base.size() + kTmpMark.size() || entry.substr(0, base.size()) != base ||
        entry.substr(base.size(), kTmpMark.size()) != kTmpMark)
        return false;
    for (char c : entry.substr(base.size() + kTmpMark.size()))
        if (c < '0' || c > '9') return false;
    return true;
}

bool NeededByJournal(const std::string& folder, const std::string& name);

void RemoveStaleNative(const std::string& target) {
    // Never destroyed: a save made by a handler at the program's exit still finds it.
    static std::mutex mutex;
    static std::unordered_set<std::string>& done = *new std::unordered_set<std::string>();
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!done.insert(target).second) return;
    }
    const std::string folder = FolderOf(target), base = NameOf(target);
    DIR* d = ::opendir(folder.c_str());
    if (!d) return;
    while (const dirent* e = ::readdir(d)) {
        if (!IsTemporaryOf(e->d_name, base) || NeededByJournal(folder, e->d_name)) continue;
        const std::string path = folder + "/" + e->d_name;
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat st{};
        // A save in progress holds its lock; a stopped one released it with its process.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(path.c_str());
        ::close(fd);
    }
    ::closedir(d);
}

// Whether the name leads, through symbolic links, to the name of an open descriptor
// (/dev/stdout is /proc/self/fd/1). Such a name stands for the descriptor, not for the file it
// happens to show: renaming over that file would replace a file the user never named. A link
// in a folder of the process file system is a descriptor's however the name spells its way
// there (//proc/self/fd/1, /./proc/self/fd/1, /dev/../proc/self/fd/1).
bool NamesDescriptor(const std::string& native) {
    std::string at = native;
    for (int hop = 0; hop < 40; ++hop) {
        if (at.rfind("/proc/", 0) == 0 || at.rfind("/dev/fd/", 0) == 0) return true;
        struct stat st{};
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
        struct statfs fs{};
        if (::statfs(FolderOf(at).c_str(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC) return true;
        char buf[4096];
        const ssize_t n = ::readlink(at.c_str(), buf, sizeof buf);
        if (n <= 0 || n == static_cast<ssize_t>(sizeof buf)) return false;
        std::string to(buf, static_cast<std::size_t>(n));
        at = to[0] == '/' ? to : FolderOf(at) + "/" + to;
    }
    return false;
}

// The file a save of path replaces: path itself, or the regular file a symbolic link leads to.
// Refuses what is no regular file and a file without write permission.
std::string SaveTarget(std::string_view path, bool& exists, struct stat& st) {
    std::string target = NativePath(path);
    exists = false;
    if (NamesDescriptor(target))
        throw RunTimeError("Не удалось записать файл "_cp + std::string(path) + ": Это не обычный файл"_cp);
    if (::lstat(target.c_str(), &st) != 0) {
        if (errno != ENOENT) FailWrite(path, errno);
        return target;
    }
    if (S_ISLNK(st.st_mode)) {
        char* real = ::realpath(target.c_str(), nullptr);
        if (!real) FailWrite(path, errno);
        target = real;
        std::free(real);
        if (::stat(target.c_str(), &st) != 0) FailWrite(path, errno);
    }
    if (S_ISDIR(st.st_mode)) FailWrite(path, EISDIR);
    if (!S_ISREG(st.st_mode)) throw RunTimeError("Не удалось записать файл "_cp + std::string(path) + ": Это не обычный файл"_cp);
    // The rename would get past the file's own permission; a read-only file is the user's word.
    if ((st.st_mode & 0222) == 0 || (::access(target.c_str(), W_OK) != 0 && errno == EACCES))
        throw RunTimeError("Файл доступен только для чтения: "_cp + std::string(path));
    exists = true;
    return target;
}

// One save on its way: the temporary file written, flushed and locked, not yet renamed.
class PendingSave {
public:
    PendingSave(std::string_view path, std::string_view content, bool durable) : PendingSave(path) {
        Write(content);
        Finish(durable);
    }
    // The temporary file opened, to be written by Write and ended by Finish.
    explicit PendingSave(std::string_view path) : shown_(path) {
        struct stat st{};
        target_ = SaveTarget(path, existed_, st);
        RemoveStaleNative(target_);
        static thread_local std::mt19937_64 rng{std::random_device{}()};
        for (int attempt = 0; attempt < 16 && fd_ < 0; ++attempt) {
            tmp_ = target_ + std::string(kTmpMark) + std::to_string(rng() % 1000000000ULL);
            fd_ = ::open(tmp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd_ < 0 && errno != EEXIST) Fail(errno, false);
            if (fd_ < 0) continue;
            struct stat own{};
            // Another run's clean-up may have taken it between creation and lock: a new name.
            if (::flock(fd_, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd_, &own) != 0 || own.st_nlink == 0) {
                ::close(fd_);
                fd_ = -1;
            }
        }
        if (fd_ < 0) Fail(EEXIST, false);
        if (existed_) {
            ::fchmod(fd_, st.st_mode & 07777);
            if (::fchown(fd_, st.st_uid, st.st_gid) != 0) {
                // Only the owner's own programs may give a file away; the mode is what counts.
            }
        }
    }
    void Write(std::string_view content) {
        const char* p = content.data();
        std::size_t left = content.size();
        while (left > 0) {
            ssize_t n = ::write(fd_, p, left);
            if (n < 0) {
                if (errno == EINTR) continue;
                Fail(errno, true);
            }
            p += n;
            left -= static_cast<std::size_t>(n);
        }
    }
    void Finish(bool durable) {
        if (durable && ::fdatasync(fd_) != 0) Fail(errno, true);
    }
    ~PendingSave() { Abandon(); }
    PendingSave(const PendingSave&) = delete;
    PendingSave& operator=(const PendingSave&) = delete;

    const std::string& Target() const { return target_; }
    const std::string& Temporary() const { return tmp_; }
    bool Existed() const { return existed_; }

    // Renames the temporary file over the target; the run-time error when it cannot.
    void Commit() {
        if (::rename(tmp_.c_str(), target_.c_str()) != 0) Fail(errno, true);
        // The name is cleared so Abandon has nothing to unlink. The lock goes only after the
        // rename, so no clean-up can find the finished file unlocked under its temporary name.
        tmp_.clear();
        Close();
    }
    // Removes the temporary file: the target stays as it was.
    void Abandon() {
        // An empty tmp_ means there is nothing to remove, so calling this again, or from the
        // destructor after Commit, is harmless.
        if (!tmp_.empty()) ::unlink(tmp_.c_str());
        tmp_.clear();
        Close();
    }

private:
    // created tells whether tmp_ names a file this object made. If not, the name is dropped first,
    // so that Abandon does not delete someone else's file.
    [[noreturn]] void Fail(int number, bool created) {
        if (!created) tmp_.clear();
        Abandon();
        FailWrite(shown_, number);
    }
    void Close() {
        if (fd_ >= 0) ::close(fd_);  // the data is written; the close of a local file cannot lose it
        fd_ = -1;
    }

    // shown_ is the caller's cp1251 path for messages; target_ and tmp_ are native paths. The open
    // fd_ carries the lock for as long as tmp_ exists.
    std::string shown_, target_, tmp_;
    bool existed_ = false;
    int fd_ = -1;
};

}  // namespace

void RemoveStaleTemporaries(std::string_view path) {
    std::string target = NativePath(path);
    // Temporary files lie beside the real file, so a link is resolved first. For a missing file
    // realpath fails and the path is used as given.
    if (char* real = ::realpath(target.c_str(), nullptr)) {
        target = real;
        std::free(real);
    }
    RemoveStaleNative(target);
}

void WriteFileSafely(std::string_view path, std::string_view content, bool durable) {
    PendingSave save(path, content, durable);
    save.Commit();
}

void WriteFileSafely(std::string_view path, const std::function<void(const ContentSink&)>& produce, bool durable) {
    PendingSave save(path);
    produce([&save](std::string_view piece) { save.Write(piece); });
    save.Finish(durable);
    save.Commit();
}

void WriteFileOrStream(std::string_view path, std::string_view content) {
    const std::string native = NativePath(path);
    struct stat st{};
    const bool direct = NamesDescriptor(native) ||
                        (::stat(native.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode));
    if (!direct) {
        WriteFileSafely(path, content);
        return;
    }
    const int fd = ::open(native.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) FailWrite(path, errno);
    const char* p = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int e = errno;
            ::close(fd);
            FailWrite(path, e);
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0 && errno != EINTR) FailWrite(path, errno);
}

namespace {

constexpr std::string_view kJournalMark = ".journal";
constexpr std::string_view kJournalEnd = "end";

// A pair save's journal: "NAME1.journal" beside the first file, one line each for the first
// temporary file, the first name, the second temporary file and the second name (names within
// the folder), then "end". A journal without its last line was never complete: its save had not
// reached its first rename.
struct Journal {
    std::string Tmp1, Name1, Tmp2, Name2;
};

bool ParseJournal(const std::string& text, Journal& j) {
    std::vector<std::string> f;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') {
            f.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    if (f.size() != 5 || f[4] != kJournalEnd) return false;
    for (int i = 0; i < 4; ++i)
        if (f[i].empty() || f[i].find('/') != std::string::npos) return false;
    j = {f[0], f[1], f[2], f[3]};
    return true;
}

bool ReadJournal(const std::string& journal, Journal& j) {
    const int fd = ::open(journal.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    std::string text;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0 && text.size() < 65536) text.append(buf, static_cast<std::size_t>(n));
    ::close(fd);
    return ParseJournal(text, j);
}

// Whether name, a temporary file in folder, is one that a journal there still needs.
bool NeededByJournal(const std::string& folder, const std::string& name) {
    DIR* d = ::opendir(folder.c_str());
    if (!d) return false;
    bool needed = false;
    while (const dirent* e = ::readdir(d)) {
        const std::string_view entry = e->d_name;
        if (entry.size() <= kJournalMark.size() || entry.substr(entry.size() - kJournalMark.size()) != kJournalMark)
            continue;
        Journal j;
        if (ReadJournal(folder + "/" + e->d_name, j) && (j.Tmp1 == name || j.Tmp2 == name)) {
            needed = true;
            break;
        }
    }
    ::closedir(d);
    return needed;
}

void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

void (*PairSaveStopHook)() = nullptr;

std::string CompleteInterruptedSave(std::string_view path) {
    std::string target = NativePath(path);
    if (char* real = ::realpath(target.c_str(), nullptr)) {
        target = real;
        std::free(real);
    }
    const std::string folder = FolderOf(target);
    const std::string journal = target + std::string(kJournalMark);
    Journal j;
    struct stat st{};
    if (::lstat(journal.c_str(), &st) != 0) return {};
    if (!ReadJournal(journal, j) || j.Name1 != NameOf(target)) {
        ::unlink(journal.c_str());
        return {};
    }
    const std::string tmp1 = folder + "/" + j.Tmp1, tmp2 = folder + "/" + j.Tmp2;
    // A save still running holds the lock of its second temporary file until its end.
    const int busy = ::open(tmp2.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (busy >= 0) {
        const bool running = ::flock(busy, LOCK_EX | LOCK_NB) != 0;
        ::close(busy);
        if (running) return {};
    }
    bool completed = false;
    if (::rename(tmp1.c_str(), (folder + "/" + j.Name1).c_str()) == 0) completed = true;
    if (::rename(tmp2.c_str(), (folder + "/" + j.Name2).c_str()) == 0) completed = true;
    ::unlink(journal.c_str());
    if (!completed) return {};
    const std::string shownFolder = FolderOf(std::string(path));
    auto shown = [&](const std::string& name) {
        return PathFromNative(std::string(path).find('/') == std::string::npos ? name : shownFolder + "/" + name);
    };
    return "Сохранение файлов "_cp + shown(j.Name1) + " и "_cp + shown(j.Name2) +
           " было прервано; оно завершено, оба файла новые"_cp;
}

void WriteFilePairSafely(std::string_view path1, std::string_view content1, std::string_view path2,
                         std::string_view content2) {
    PendingSave first(path1, content1, true);
    PendingSave second(path2, content2, true);
    // A second name for the first file's old content, so a failed second rename can put it
    // back. It is locked like a temporary file, and removed like one when the program stops.
    struct Keep {
        std::string name;
        int fd = -1;
        ~Keep() {
            if (!name.empty()) ::unlink(name.c_str());
            if (fd >= 0) ::close(fd);
        }
    } keep;
    if (first.Existed()) {
        static thread_local std::mt19937_64 rng{std::random_device{}()};
        for (int attempt = 0; attempt < 16; ++attempt) {
            std::string name = first.Target() + std::string(kTmpMark) + std::to_string(rng() % 1000000000ULL);
            if (::link(first.Target().c_str(), name.c_str()) == 0) {
                keep.name = name;
                keep.fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
                if (keep.fd >= 0) ::flock(keep.fd, LOCK_EX | LOCK_NB);
                break;
            }
            if (errno != EEXIST) break;  // no hard links here: the pair goes without a way back
        }
    }
    // The journal says which temporary files become which names, so that a stop between the
    // renames is completed by the next load instead of leaving a new first and an old second.
    std::string journal;
    const std::string folder = FolderOf(first.Target());
    if (folder == FolderOf(second.Target())) {
        journal = first.Target() + std::string(kJournalMark);
        const std::string text = NameOf(first.Temporary()) + "\n" + NameOf(first.Target()) + "\n" +
                                 NameOf(second.Temporary()) + "\n" + NameOf(second.Target()) + "\n" +
                                 std::string(kJournalEnd) + "\n";
        const int fd = ::open(journal.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) FailWrite(PathFromNative(journal), errno);
        const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fdatasync(fd) == 0;
        const int e = errno;
        ::close(fd);
        if (!written) {
            ::unlink(journal.c_str());
            FailWrite(PathFromNative(journal), e);
        }
        SyncFolder(folder);
    }
    try {
        first.Commit();
    } catch (const RunTimeError&) {
        if (!journal.empty()) ::unlink(journal.c_str());
        throw;
    }
    if (PairSaveStopHook) PairSaveStopHook();
    try {
        second.Commit();
    } catch (const RunTimeError&) {
        if (!keep.name.empty()) {
            if (::rename(keep.name.c_str(), first.Target().c_str()) == 0) keep.name.clear();
        } else if (!first.Existed()) {
            ::unlink(first.Target().c_str());
        }
        if (!journal.empty()) ::unlink(journal.c_str());
        throw;
    }
    if (!journal.empty()) {
        ::unlink(journal.c_str());
        SyncFolder(folder);
    }
}

}  // namespace common
