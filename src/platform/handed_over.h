#pragma once
// A value that a queued Qt call carries from a worker thread to the UI
// thread, made known to ThreadSanitizer. Header only.
#include <utility>

#if defined(__SANITIZE_THREAD__)
#define QUOVRA_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QUOVRA_TSAN 1
#endif
#endif
#ifdef QUOVRA_TSAN
#include <sanitizer/tsan_interface.h>
#endif

namespace ui {

// Tells ThreadSanitizer of an order that Qt's event queue gives: Qt is not
// built with the sanitizer, so TSan cannot see it.
namespace handed_over_detail {
#ifdef QUOVRA_TSAN
inline void Release(void* at) { __tsan_release(at); }
inline void Acquire(void* at) { __tsan_acquire(at); }
#else
inline void Release(void*) {}
inline void Acquire(void*) {}
#endif
}  // namespace handed_over_detail

// A value a queued call carries from a worker to the UI thread. The queue
// orders the call's making on the worker before its running (or dropping)
// on the UI thread; without being told, TSan would report the call's
// captures as raced. Each copy releases itself once made and acquires
// before it is read or destroyed: the order the queue gives, and no more.
template <class T>
class HandedOver {
 public:
  explicit HandedOver(T value) : value_(std::move(value)) {}
  HandedOver(HandedOver&& other) noexcept : value_(std::move(other.value_)) { handed_over_detail::Release(this); }
  HandedOver(const HandedOver& other) : value_(other.value_) { handed_over_detail::Release(this); }
  HandedOver& operator=(const HandedOver&) = delete;
  ~HandedOver() { handed_over_detail::Acquire(this); }
  T& get() {
    handed_over_detail::Acquire(this);
    return value_;
  }

 private:
  T value_;
};

}  // namespace ui
