// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/LineList.h"
#include "common/files.h"

using namespace common;

// Lines of every size come back as they went in, across the ends of the chunks they are kept
// in, and joined with CR LF as the trace file is written.
TEST(LineList, KeepsEveryLineAcrossChunkEnds) {
    const std::size_t chunk = std::size_t{1} << 20;
    std::vector<std::string> lines;
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, chunk - 3, std::size_t{5}, chunk, std::size_t{0}, chunk + 7,
                             std::size_t{2}})
        lines.push_back(std::string(size, static_cast<char>('a' + lines.size())));
    for (int i = 0; i < 100000; ++i) lines.push_back("     доказывается заключение П.С" + std::to_string(i) + " = да");
    common::LineList list;
    for (const auto& l : lines) list.push_back(l);
    ASSERT_EQ(list.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) ASSERT_EQ(list[i], lines[i]) << "line " << i;
    EXPECT_EQ(common::JoinCrLf(list), common::JoinCrLf(lines));
    list.clear();
    EXPECT_TRUE(list.empty());
    list.push_back("x");
    EXPECT_EQ(list[0], "x");
}
