// The memory pages of the XML trees. pugixml takes its nodes, attributes and strings from pages of
// 32 KiB that it asks for one at a time, and a large document (a booklet's body holds some
// hundred thousand elements) touches tens of MiB of fresh pages: one page fault every 4 KiB, which
// cost more than building the tree. Here those pages come from blocks of 32 MiB that ask the
// kernel for transparent huge pages, so a block is faulted in 2 MiB at a time. A page given back
// is reused; a block whose pages are all back is returned to the system, so the memory still
// follows the trees alive (the last block stays mapped with at most its first 4 MiB in memory, so
// that a run of small documents does not map and fault in a block each). The kernel fills each
// 2 MiB page (zeroes it, and on a virtual machine has the host back it) on a worker thread a
// little ahead of the slots handed out, instead of the building thread stopping at its first
// touch. Everything else pugixml asks for (small pieces, the larger strings, the buffer of a
// parsed document) and every request when the system gives no block goes to malloc.
//
// Under AddressSanitizer the pool stays on, and tells the sanitizer what malloc would: a slot is
// addressable only for the bytes asked for while it is handed out, a slot given back waits in a
// quarantine, poisoned, before it is handed out again, and a block is a root region for the leak
// checker (the nodes in it hold the only pointers to their larger strings). So a node used after
// its tree is gone, or a write past a page, is caught in the pool as it would be in malloc's
// memory, and the sanitized tests run the pool every export runs.
#include "platform/xml_pages.h"

#include "platform/sanitizer.h"
#include "platform/thread_share.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#define SORVIK_XML_PAGES 1
#endif

#if SORVIK_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#include <deque>
#endif

namespace sorvik::platform {

#if defined(SORVIK_XML_PAGES)
namespace {

// pugixml's page: its header and 32 KiB of data. A request up to this size takes a slot.
constexpr std::size_t kSlot = 32768 + 256;
constexpr std::size_t kHuge = 2u << 20;
constexpr std::size_t kBlock = 16 * kHuge;
constexpr std::size_t kSlots = kBlock / kSlot;
constexpr std::size_t kKept = 2 * kHuge;  // what an empty last block may keep in memory

struct FreeSlot {
    FreeSlot* next;
};

// What the sanitizer is told (nothing without it).
#if SORVIK_ADDRESS_SANITIZER
constexpr std::size_t kQuarantine = 256;  // slots given back that wait before they are reused
void poison(const void* p, std::size_t n) { ASAN_POISON_MEMORY_REGION(p, n); }
void unpoison(const void* p, std::size_t n) { ASAN_UNPOISON_MEMORY_REGION(p, n); }
void watch_block(const void* base) { __lsan_register_root_region(base, kBlock); }
void unwatch_block(const void* base) { __lsan_unregister_root_region(base, kBlock); }
#else
void poison(const void*, std::size_t) {}
void unpoison(const void*, std::size_t) {}
void watch_block(const void*) {}
void unwatch_block(const void*) {}
#endif

struct Block {
    char* base = nullptr;
    FreeSlot* free = nullptr;  // slots given back
    std::size_t fresh = 0;     // slots never handed out start here
    std::size_t live = 0;
    std::size_t faulted = 0;   // bytes from base asked to be filled ahead of the slots handed out
    bool contains(const void* p) const {
        const char* c = static_cast<const char*>(p);
        return c >= base && c < base + kSlots * kSlot;
    }
};

class Pool {
public:
    void* allocate(std::size_t size) {
        if (size > kSlot / 2 && size <= kSlot) {
            void* p = nullptr;
            Ahead ahead;
            {
                std::lock_guard lock(mutex_);
                p = take_slot(ahead);
                if (p) unpoison(p, size);
            }
            if (ahead.length > 0) fill_beside(ahead);
            if (p) return p;
        }
        return std::malloc(size);
    }

    void deallocate(void* p) {
        if (!p) return;
        {
            std::lock_guard lock(mutex_);
#if SORVIK_ADDRESS_SANITIZER
            if (owned(p)) {
                poison(p, kSlot);
                quarantine_.push_back(p);
                if (quarantine_.size() <= kQuarantine) return;
                p = quarantine_.front();
                quarantine_.pop_front();
            }
#endif
            if (give_back(p)) return;
        }
        std::free(p);
    }

private:
    bool owned(const void* p) const {
        return std::any_of(blocks_.begin(), blocks_.end(), [p](const Block& b) { return b.contains(p); });
    }

    // A slot back on its block's free list; false for memory that is not the pool's.
    bool give_back(void* p) {
        for (auto it = blocks_.begin(); it != blocks_.end(); ++it) {
            if (!it->contains(p)) continue;
            auto* slot = static_cast<FreeSlot*>(p);
            unpoison(slot, sizeof(FreeSlot));
            slot->next = it->free;
            poison(slot, kSlot);
            it->free = slot;
            if (--it->live == 0) release(it);
            return true;
        }
        return false;
    }

