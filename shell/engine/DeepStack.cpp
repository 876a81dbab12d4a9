// SPDX-License-Identifier: GPL-3.0-or-later
// A search's own stack, and the floor a proof may not go below.
#include "shell/engine/DeepStack.h"

#include <pthread.h>
#include <sys/mman.h>
#include <ucontext.h>

#include <algorithm>
#include <cstddef>
#include <exception>

#ifdef VORNIK_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

namespace vornik {

namespace {

// A consultation runs on a stack of its own, on the calling thread (windows must be driven from
// the thread that made them): deep chains of rules then never depend on the stack the program
// happened to start with. The memory is reserved, not committed, until a proof reaches it.
constexpr std::size_t kStackMargin = std::size_t{1} << 20;

struct FiberCall {
    const std::function<void()>* body = nullptr;
    std::exception_ptr error;
    ucontext_t caller{};
    ucontext_t fiber{};
    const void* callerBottom = nullptr;
    std::size_t callerSize = 0;
};
thread_local FiberCall* tCurrentCall = nullptr;
thread_local bool tOnDeepStack = false;

void FiberEntry() {
    FiberCall* call = tCurrentCall;
#ifdef VORNIK_ASAN
    __sanitizer_finish_switch_fiber(nullptr, &call->callerBottom, &call->callerSize);
#endif
    try {
        (*call->body)();
    } catch (...) {
        call->error = std::current_exception();
    }
#ifdef VORNIK_ASAN
    __sanitizer_start_switch_fiber(nullptr, call->callerBottom, call->callerSize);
#endif
    swapcontext(&call->fiber, &call->caller);
}

}  // namespace

const char* ThreadStackFloor() {
    thread_local const char* floor = [] {
        pthread_attr_t attr;
        void* addr = nullptr;
        std::size_t size = 0;
        if (pthread_getattr_np(pthread_self(), &attr) != 0) return static_cast<const char*>(nullptr);
        pthread_attr_getstack(&attr, &addr, &size);
        pthread_attr_destroy(&attr);
        if (!addr || size == 0) return static_cast<const char*>(nullptr);
        // Room for the work below the deepest proof (dialogs, file writes, the error's unwinding).
        const std::size_t margin = std::min<std::size_t>(size / 4, 1024 * 1024);
        return static_cast<const char*>(addr) + margin;
    }();
    return floor;
}

bool OnDeepStack() { return tOnDeepStack; }

bool RunOnDeepStack(const std::function<void()>& body, const char*& floor) {
    auto map = [](std::size_t n) {
        return mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    };
    void* const large = map(kDeepStackSize);
    const std::size_t size = large != MAP_FAILED ? kDeepStackSize : kDeepStackFallbackSize;
    void* const mem = large != MAP_FAILED || size == kDeepStackSize ? large : map(size);
    if (mem == MAP_FAILED) return false;
    FiberCall call;
    call.body = &body;
    if (getcontext(&call.fiber) != 0) {
        munmap(mem, size);
        return false;
    }
    call.fiber.uc_stack.ss_sp = mem;
    call.fiber.uc_stack.ss_size = size;
    call.fiber.uc_link = nullptr;
    makecontext(&call.fiber, FiberEntry, 0);
    FiberCall* const outerCall = tCurrentCall;
    const char* const outerFloor = floor;
    tCurrentCall = &call;
    tOnDeepStack = true;
    floor = static_cast<const char*>(mem) + kStackMargin;
#ifdef VORNIK_ASAN
    void* fake = nullptr;
    __sanitizer_start_switch_fiber(&fake, mem, size);
#endif
    swapcontext(&call.caller, &call.fiber);
#ifdef VORNIK_ASAN
    __sanitizer_finish_switch_fiber(fake, nullptr, nullptr);
#endif
    tOnDeepStack = false;
    tCurrentCall = outerCall;
    floor = outerFloor;
    munmap(mem, size);
    if (call.error) std::rethrow_exception(call.error);
    return true;
}

}  // namespace vornik
