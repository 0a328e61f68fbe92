// Work shared out by index between the calling thread and a few worker threads that live as long
// as the process, for the writers and readers that split one large piece of work (a sheet's
// rows, a document's body, the sheets of a workbook). Starting a thread costs about half a
// millisecond on a busy machine (its stack mapped, the address space locked meanwhile), as much
// as a piece of the work it would do, so the workers are started once and reused.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace sorvik::platform {

namespace detail {
void run_shared(std::size_t count, void (*call)(void*, std::size_t), void* fn);
}

// Runs fn(0) ... fn(count - 1), each once, and returns when all have run. The calling thread
// takes indices too, and takes every index that no worker has taken, so a call made from inside
// another one (or with every worker busy) never waits for a thread to come free. The indices run
// in any order and on any thread: fn(k) must not wait for fn(j). An exception that leaves fn is
// thrown here once every index taken has run (the first one, when several do).
template <typename Fn>
void run_on_threads(std::size_t count, Fn&& fn) {
    using F = std::remove_reference_t<Fn>;
    detail::run_shared(
        count, [](void* f, std::size_t k) { (*static_cast<F*>(f))(k); },
        const_cast<void*>(static_cast<const void*>(std::addressof(fn))));
}

// Tasks handed to the workers one at a time as they come up (a reader that cuts its input into
// blocks as it goes), then waited for together. wait() runs every task no worker has taken yet on
// the calling thread, so it never waits for a thread to come free. A group left without wait()
// (an exception on the way) drops what no thread has taken and waits for what runs. Tasks run in
// any order and must not wait for each other. An exception that leaves a task
// is thrown by wait() once every task has run (the first one, when several do).
// At most `max_waiting` tasks wait untaken: beyond that run() takes the oldest itself first, so a
// producer faster than the workers holds a bounded amount of work (and memory) in hand.
class TaskGroup {
public:
    explicit TaskGroup(std::size_t max_waiting = static_cast<std::size_t>(-1));
    ~TaskGroup();
    TaskGroup(const TaskGroup&) = delete;
    TaskGroup& operator=(const TaskGroup&) = delete;

    void run(std::function<void()> task);
    void wait();

    struct State;

private:
    std::shared_ptr<State> state_;
};

// The number of worker threads beside the calling one (the cores less one, at most 15; none on
// a machine of one core). Reading it starts nothing.
std::size_t shared_worker_count();

}  // namespace sorvik::platform
