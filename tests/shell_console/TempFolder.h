// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A fresh folder per test, removed with everything in it when the test ends.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/files.h"

namespace vornik::console::testing {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vornik-console-XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (!::mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
        path_ = buf.data();
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

    // Writes raw bytes; returns the full name.
    std::string Write(const std::string& name, const std::string& bytes) const {
        std::ofstream f(*this / name, std::ios::binary);
        f << bytes;
        return *this / name;
    }
    // Writes cp1251 lines with CR LF, as the programs write files.
    std::string WriteLines(const std::string& name, const std::vector<std::string>& lines) const {
        return Write(name, common::JoinCrLf(lines));
    }
    std::string Read(const std::string& name) const {
        std::ifstream f(*this / name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    }
    void Copy(const std::string& from, const std::string& name) const {
        std::filesystem::copy_file(from, *this / name, std::filesystem::copy_options::overwrite_existing);
    }

private:
    std::string path_;
};

}  // namespace vornik::console::testing
