// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A fresh folder of its own for one test, made under the system's temporary folder with a name
// nobody else can have, and removed with everything in it (read-only parts included) when the
// helper goes.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/files.h"

namespace testsupport {

class TempFolder {
public:
    // prefix starts the folder's name, so a folder left by a crash tells which test made it.
    explicit TempFolder(std::string_view prefix = "vornik_test", std::filesystem::path parent = {}) {
        if (parent.empty()) parent = std::filesystem::temp_directory_path();
        std::string pattern = (parent / (std::string(prefix) + "_XXXXXX")).string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (!::mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
        dir_ = buf.data();
    }
    ~TempFolder() {
        std::error_code ec;
        // A test may have taken the rights away to make a save fail.
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        for (auto it = std::filesystem::recursive_directory_iterator(dir_, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (it->is_directory(ec) && !it->is_symlink(ec))
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(dir_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Dir() const { return dir_; }
    std::string Path() const { return dir_.string(); }
    // The full name of a file in the folder.
    std::string File(const std::string& name) const { return (dir_ / name).string(); }
    std::string operator/(const std::string& name) const { return File(name); }

    // Writes raw bytes; returns the full name.
    std::string Write(const std::string& name, const std::string& bytes) const {
        std::ofstream f(File(name), std::ios::binary);
        f << bytes;
        return File(name);
    }
    // Writes cp1251 lines with CR LF, as the programs write files.
    std::string WriteLines(const std::string& name, const std::vector<std::string>& lines) const {
        return Write(name, common::JoinCrLf(lines));
    }
    // The file's bytes; empty when it cannot be read.
    std::string Read(const std::string& name) const {
        std::ifstream f(File(name), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    }
    void Copy(const std::string& from, const std::string& name) const {
        std::filesystem::copy_file(from, File(name), std::filesystem::copy_options::overwrite_existing);
    }

private:
    std::filesystem::path dir_;
};

}  // namespace testsupport
