#pragma once
// Shared objects whose storage outlives them: when the last holder of a Take()n object lets go,
// the object goes back to its pool as it is, vectors and strings keeping their capacity, and the
// next Take hands it out again for the caller to overwrite. The shared pointer's control block is
// recycled the same way. So an asset loaded again and again (a timeline, a voice) reaches a size
// at which loading allocates nothing.
//
//   Recycler<TimelineAsset>& pool = ...;   // lives as long as the process: deleters point at it
//   std::shared_ptr<TimelineAsset> a = pool.Take();  // overwrite every field before use
//
// `drop` is called on an object as it returns: it must let go of whatever the object holds that
// should not stay alive in the pool (other shared objects), and keep the rest. With `worth`, Take
// hands out the waiting object worth most (the one with the most storage, say) rather than the
// last returned.
#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace engine {

template <class T>
class Recycler {
 public:
  using Drop = void (*)(T&);
  using Worth = size_t (*)(const T&);
  explicit Recycler(Drop drop = nullptr, Worth worth = nullptr) : drop_(drop), worth_(worth) {
    free_.reserve(kReserve);
    blocks_.reserve(kReserve);
  }
  Recycler(const Recycler&) = delete;
  Recycler& operator=(const Recycler&) = delete;

  std::shared_ptr<T> Take() {
    T* object = nullptr;
    {
      std::lock_guard lock(mutex_);
      if (!free_.empty()) {
        auto best = free_.end() - 1;
        if (worth_)
          for (auto it = free_.begin(); it != free_.end(); ++it)
            if (worth_(**it) > worth_(**best)) best = it;
        object = *best;
        free_.erase(best);
      }
    }
    if (!object) object = new T();
    return std::shared_ptr<T>(object, Deleter{this}, Allocator<T>{this});
  }

  // Objects waiting in the pool (for tests).
  size_t Idle() const {
    std::lock_guard lock(mutex_);
    return free_.size();
  }

 private:
  static constexpr size_t kReserve = 16;

  struct Deleter {
    Recycler* pool;
    void operator()(T* object) const { pool->Return(object); }
  };

  // Hands the control block (the only thing allocated through it) a recycled block of its size.
  template <class U>
  struct Allocator {
    using value_type = U;
    Recycler* pool;
    explicit Allocator(Recycler* p) : pool(p) {}
    template <class V>
    Allocator(const Allocator<V>& other) : pool(other.pool) {}
    U* allocate(size_t n) { return static_cast<U*>(pool->Block(n * sizeof(U))); }
    void deallocate(U* p, size_t n) { pool->Unblock(p, n * sizeof(U)); }
    template <class V>
    bool operator==(const Allocator<V>& other) const { return pool == other.pool; }
  };

  void Return(T* object) {
    if (drop_) drop_(*object);
    std::lock_guard lock(mutex_);
    free_.push_back(object);
  }

  void* Block(size_t size) {
    {
      std::lock_guard lock(mutex_);
      if (size == blockSize_ && !blocks_.empty()) {
        void* b = blocks_.back();
        blocks_.pop_back();
        return b;
      }
    }
    return ::operator new(size);
  }

  void Unblock(void* block, size_t size) {
    std::lock_guard lock(mutex_);
    if (blockSize_ == 0) blockSize_ = size;
    if (size == blockSize_) {
      blocks_.push_back(block);
      return;
    }
    ::operator delete(block);
  }

  Drop drop_;
  Worth worth_;
  mutable std::mutex mutex_;
  std::vector<T*> free_;
  std::vector<void*> blocks_;
  size_t blockSize_ = 0;
};

}  // namespace engine
