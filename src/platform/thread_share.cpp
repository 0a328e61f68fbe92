#include "platform/thread_share.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace sorvik::platform {

namespace detail {

// Work that the pool's threads take a piece of at a time.
struct Source {
    virtual ~Source() = default;
    // Runs one piece; false when none was left to take.
    virtual bool take_one() = 0;
    // Nothing left to take for now (checked under the pool's lock before the pool lets it go).
    virtual bool exhausted() = 0;
};

}  // namespace detail

namespace {

using detail::Source;

class Pool {
public:
    static Pool& instance() {
        // Never destroyed: the workers wait on it until the process ends.
        static Pool* pool = new Pool;
        return *pool;
    }

    // Read once: the C library asks the system each time (a file read on Linux).
    static std::size_t size() {
        static const std::size_t n = [] {
            const unsigned cores = std::thread::hardware_concurrency();
            return cores > 1 ? std::min<std::size_t>(cores - 1, 15) : std::size_t{0};
        }();
        return n;
    }

    // Makes the source's pieces available to the workers and has up to `helpers` of them come:
    // idle ones are woken, and as many as are missing are started here (a worker, once started,
    // stays for the next calls).
    void offer(const std::shared_ptr<Source>& source, std::size_t helpers) {
        std::size_t wake = 0, start = 0;
        {
            std::lock_guard lock(mutex_);
            if (std::find(open_.begin(), open_.end(), source) == open_.end()) open_.push_back(source);
            wake = std::min(helpers, idle_);
            start = std::min(helpers - wake, size() - workers_);
            workers_ += start;
        }
        for (std::size_t i = 0; i < wake; ++i) wake_.notify_one();
        for (std::size_t i = 0; i < start; ++i) {
            try {
                std::thread([this] { work(); }).detach();
            } catch (const std::system_error&) {
                std::lock_guard lock(mutex_);
                workers_ -= start - i;  // the ones started do the work, with the caller
                break;
            }
        }
    }

    // Lets the source go once it has nothing left to take.
    void withdraw(const std::shared_ptr<Source>& source) {
        std::lock_guard lock(mutex_);
        if (!source->exhausted()) return;
        const auto it = std::find(open_.begin(), open_.end(), source);
        if (it != open_.end()) open_.erase(it);
    }

private:
    void work() {
        for (;;) {
            std::shared_ptr<Source> source;
            {
                std::unique_lock lock(mutex_);
                ++idle_;
                wake_.wait(lock, [this] { return !open_.empty(); });
                --idle_;
                // The oldest first; it stays open for the others until nothing is left in it.
                source = open_.front();
            }
            while (source->take_one()) {
            }
            withdraw(source);
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::shared_ptr<Source>> open_;  // sources that may have pieces left
    std::size_t workers_ = 0;                    // started (or being started)
    std::size_t idle_ = 0;                       // waiting for work
};

// One call of run_on_threads: its indices are taken one at a time by whoever comes (the caller,
// any idle worker), so no index waits for a particular thread.
struct Batch final : Source {
    void (*call)(void*, std::size_t) = nullptr;
    void* fn = nullptr;
    std::size_t count = 0;
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    std::mutex mutex;  // guards `error` and the wait for the last index
    std::condition_variable finished;
    std::exception_ptr error;

    bool take_one() override {
        const std::size_t k = next.fetch_add(1);
        if (k >= count) return false;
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
        return true;
    }
    bool exhausted() override { return next.load() >= count; }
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
    auto batch = std::make_shared<Batch>();
    batch->call = call;
    batch->fn = fn;
    batch->count = count;
    pool.offer(batch, std::min(count - 1, Pool::size()));
    while (batch->take_one()) {
    }
    pool.withdraw(batch);
    std::unique_lock lock(batch->mutex);
    batch->finished.wait(lock, [&] { return batch->done.load() == count; });
    if (batch->error) std::rethrow_exception(batch->error);
}

}  // namespace detail

struct TaskGroup::State final : detail::Source {
    std::mutex mutex;
    std::condition_variable idle;
    std::deque<std::function<void()>> waiting;
    std::size_t running = 0;
    std::size_t max_waiting = 0;
    std::exception_ptr error;

    bool take_one() override {
        std::function<void()> task;
        {
            std::lock_guard lock(mutex);
            if (waiting.empty()) return false;
            task = std::move(waiting.front());
            waiting.pop_front();
            ++running;
        }
        run_task(task);
        std::lock_guard lock(mutex);
        if (--running == 0 && waiting.empty()) idle.notify_all();
        return true;
    }
    bool exhausted() override {
        std::lock_guard lock(mutex);
        return waiting.empty();
    }
    void run_task(const std::function<void()>& task) {
        try {
            task();
        } catch (...) {
            std::lock_guard lock(mutex);
            if (!error) error = std::current_exception();
        }
    }
    void wait_idle() {
        std::unique_lock lock(mutex);
        idle.wait(lock, [this] { return running == 0 && waiting.empty(); });
    }
};

TaskGroup::TaskGroup(std::size_t max_waiting) : state_(std::make_shared<State>()) {
    state_->max_waiting = std::max<std::size_t>(max_waiting, 1);
}

TaskGroup::~TaskGroup() {
    // Left without wait() (an exception on the way): what no thread has taken is dropped, what
    // runs is waited for, since it uses what the caller is about to free.
    {
        std::lock_guard lock(state_->mutex);
        state_->waiting.clear();
    }
    state_->wait_idle();
    if (Pool::size() > 0) Pool::instance().withdraw(state_);
}

void TaskGroup::run(std::function<void()> task) {
    if (Pool::size() == 0) {
        state_->run_task(task);  // no worker: at once, here
        return;
    }
    for (;;) {
        {
            std::lock_guard lock(state_->mutex);
            if (state_->waiting.size() < state_->max_waiting) {
                state_->waiting.push_back(std::move(task));
                break;
            }
        }
        state_->take_one();  // enough waits already: the oldest is done here
    }
    Pool::instance().offer(state_, 1);
}

void TaskGroup::wait() {
    while (state_->take_one()) {
    }
    state_->wait_idle();
    if (Pool::size() > 0) Pool::instance().withdraw(state_);
    std::exception_ptr error;
    {
        std::lock_guard lock(state_->mutex);
        std::swap(error, state_->error);
    }
    if (error) std::rethrow_exception(error);
}

std::size_t shared_worker_count() { return Pool::size(); }

}  // namespace sorvik::platform
