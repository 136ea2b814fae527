#pragma once
// What a mutex guards, said so that clang checks it (-Wthread-safety): a
// field GUARDED_BY(m) is touched only with m held, a function that
// REQUIRES(m) is called only so. Other compilers see nothing of it.
#include <mutex>

#if defined(__clang__)
#define RT_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define RT_THREAD_ANNOTATION(x)
#endif

#define CAPABILITY(x) RT_THREAD_ANNOTATION(capability(x))
#define SCOPED_CAPABILITY RT_THREAD_ANNOTATION(scoped_lockable)
#define GUARDED_BY(x) RT_THREAD_ANNOTATION(guarded_by(x))
#define PT_GUARDED_BY(x) RT_THREAD_ANNOTATION(pt_guarded_by(x))
#define REQUIRES(...) RT_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define EXCLUDES(...) RT_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define ACQUIRE(...) RT_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) RT_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define RETURN_CAPABILITY(x) RT_THREAD_ANNOTATION(lock_returned(x))
#define ASSERT_CAPABILITY(x) RT_THREAD_ANNOTATION(assert_capability(x))
#define NO_THREAD_SAFETY_ANALYSIS RT_THREAD_ANNOTATION(no_thread_safety_analysis)

namespace rt {

// A std::mutex that clang's analysis knows as a capability. Lockable, so
// that a std::condition_variable_any waits on it.
class CAPABILITY("mutex") Mutex {
public:
    void lock() ACQUIRE() { m_.lock(); }
    void unlock() RELEASE() { m_.unlock(); }
    // Says that the caller holds it: where the lock was taken out of the
    // analysis's sight (a callback run under it).
    void assertHeld() const ASSERT_CAPABILITY(this) {}

private:
    std::mutex m_;
};

// Holds a Mutex for its scope.
class SCOPED_CAPABILITY MutexLock {
public:
    explicit MutexLock(Mutex& m) ACQUIRE(m) : m_(m) { m_.lock(); }
    ~MutexLock() RELEASE() { m_.unlock(); }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

private:
    Mutex& m_;
};

} // namespace rt
