// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small blocks carved side by side from large ones, without a heap header each: the knowledge
// model holds millions of rules, slots and value lists of a few dozen bytes, where the heap's
// header and rounding would add a tenth to a half. A block given back goes to the next one
// taken of its size; the large blocks stay for the program's life (a reloaded knowledge base
// takes the room of the one before). The size given back must be the size taken. Larger
// sizes, and every size under the address sanitizer (so that it checks their use), come from
// the heap.
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define VORNIK_SMALL_BLOCKS_FROM_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORNIK_SMALL_BLOCKS_FROM_HEAP 1
#endif
#endif

namespace vornik {

void* TakeSmallBlock(std::size_t size);
void GiveSmallBlock(void* p, std::size_t size);

}  // namespace vornik
