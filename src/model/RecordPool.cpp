#include "model/RecordPool.h"

#include <cstdint>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace vexa {
namespace {

constexpr std::size_t kLargePage = RecordPool::kBlock;

// `p` moved up to the next multiple of `align` (a power of two).
char* alignUp(char* p, std::size_t align) {
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    return p + ((align - at % align) % align);
}

#if defined(__linux__)
// kBlock bytes aligned to a large page: mapped with a large page's room to spare, which is
// then given back on either side.
void* mapBlock() {
    const std::size_t mapped = RecordPool::kBlock + kLargePage;
    void* p = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    char* const start = static_cast<char*>(p);
    char* const block = alignUp(start, kLargePage);
    if (block > start) munmap(start, static_cast<std::size_t>(block - start));
    char* const tail = block + RecordPool::kBlock;
    if (tail < start + mapped) munmap(tail, static_cast<std::size_t>(start + mapped - tail));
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
    // Whether `bytes` aligned to `align` fit in what is left of the block.
    const auto fits = [&] {
        return next_ != nullptr &&
               static_cast<std::size_t>(end_ - next_) >= bytes + (alignUp(next_, align) - next_);
    };
    if (!fits()) {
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
        if (!fits()) throw std::bad_alloc();
    }
    char* const at = alignUp(next_, align);
    next_ = at + bytes;
    return at;
}

void adviseLargePages(void* start, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (bytes < kLargePage) return; // no whole large page within
    char* const first = static_cast<char*>(start);
    char* const from = alignUp(first, kLargePage);
    char* const end = first + bytes;
    // The last whole large page ends where the end rounds down to a large page.
    char* const to = end - reinterpret_cast<std::uintptr_t>(end) % kLargePage;
    if (to > from) madvise(from, static_cast<std::size_t>(to - from), MADV_HUGEPAGE);
#else
    (void)start;
    (void)bytes;
#endif
}

} // namespace vexa
