// SPDX-License-Identifier: GPL-3.0-or-later
// The flat tables behind the fact base's and the engine's indexes: what they find must be what
// a scan would find, whatever the hashes do.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "common/cp1251.h"
#include "shell/model/HashHeads.h"

namespace vornik {
namespace {

// Positions found for a hash, last added first.
std::vector<int> Chain(const THashChains& c, std::uint64_t hash) {
    std::vector<int> seen;
    c.Find(hash, [&](int p) {
        seen.push_back(p);
        return false;
    });
    return seen;
}

TEST(HashChains, EqualHashesChainInReverseOrderThroughGrowth) {
    THashChains c;
    // Two names with one hash share a chain; the caller's comparison tells them apart.
    const std::uint64_t shared = 0x1234567800000001ull;
    std::vector<int> expected;
    for (int i = 0; i < 300; ++i) {  // far beyond the first table
        const bool same = i % 3 == 0;
        c.Add(same ? shared : 0x9e3779b97f4a7c15ull * static_cast<std::uint64_t>(i + 1));
        if (same) expected.insert(expected.begin(), i);
    }
    EXPECT_EQ(Chain(c, shared), expected);
    EXPECT_EQ(Chain(c, 0x9e3779b97f4a7c15ull * 2), std::vector<int>{1});
    EXPECT_EQ(Chain(c, 0x5555555555555555ull), std::vector<int>{});
    // Find stops at the first position the caller takes.
    EXPECT_EQ(c.Find(shared, [&](int p) { return p < 100; }), 99);
}

TEST(HashChains, GrowingWithoutReserveKeepsEveryPosition) {
    THashChains c;
    // Past the first table of 12 and the second of 24, each reached without a Reserve.
    const int n = 25;
    auto hash = [](int i) { return 0x9e3779b97f4a7c15ull * static_cast<std::uint64_t>(i + 1); };
    for (int i = 0; i < n; ++i) c.Add(hash(i));
    for (int i = 0; i < n; ++i) EXPECT_EQ(Chain(c, hash(i)), std::vector<int>{i}) << i;
}

TEST(HashChains, ReservedRoomIsFixedAndKeepsEveryPosition) {
    auto hash = [](int i) { return 0x9e3779b97f4a7c15ull * static_cast<std::uint64_t>(i + 1); };
    THashChains c;
    c.Reserve(12);  // 16 places: room for 12 hashes, no more
    std::vector<int> expected;
    for (int i = 0; i < 12; ++i) c.Add(hash(i));
    // Equal hashes take no new place, so positions beyond the count still fit.
    for (int i = 12; i < 20; ++i) {
        c.Add(hash(3));
        expected.insert(expected.begin(), i);
    }
    expected.push_back(3);
    EXPECT_EQ(Chain(c, hash(3)), expected);
    for (int i = 0; i < 12; ++i)
        if (i != 3) EXPECT_EQ(Chain(c, hash(i)), std::vector<int>{i}) << i;
    EXPECT_THROW(c.Add(hash(99)), std::length_error);
    EXPECT_EQ(Chain(c, hash(99)), std::vector<int>{});  // refused whole: no position was added
    c.Add(hash(5));
    EXPECT_EQ(Chain(c, hash(5)), (std::vector<int>{20, 5}));
    // Cleared, it grows by itself again.
    c.Clear();
    for (int i = 0; i < 40; ++i) c.Add(hash(i));
    for (int i = 0; i < 40; ++i) EXPECT_EQ(Chain(c, hash(i)), std::vector<int>{i}) << i;
}

TEST(HashHeads, RoomIsReservedAndAFullTableRefusesANewHash) {
    THashHeads h;
    EXPECT_EQ(h.Get(42), -1);
    EXPECT_THROW(h.At(42), std::length_error);  // nothing reserved
    h.Reserve(12);                              // 16 places, 12 usable
    for (std::uint64_t k = 0; k < 12; ++k) h.At(k << 32) = static_cast<int>(k);
    EXPECT_TRUE(h.Full());
    EXPECT_THROW(h.At(99ull << 32), std::length_error);
    for (std::uint64_t k = 0; k < 12; ++k) EXPECT_EQ(h.Get(k << 32), static_cast<int>(k));
    // A hash already there is found even when full.
    h.At(5ull << 32) = 50;
    EXPECT_EQ(h.Get(5ull << 32), 50);
}

TEST(KeyHeads, GrowthKeepsLiveKeysAndDropsEndedOnes) {
    TKeyHeads t;
    // Keys as aligned pointers would be: their low bits all agree.
    auto key = [](int i) { return static_cast<std::uint64_t>(0x7f0000000000ull + static_cast<std::uint64_t>(i) * 64); };
    for (int i = 0; i < 5000; ++i) t.At(key(i)) = i;
    for (int i = 0; i < 5000; i += 2) t.At(key(i)) = -1;  // ended
    for (int i = 5000; i < 20000; ++i) t.At(key(i)) = i;  // several growths
    for (int i = 0; i < 20000; ++i) EXPECT_EQ(t.Get(key(i)), i < 5000 && i % 2 == 0 ? -1 : i) << i;
    // An ended key can come back.
    t.At(key(0)) = 7;
    EXPECT_EQ(t.Get(key(0)), 7);
}

TEST(NameHashes, LowerNameHashIsTheHashOfTheLowerCasedName) {
    for (const char* name : {"Слот", "СЛОТ", "slot", "SLOT", "", "Ёж"}) {
        const std::string cp = common::Utf8ToCp1251Lossy(name);
        EXPECT_EQ(LowerNameHash(cp), NameHash(common::AnsiLowerCase(cp))) << name;
    }
}

}  // namespace
}  // namespace vornik
