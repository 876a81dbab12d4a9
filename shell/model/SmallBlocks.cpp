// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/model/SmallBlocks.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <new>

namespace vornik {

namespace {

constexpr std::size_t kGrain = alignof(std::max_align_t) < 8 ? alignof(std::max_align_t) : 8;
constexpr std::size_t kLargest = 1024;
constexpr std::size_t kCarvedFrom = 256 * 1024;

struct Blocks {
    std::mutex lock;
    void* free[kLargest / kGrain + 1] = {};  // by rounded size: the given-back blocks, chained through their first word
    char* next = nullptr;
    char* end = nullptr;
};

// The pool locked, with the chain of given-back blocks of a size; no chain for the sizes the
// heap serves.
struct Chain {
    Blocks* pool = nullptr;
    std::unique_lock<std::mutex> hold;
    void** blocks = nullptr;
    std::size_t rounded = 0;
};
Chain ChainOf(std::size_t size) {
    Chain c;
#ifndef VORNIK_SMALL_BLOCKS_FROM_HEAP
    c.rounded = (std::max(size, sizeof(void*)) + kGrain - 1) / kGrain * kGrain;
    if (c.rounded > kLargest) return c;
    static auto* pool = new Blocks();  // outlives every block
    c.pool = pool;
    c.hold = std::unique_lock<std::mutex>(pool->lock);
    c.blocks = &pool->free[c.rounded / kGrain];
#else
    (void)size;
#endif
    return c;
}

}  // namespace

void* TakeSmallBlock(std::size_t size) {
    Chain c = ChainOf(size);
    if (!c.blocks) return ::operator new(size);
    if (void* p = *c.blocks) {
        *c.blocks = *static_cast<void**>(p);
        return p;
    }
    Blocks& pool = *c.pool;
    if (static_cast<std::size_t>(pool.end - pool.next) < c.rounded) {
        // The rest of the last large block is left unused: at most kLargest of each.
        pool.next = static_cast<char*>(::operator new(kCarvedFrom));
        pool.end = pool.next + kCarvedFrom;
    }
    void* p = pool.next;
    pool.next += c.rounded;
    return p;
}

void GiveSmallBlock(void* p, std::size_t size) {
    if (!p) return;
    Chain c = ChainOf(size);
    if (!c.blocks) {
        ::operator delete(p);
        return;
    }
    *static_cast<void**>(p) = *c.blocks;
    *c.blocks = p;
}

}  // namespace vornik
