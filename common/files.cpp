#include "common/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

#include "common/cp1251.h"
#include "common/error.h"

using namespace common::literals;

namespace common {

std::string NativePath(std::string_view p) { return Cp1251ToUtf8(p); }
std::string PathFromNative(std::string_view p) {
    std::string out;
    if (Utf8ToCp1251(p, out)) return out;
    return Utf8ToCp1251Lossy(p);
}

std::string ChangeFileExt(std::string_view path, std::string_view ext) {
    std::size_t slash = path.find_last_of('/');
    std::size_t dot = path.find_last_of('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return std::string(path) + std::string(ext);
    return std::string(path.substr(0, dot)) + std::string(ext);
}

bool FileExists(std::string_view path) {
    struct stat st{};
    return ::stat(NativePath(path).c_str(), &st) == 0;
}

std::vector<std::string> DecodeTextLines(std::string_view bytes, std::string_view fileName) {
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
    }
    std::vector<std::string> lines;
    std::size_t start = 0;
    auto emit = [&](std::size_t end) {
        std::string_view raw = bytes.substr(start, end - start);
        if (!utf8) {
            lines.emplace_back(raw);
            return;
        }
        std::string line;
        std::size_t bad = 0;
        if (!Utf8ToCp1251(raw, line, &bad))
            throw RunTimeError("В строке "_cp + std::to_string(lines.size() + 1) + " файла "_cp + std::string(fileName) +
                               " есть символ, которого нет в кодировке Windows-1251"_cp);
        lines.push_back(std::move(line));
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
    return lines;
}

bool ReadFileBytes(std::string_view path, std::string& bytes) {
    int fd = ::open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st{};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return false;
    }
    bytes.clear();
    if (st.st_size > 0) bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        bytes.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

bool ReadTextLines(std::string_view path, std::vector<std::string>& lines) {
    std::string bytes;
    if (!ReadFileBytes(path, bytes)) return false;
    lines = DecodeTextLines(bytes, path);
    return true;
}

std::string JoinCrLf(const std::vector<std::string>& lines) {
    std::size_t n = 0;
    for (const auto& l : lines) n += l.size() + 2;
    std::string out;
    out.reserve(n);
    for (const auto& l : lines) {
        out += l;
        out += "\r\n";
    }
    return out;
}

void WriteFileSafely(std::string_view path, std::string_view content, bool durable) {
    const std::string target = NativePath(path);
    auto fail = [&](const std::string& tmp) {
        if (!tmp.empty()) ::unlink(tmp.c_str());
        throw RunTimeError("Не удалось записать файл "_cp + std::string(path));
    };
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    std::string tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        tmp = target + ".tmp" + std::to_string(rng() % 1000000000ULL);
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) fail("");
    }
    if (fd < 0) fail("");
    // Keep the permissions of the file being replaced.
    struct stat st{};
    if (::stat(target.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
    const char* p = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            fail(tmp);
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (durable && ::fdatasync(fd) != 0) {
        ::close(fd);
        fail(tmp);
    }
    if (::close(fd) != 0) fail(tmp);
    if (::rename(tmp.c_str(), target.c_str()) != 0) fail(tmp);
}

}  // namespace common