    void release(std::vector<Block>::iterator it) {
        if (blocks_.size() > 1) {
            unwatch_block(it->base);
            unpoison(it->base, kBlock);  // the addresses may be mapped again, by anyone
            munmap(it->base, kBlock);
            blocks_.erase(it);
            return;
        }
        if (it->fresh * kSlot > kKept) {
            madvise(it->base, kBlock, MADV_DONTNEED);
            it->fresh = 0;
            it->free = nullptr;
            it->faulted = 0;
        }
    }

    // A range of a block to be filled by another thread.
    struct Ahead {
        char* from = nullptr;
        std::size_t length = 0;
    };

    // The next 2 MiB page of the block, once the slots handed out come within kAhead of what was
    // asked to be filled so far.
    static void plan_ahead(Block& b, Ahead& ahead) {
        constexpr std::size_t kAhead = 2 * kHuge;
        const std::size_t used = b.fresh * kSlot;
        if (b.faulted >= kSlots * kSlot || used + kAhead <= b.faulted) return;
        const std::size_t from = std::max(b.faulted, (used + kHuge - 1) & ~(kHuge - 1));
        const std::size_t to = std::min(from + kHuge, kSlots * kSlot);
        b.faulted = to;
        if (to > from) ahead = {b.base + from, to - from};
    }

    void* take_slot(Ahead& ahead) {
        for (Block& b : blocks_) {
            if (b.free) {
                FreeSlot* s = b.free;
                unpoison(s, sizeof(FreeSlot));
                b.free = s->next;
                ++b.live;
                return s;
            }
            if (b.fresh < kSlots) {
                ++b.live;
                void* p = b.base + kSlot * b.fresh++;
                plan_ahead(b, ahead);
                return p;
            }
        }
        char* base = map_block();
        if (!base) return nullptr;
        Block b;
        b.base = base;
        b.fresh = 1;
        b.live = 1;
        plan_ahead(b, ahead);
        blocks_.push_back(b);
        return base;
    }

    // Only a hint, taken by a worker when one is free: the range is never written here (the
    // kernel fills what is not yet in memory and leaves the rest as it is), so a block let go
    // meanwhile comes to no harm, and a fill that comes too late costs nothing.
    static void fill_beside(const Ahead& ahead) {
#if defined(MADV_POPULATE_WRITE)
        static TaskGroup* const fills = new TaskGroup;  // never waited for nor destroyed
        fills->run([ahead] { madvise(ahead.from, ahead.length, MADV_POPULATE_WRITE); });
#else
        (void)ahead;
#endif
    }

    // A block aligned to the huge page size, so that each of its 2 MiB pieces can be one.
    static char* map_block() {
        void* raw = mmap(nullptr, kBlock + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (raw == MAP_FAILED) return nullptr;
        const auto start = reinterpret_cast<std::uintptr_t>(raw);
        const std::uintptr_t aligned = (start + kHuge - 1) & ~(kHuge - 1);
        if (aligned > start) munmap(raw, aligned - start);
        const std::uintptr_t end = start + kBlock + kHuge;
        if (end > aligned + kBlock) munmap(reinterpret_cast<void*>(aligned + kBlock), end - (aligned + kBlock));
        char* base = reinterpret_cast<char*>(aligned);
#if defined(MADV_HUGEPAGE)
        madvise(base, kBlock, MADV_HUGEPAGE);  // a hint: without it the block works in small pages
#endif
        poison(base, kBlock);
        watch_block(base);
        return base;
    }

    std::mutex mutex_;
    std::vector<Block> blocks_;
#if SORVIK_ADDRESS_SANITIZER
    std::deque<void*> quarantine_;  // oldest first
#endif
};

// Never destroyed: trees of static objects may give their pages back after the exit handlers ran.
Pool& pool() {
    static Pool* const p = new Pool;
    return *p;
}

void* allocate_page(std::size_t size) { return pool().allocate(size); }
void deallocate_page(void* p) { pool().deallocate(p); }

}  // namespace
#endif

bool xml_page_pool_in_use() {
#if defined(SORVIK_XML_PAGES)
    return pugi::get_memory_allocation_function() == &allocate_page &&
           pugi::get_memory_deallocation_function() == &deallocate_page;
#else
    return false;
#endif
}

void use_xml_page_pool() {
#if defined(SORVIK_XML_PAGES)
    // Once. A tree made earlier took malloc's memory, which deallocate_page hands back to free.
    static const bool installed = [] {
        pool();
        pugi::set_memory_management_functions(allocate_page, deallocate_page);
        return true;
    }();
    (void)installed;
#endif
}

namespace {
// Set before main, while no other thread can be taking or giving back a page: pugixml's two
// functions are plain globals, and a page must never go from the pool to free().
const bool g_set_at_start = (use_xml_page_pool(), true);
}  // namespace

}  // namespace sorvik::platform
