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
#include "tests/support/TempFolder.h"

namespace brenmar::testing {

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
