// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The consultation's own stack: a search runs on a large reserved stack on the calling thread.
#include <cstddef>
#include <functional>

#if defined(__SANITIZE_ADDRESS__)
#define VORNIK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORNIK_ASAN 1
#endif
#endif

namespace vornik {

// Address space a search's stack reserves: room for the deepest chain of proofs the memory
// holds, with a wide margin; a system that refuses that much gets the smaller size. Pages are
// committed only as a proof reaches them.
#ifdef VORNIK_ASAN
inline constexpr std::size_t kDeepStackSize = std::size_t{1} << 30;
inline constexpr std::size_t kDeepStackFallbackSize = kDeepStackSize;
#else
inline constexpr std::size_t kDeepStackSize = std::size_t{32} << 30;
inline constexpr std::size_t kDeepStackFallbackSize = std::size_t{2} << 30;
#endif

// The lowest address this thread's stack may reach before a proof refuses to go deeper.
const char* ThreadStackFloor();
// True while the calling thread runs on a deep stack.
bool OnDeepStack();
// Runs body on a deep stack and rethrows what it threw; false when no stack could be made.
// floor is set to the deep stack's own floor while body runs.
bool RunOnDeepStack(const std::function<void()>& body, const char*& floor);

}  // namespace vornik
