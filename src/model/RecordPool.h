#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace vexa {

// Memory for records made by the thousand that go together, as the options of a chain do:
// taken from the system in blocks growing from 64 KiB (a small chain stays small) to 2 MiB,
// which it may back with large pages, so that
// filling the memory faults once a block rather than once every 4 KiB page (a chain of
// 20,000 options fills some 15 MB), and handed out in order. Nothing is given back before
// the pool goes, with the last record made in it (see PoolAllocator): a pool is for
// records that are made once and kept, not for records made and dropped.
// One thread at a time takes from a pool.
class RecordPool {
public:
    static constexpr std::size_t kBlock = std::size_t{2} << 20;
    static constexpr std::size_t kFirstBlock = std::size_t{64} << 10;

    RecordPool() = default;
    RecordPool(const RecordPool&) = delete;
    RecordPool& operator=(const RecordPool&) = delete;
    ~RecordPool();

    // `bytes` of memory aligned to `align` (a power of two); throws std::bad_alloc when the
    // system has none, or for more than a block.
    void* take(std::size_t bytes, std::size_t align);

private:
    struct Block {
        void* start;
        std::size_t size;
    };
    std::vector<Block> blocks_;
    char* next_ = nullptr;
    char* end_ = nullptr;
};

// An allocator for std::allocate_shared that takes from a pool. Every record holds the
// pool it came from, so the pool lasts as long as any of them.
template <class T> class PoolAllocator {
public:
    using value_type = T;

    explicit PoolAllocator(std::shared_ptr<RecordPool> pool) : pool_(std::move(pool)) {}
    template <class U>
    PoolAllocator(const PoolAllocator<U>& other) // NOLINT(google-explicit-constructor)
        : pool_(other.pool()) {}

    T* allocate(std::size_t n) { return static_cast<T*>(pool_->take(n * sizeof(T), alignof(T))); }
    // The memory goes back with the pool.
    void deallocate(T*, std::size_t) noexcept {}

    const std::shared_ptr<RecordPool>& pool() const { return pool_; }
    template <class U> bool operator==(const PoolAllocator<U>& other) const { return pool_ == other.pool(); }

private:
    std::shared_ptr<RecordPool> pool_;
};

// Advises the system to back the whole large pages within [start, start + bytes) with
// large pages, for memory about to be filled for the first time; nothing where the
// system has none.
void adviseLargePages(void* start, std::size_t bytes);

} // namespace vexa
