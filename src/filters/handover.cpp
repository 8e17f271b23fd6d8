/*
 * One mutex guards the entries, the closed flag and the Completions, but tasks run with it
 * released, so a task can itself post. A worker in PostAndWait sleeps on taskDone_ until
 * RunPending or Close marks its own Completion as done.
 */
#include "filters/handover.h"

#include <utility>

HandOverQueue::HandOverQueue() : owner_(std::this_thread::get_id()) {}

HandOverQueue::~HandOverQueue() { Close(); }

void HandOverQueue::Post(Task task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return;
    entries_.push_back(Entry{std::move(task), nullptr});
  }
  taskQueued_.notify_all();
}

bool HandOverQueue::PostAndWait(Task task) {
  if (std::this_thread::get_id() == owner_) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (closed_) return false;
    }
    task();
    return true;
  }
  Completion completion;
  std::unique_lock<std::mutex> lock(mutex_);
  if (closed_) return false;
  entries_.push_back(Entry{std::move(task), &completion});
  taskQueued_.notify_all();
  // The wait gives up the mutex while asleep, so RunPending can take the entry. The predicate
  // matters because notify_all wakes all waiting workers, and each must go on only for its own
  // task.
  taskDone_.wait(lock, [&completion] { return completion.done; });
  return completion.ran;
}

std::size_t HandOverQueue::RunPending() {
  std::size_t count = 0;
  for (;;) {
    Entry entry;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (closed_ || entries_.empty()) return count;
      entry = std::move(entries_.front());
      entries_.pop_front();
    }
    bool ran = false;
    try {
      entry.task();
      ran = true;
    } catch (...) {
      // A failing hand-over must neither end the GUI thread's wait nor leave
      // its worker blocked; the worker learns of it through the result.
    }
    ++count;
    if (entry.completion != nullptr) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        entry.completion->ran = ran;
        // Once the lock is released the worker may return and its Completion is gone, so nothing
        // touches it after this block.
        entry.completion->done = true;
      }
      taskDone_.notify_all();
    }
  }
}

bool HandOverQueue::WaitForTask(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Closing also ends the sleep, but with no entries left the result is false.
  return taskQueued_.wait_for(lock, timeout, [this] { return closed_ || !entries_.empty(); }) &&
         !entries_.empty();
}

void HandOverQueue::Close() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closed_ = true;
    for (Entry& entry : entries_) {
      // ran stays false, which PostAndWait returns. A task already taken by RunPending is no
      // longer listed here; its worker is released when it ends.
      if (entry.completion != nullptr) entry.completion->done = true;
    }
    entries_.clear();
  }
  taskDone_.notify_all();
  taskQueued_.notify_all();
}
