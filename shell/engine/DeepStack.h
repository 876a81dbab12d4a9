#pragma once
// The consultation's own stack: a search runs on a large reserved stack on the calling thread.
#include <functional>

namespace vornik {

// The lowest address this thread's stack may reach before a proof refuses to go deeper.
const char* ThreadStackFloor();
// True while the calling thread runs on a deep stack.
bool OnDeepStack();
// Runs body on a deep stack and rethrows what it threw; false when no stack could be made.
// floor is set to the deep stack's own floor while body runs.
bool RunOnDeepStack(const std::function<void()>& body, const char*& floor);

}  // namespace vornik
