// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/model/SmallBlocks.h"

#include <cstdint>
#include <mutex>
#include <new>

namespace vornik {

namespace {

constexpr std::size_t kGrain = alignof(std::max_align_t) < 8 ? alignof(std::max_align_t) : 8;
constexpr std::size_t kLargest = 1024;
constexpr std::size_t kCarvedFrom = 256 * 1024;

std::size_t Rounded(std::size_t size) { return (size + kGrain - 1) / kGrain * kGrain; }

struct Blocks {
    std::mutex lock;
    void* free[kLargest / kGrain + 1] = {};  // by rounded size: the given-back blocks, chained through their first word
    char* next = nullptr;
    char* end = nullptr;
};
Blocks& Pool() {
    static auto* pool = new Blocks();  // outlives every block
    return *pool;
}

}  // namespace

void* TakeSmallBlock(std::size_t size) {
#ifndef VORNIK_SMALL_BLOCKS_FROM_HEAP
    const std::size_t rounded = Rounded(size < sizeof(void*) ? sizeof(void*) : size);
    if (rounded <= kLargest) {
        Blocks& pool = Pool();
        const std::lock_guard<std::mutex> hold(pool.lock);
        void*& chain = pool.free[rounded / kGrain];
        if (void* p = chain) {
            chain = *static_cast<void**>(p);
            return p;
        }
        if (static_cast<std::size_t>(pool.end - pool.next) < rounded) {
            // The rest of the last large block is left unused: at most kLargest of each.
            pool.next = static_cast<char*>(::operator new(kCarvedFrom));
            pool.end = pool.next + kCarvedFrom;
        }
        void* p = pool.next;
        pool.next += rounded;
        return p;
    }
#endif
    return ::operator new(size);
}

void GiveSmallBlock(void* p, std::size_t size) {
    if (!p) return;
#ifndef VORNIK_SMALL_BLOCKS_FROM_HEAP
    const std::size_t rounded = Rounded(size < sizeof(void*) ? sizeof(void*) : size);
    if (rounded <= kLargest) {
        Blocks& pool = Pool();
        const std::lock_guard<std::mutex> hold(pool.lock);
        void*& chain = pool.free[rounded / kGrain];
        *static_cast<void**>(p) = chain;
        chain = p;
        return;
    }
#else
    (void)size;
#endif
    ::operator delete(p);
}

}  // namespace vornik
