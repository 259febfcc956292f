#include "model/RecordPool.h"

#include <cstdint>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace vexa {
namespace {

constexpr std::size_t kLargePage = RecordPool::kBlock;

#if defined(__linux__)
// kBlock bytes aligned to a large page: mapped with a large page's room to spare, which is
// then given back on either side.
void* mapBlock() {
    const std::size_t mapped = RecordPool::kBlock + kLargePage;
    void* p = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t aligned = (at + kLargePage - 1) & ~(std::uintptr_t{kLargePage} - 1);
    if (aligned > at) munmap(p, aligned - at);
    const std::uintptr_t tail = aligned + RecordPool::kBlock;
    if (tail < at + mapped) munmap(reinterpret_cast<void*>(tail), at + mapped - tail);
    void* block = reinterpret_cast<void*>(aligned);
    adviseLargePages(block, RecordPool::kBlock);
    return block;
}
#endif

} // namespace

RecordPool::~RecordPool() {
    for (const Block& b : blocks_) {
#if defined(__linux__)
        if (b.size == kBlock) {
            munmap(b.start, b.size);
            continue;
        }
#endif
        ::operator delete(b.start);
    }
}

void* RecordPool::take(std::size_t bytes, std::size_t align) {
    const auto aligned = [&] {
        const auto at = reinterpret_cast<std::uintptr_t>(next_);
        return (at + align - 1) & ~(std::uintptr_t{align} - 1);
    };
    if (next_ == nullptr || aligned() + bytes > reinterpret_cast<std::uintptr_t>(end_)) {
        blocks_.reserve(blocks_.size() + 1);
        // A small chain takes small blocks: the first is kFirstBlock, each next one twice
        // the last, up to the large page's size, from which on blocks are large pages.
        std::size_t size = kFirstBlock;
        while (size < kBlock && (size <= (blocks_.empty() ? 0 : blocks_.back().size) || size < bytes + align))
            size *= 2;
        void* block = nullptr;
#if defined(__linux__)
        block = size == kBlock ? mapBlock() : ::operator new(size);
#else
        block = ::operator new(size);
#endif
        blocks_.push_back({block, size});
        next_ = static_cast<char*>(block);
        end_ = next_ + size;
        if (aligned() + bytes > reinterpret_cast<std::uintptr_t>(end_)) throw std::bad_alloc();
    }
    const std::uintptr_t at = aligned();
    next_ = reinterpret_cast<char*>(at + bytes);
    return reinterpret_cast<void*>(at);
}

void adviseLargePages(void* start, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    const auto at = reinterpret_cast<std::uintptr_t>(start);
    const std::uintptr_t from = (at + kLargePage - 1) & ~(std::uintptr_t{kLargePage} - 1);
    const std::uintptr_t to = (at + bytes) & ~(std::uintptr_t{kLargePage} - 1);
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    (void)start;
    (void)bytes;
#endif
}

} // namespace vexa
