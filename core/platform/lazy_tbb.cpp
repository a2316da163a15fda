// oneTBB's entry points the core's parallel code reaches through its headers, each forwarding
// to the library opened on first use (see lazy_library.h): only the commands that fan work
// out load oneTBB. The names are the library's exported (mangled) ones.
#include <oneapi/tbb/detail/_assert.h>
#include <oneapi/tbb/detail/_exception.h>
#include <oneapi/tbb/detail/_small_object_pool.h>
#include <oneapi/tbb/detail/_task.h>
#include <oneapi/tbb/task_arena.h>
#include <oneapi/tbb/profiling.h>
#include <oneapi/tbb/task_group.h>
#include <oneapi/tbb/task_scheduler_observer.h>

#include <cstddef>
#include <cstdint>

#include "core/platform/lazy_library.h"

namespace tbb::detail::r1 {

namespace {

// One soname serves every forwarder in this namespace. The forwarders are defined in
// tbb::detail::r1 itself so that calls compiled into oneTBB's headers link to them without any
// change to the calling code.
constexpr const char* kTbb = "libtbb.so.12";

// Nothing checks `Function` against the mangled name, since lazyFunction merely casts the pointer.
// The name encodes the parameter types but not the return type, so a wrong parameter list in the
// string usually fails at lookup, while a wrong return type in the template argument goes
// unnoticed.
template <typename Function>
Function* tbbFunction(const char* mangled) {
  return quillbay::platform::lazyFunction<Function>(kTbb, mangled);
}

}  // namespace

void* allocate(d1::small_object_pool*& pool, std::size_t bytes) {
  // The static is initialised once even when several threads arrive together, and later calls go
  // straight through the pointer. `pool` stays a reference to a pointer, so a pool the library
  // stores there lands in the caller's variable. The final "m" in the name stands for unsigned
  // long, so the string fits targets where std::size_t is that type.
  static auto* const f = tbbFunction<void*(d1::small_object_pool*&, std::size_t)>(
      "_ZN3tbb6detail2r18allocateERPNS0_2d117small_object_poolEm");
  return f(pool, bytes);
}

void* allocate(d1::small_object_pool*& pool, std::size_t bytes, const d1::execution_data& ed) {
  // This overload differs from the one above only by the execution data, and the longer mangled
  // name is what selects it. Swapping the two strings would still compile and would call a
  // function with the wrong number of arguments.
  static auto* const f =
      tbbFunction<void*(d1::small_object_pool*&, std::size_t, const d1::execution_data&)>(
          "_ZN3tbb6detail2r18allocateERPNS0_2d117small_object_poolEmRKNS2_14execution_dataE");
  return f(pool, bytes, ed);
}

void deallocate(d1::small_object_pool& pool, void* p, std::size_t bytes,
                const d1::execution_data& ed) {
  // As with allocate, the two deallocate overloads need their own strings, here the one that ends
  // in the execution data.
  static auto* const f =
      tbbFunction<void(d1::small_object_pool&, void*, std::size_t, const d1::execution_data&)>(
          "_ZN3tbb6detail2r110deallocateERNS0_2d117small_object_poolEPvmRKNS2_14execution_dataE");
  f(pool, p, bytes, ed);
}

void deallocate(d1::small_object_pool& pool, void* p, std::size_t bytes) {
  static auto* const f = tbbFunction<void(d1::small_object_pool&, void*, std::size_t)>(
      "_ZN3tbb6detail2r110deallocateERNS0_2d117small_object_poolEPvm");
  f(pool, p, bytes);
}

void spawn(d1::task& t, d1::task_group_context& ctx) {
  static auto* const f = tbbFunction<void(d1::task&, d1::task_group_context&)>(
      "_ZN3tbb6detail2r15spawnERNS0_2d14taskERNS2_18task_group_contextE");
  f(t, ctx);
}

void execute_and_wait(d1::task& t, d1::task_group_context& tctx, d1::wait_context& wctx,
                      d1::task_group_context& wgctx) {
  // The two string pieces join into a single name, with "wait_" and "context" meeting in the
  // middle; a space or comma between them would make the lookup fail and end the process.
  static auto* const f = tbbFunction<void(d1::task&, d1::task_group_context&, d1::wait_context&,
                                          d1::task_group_context&)>(
      "_ZN3tbb6detail2r116execute_and_waitERNS0_2d14taskERNS2_18task_group_contextERNS2_12wait_"
      "contextES6_");
  f(t, tctx, wctx, wgctx);
}

void wait(d1::wait_context& wctx, d1::task_group_context& ctx) {
  static auto* const f = tbbFunction<void(d1::wait_context&, d1::task_group_context&)>(
      "_ZN3tbb6detail2r14waitERNS0_2d112wait_contextERNS2_18task_group_contextE");
  f(wctx, ctx);
}

d1::slot_id execution_slot(const d1::execution_data* ed) {
  // The pointer is handed on unchecked, so what a null `ed` means is left to the library.
  static auto* const f = tbbFunction<d1::slot_id(const d1::execution_data*)>(
      "_ZN3tbb6detail2r114execution_slotEPKNS0_2d114execution_dataE");
  return f(ed);
}

void notify_waiters(std::uintptr_t address) {
  static auto* const f = tbbFunction<void(std::uintptr_t)>("_ZN3tbb6detail2r114notify_waitersEm");
  f(address);
}

void observe(d1::task_scheduler_observer& observer, bool state) {
  static auto* const f = tbbFunction<void(d1::task_scheduler_observer&, bool)>(
      "_ZN3tbb6detail2r17observeERNS0_2d123task_scheduler_observerEb");
  f(observer, state);
}

int max_concurrency(const d1::task_arena_base* arena) {
  static auto* const f = tbbFunction<int(const d1::task_arena_base*)>(
      "_ZN3tbb6detail2r115max_concurrencyEPKNS0_2d115task_arena_baseE");
  return f(arena);
}

void isolate_within_arena(d1::delegate_base& d, std::intptr_t isolation) {
  static auto* const f = tbbFunction<void(d1::delegate_base&, std::intptr_t)>(
      "_ZN3tbb6detail2r120isolate_within_arenaERNS0_2d113delegate_baseEl");
  f(d, isolation);
}

void initialize(d1::task_group_context& ctx) {
  // The constructor of task_group_context in oneTBB's headers calls this, so merely creating a
  // context can be what opens the library.
  static auto* const f = tbbFunction<void(d1::task_group_context&)>(
      "_ZN3tbb6detail2r110initializeERNS0_2d118task_group_contextE");
  f(ctx);
}

void destroy(d1::task_group_context& ctx) {
  // Once found, `f` stays valid until the process ends, because lazySymbol never closes a library.
  static auto* const f = tbbFunction<void(d1::task_group_context&)>(
      "_ZN3tbb6detail2r17destroyERNS0_2d118task_group_contextE");
  f(ctx);
}

void reset(d1::task_group_context& ctx) {
  static auto* const f = tbbFunction<void(d1::task_group_context&)>(
      "_ZN3tbb6detail2r15resetERNS0_2d118task_group_contextE");
  f(ctx);
}

bool cancel_group_execution(d1::task_group_context& ctx) {
  static auto* const f = tbbFunction<bool(d1::task_group_context&)>(
      "_ZN3tbb6detail2r122cancel_group_executionERNS0_2d118task_group_contextE");
  return f(ctx);
}

bool is_group_execution_cancelled(d1::task_group_context& ctx) {
  static auto* const f = tbbFunction<bool(d1::task_group_context&)>(
      "_ZN3tbb6detail2r128is_group_execution_cancelledERNS0_2d118task_group_contextE");
  return f(ctx);
}

void throw_exception(d0::exception_id id) {
  static auto* const f = tbbFunction<void(d0::exception_id)>(
      "_ZN3tbb6detail2r115throw_exceptionENS0_2d012exception_idE");
  f(id);
  // The library function leaves by throwing, which a plain void pointer type cannot tell the
  // compiler. This line states that control does not come back, and the exception passes through
  // the forwarder to the caller.
  __builtin_unreachable();
}

// The next two are reached only from builds without NDEBUG, where oneTBB's headers check
// their assertions and notify its profiling hooks.
void call_itt_notify(int type, void* pointer) {
  // Since builds with NDEBUG do not come here, a wrong name in this string would show up only in a
  // debug build, at the first notification.
  static auto* const f =
      tbbFunction<void(int, void*)>("_ZN3tbb6detail2r115call_itt_notifyEiPv");
  f(type, pointer);
}

void assertion_failure(const char* location, int line, const char* expression,
                       const char* comment) {
  static auto* const f = tbbFunction<void(const char*, int, const char*, const char*)>(
      "_ZN3tbb6detail2r117assertion_failureEPKciS3_S3_");
  f(location, line, expression, comment);
  // Reaching this line would be undefined behaviour, so the forwarder depends on the library's
  // function not returning.
  __builtin_unreachable();
}

}  // namespace tbb::detail::r1
