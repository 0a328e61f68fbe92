#include "platform/thread_share.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace sorvik::platform {

namespace {

// One call of run_on_threads: its indices are taken one at a time by whoever comes (the caller,
// any idle worker), so no index waits for a particular thread.
struct Batch {
    void (*call)(void*, std::size_t) = nullptr;
    void* fn = nullptr;
    std::size_t count = 0;
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    std::mutex mutex;  // guards `error` and the wait for the last index
    std::condition_variable finished;
    std::exception_ptr error;

    // Runs indices until none is left.
    void take_indices() {
        for (std::size_t k = next.fetch_add(1); k < count; k = next.fetch_add(1)) {
            try {
                call(fn, k);
            } catch (...) {
                std::lock_guard lock(mutex);
                if (!error) error = std::current_exception();
            }
            if (done.fetch_add(1) + 1 == count) {
                std::lock_guard lock(mutex);
                finished.notify_all();
            }
        }
    }
    bool exhausted() const { return next.load() >= count; }
};

class Pool {
public:
    static Pool& instance() {
        // Never destroyed: the workers wait on it until the process ends.
        static Pool* pool = new Pool;
        return *pool;
    }

    static std::size_t size() {
        const unsigned cores = std::thread::hardware_concurrency();
        return cores > 1 ? std::min<std::size_t>(cores - 1, 15) : 0;
    }

    void start() {
        std::call_once(started_, [this] {
            const std::size_t n = size();
            if (n == 0) return;
            try {
                std::thread([this, n] {
                    for (std::size_t i = 0; i < n; ++i) {
                        try {
                            std::thread([this] { work(); }).detach();
                        } catch (const std::system_error&) {
                            return;  // the ones started do the work
                        }
                    }
                }).detach();
            } catch (const std::system_error&) {
                // No worker at all: the callers do their work themselves.
            }
        });
    }

    void offer(const std::shared_ptr<Batch>& batch, std::size_t helpers) {
        {
            std::lock_guard lock(mutex_);
            open_.push_back(batch);
        }
        for (std::size_t i = 0; i < helpers; ++i) wake_.notify_one();
    }

    void withdraw(const Batch* batch) {
        std::lock_guard lock(mutex_);
        const auto it = std::find_if(open_.begin(), open_.end(), [&](const auto& b) { return b.get() == batch; });
        if (it != open_.end()) open_.erase(it);
    }

private:
    void work() {
        for (;;) {
            std::shared_ptr<Batch> batch;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return !open_.empty(); });
                // The oldest batch first; it stays open for the others until it has no index left.
                batch = open_.front();
                if (batch->exhausted()) {
                    open_.erase(open_.begin());
                    continue;
                }
            }
            batch->take_indices();
            withdraw(batch.get());
        }
    }

    std::once_flag started_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::shared_ptr<Batch>> open_;  // batches that may have indices left
};

}  // namespace

namespace detail {

void run_shared(std::size_t count, void (*call)(void*, std::size_t), void* fn) {
    if (count == 0) return;
    if (count == 1 || Pool::size() == 0) {
        for (std::size_t k = 0; k < count; ++k) call(fn, k);
        return;
    }
    Pool& pool = Pool::instance();
    pool.start();
    auto batch = std::make_shared<Batch>();
    batch->call = call;
    batch->fn = fn;
    batch->count = count;
    pool.offer(batch, std::min(count - 1, Pool::size()));
    batch->take_indices();
    pool.withdraw(batch.get());
    std::unique_lock lock(batch->mutex);
    batch->finished.wait(lock, [&] { return batch->done.load() == count; });
    if (batch->error) std::rethrow_exception(batch->error);
}

}  // namespace detail

std::size_t shared_worker_count() { return Pool::size(); }

void start_shared_workers() {
    if (Pool::size() > 0) Pool::instance().start();
}

}  // namespace sorvik::platform
