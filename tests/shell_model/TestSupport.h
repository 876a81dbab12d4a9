// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shared fixture of the model tests: a fresh program state with a fixed clock and a recording
// window, and a temporary folder of its own that is removed after the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "common/cp1251.h"
#include "common/files.h"
#include "common/locale.h"
#include "tests/support/RecordingUI.h"
#include "shell/model/ShellState.h"
#include "tests/support/TempFolder.h"

namespace vornik::testing {

// cp1251 text of a UTF-8 literal, so test tables read naturally.
inline std::string C(std::string_view utf8) {
    std::string out;
    EXPECT_TRUE(common::Utf8ToCp1251(utf8, out)) << utf8;
    return out;
}

// Lines given in UTF-8, as cp1251 lines.
inline std::vector<std::string> Lines(const std::vector<std::string_view>& utf8) {
    std::vector<std::string> out;
    for (auto l : utf8) out.push_back(C(l));
    return out;
}

class ModelTest : public ::testing::Test {
protected:
    ModelTest() : dir_(folder_.Dir()) {}

    // Writes the lines (UTF-8 in the test, cp1251 CR LF on disk) and returns the file's path.
    std::string Write(const std::string& name, const std::vector<std::string_view>& utf8) {
        std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary) << common::JoinCrLf(Lines(utf8));
        return path;
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    static std::string ReadAll(const std::string& path) {
        std::string bytes;
        EXPECT_TRUE(common::ReadFileBytes(path, bytes)) << path;
        return bytes;
    }

    RecordingUI ui;
    common::FixedClock clock{common::DateTime{2001, 3, 12, 10, 15, 2}};
    ShellState state{ui, clock};

private:
    testsupport::TempFolder folder_{"vornik_model"};
    std::filesystem::path dir_;
};

}  // namespace vornik::testing
