// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shared fixtures of the editor model tests: a fresh state per test and a throw-away folder.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "common/cp1251.h"
#include "common/files.h"
#include "editor/model/Model.h"

namespace brenmar::testing {

// A temporary folder removed at the end of the test.
class TempDir {
public:
    TempDir() {
        static std::atomic<int> counter{0};
        path_ = std::filesystem::temp_directory_path() /
                ("brenmar_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

inline std::string ReadBytes(const std::string& path) {
    std::string bytes;
    if (!common::ReadFileBytes(path, bytes)) return "<missing>";
    return bytes;
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// A fresh editor state with a recording UI and a comma as decimal separator.
class EditorTest : public ::testing::Test {
protected:
    RecordingEditorUI ui;
    EditorState state{ui};
};

}  // namespace brenmar::testing
