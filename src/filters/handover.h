// Work that a worker thread hands to the GUI thread.
//
// A worker must never touch a window. What it wants shown (a grid row, an
// intermediate image, a message) it packs into a task and posts here; the
// GUI thread runs the queued tasks, in the order they were posted, while it
// waits for the worker. Post() returns at once; PostAndWait() returns only
// after the GUI thread has run the task, so that whatever the task shows is
// on screen before the worker goes on.
//
// WorkerLink bundles this queue with the progress sink: it is everything a
// worker shares with the GUI thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "filters/progress.h"

class HandOverQueue {
 public:
  using Task = std::function<void()>;

  // The constructing thread is the one that runs the tasks (the GUI thread).
  HandOverQueue();
  // Closes the queue: a worker still waiting is released.
  ~HandOverQueue();
  HandOverQueue(const HandOverQueue&) = delete;
  HandOverQueue& operator=(const HandOverQueue&) = delete;

  // Worker side. Post queues the task and returns; a closed queue drops it.
  void Post(Task task);
  // Queues the task and blocks until the GUI thread has run it. True when it
  // ran; false when the queue was closed first (the task is then dropped).
  // Called on the GUI thread itself, it runs the task at once: waiting for
  // itself would never end.
  bool PostAndWait(Task task);

  // GUI side. Runs every queued task, oldest first, including tasks that
  // the running ones post; returns how many ran.
  std::size_t RunPending();
  // Sleeps until a task is queued or the timeout has passed; true when a
  // task is waiting.
  bool WaitForTask(std::chrono::milliseconds timeout);
  // From now on nothing runs: queued tasks are dropped, waiting workers are
  // released with false, and later posts are dropped.
  void Close();

 private:
  struct Completion {
    bool done = false;
    bool ran = false;
  };
  struct Entry {
    Task task;
    Completion* completion;  // null for Post; lives on the waiting worker's stack
  };

  std::thread::id owner_;
  std::mutex mutex_;
  std::condition_variable taskQueued_;
  std::condition_variable taskDone_;
  std::deque<Entry> entries_;
  bool closed_ = false;
};

// A worker's whole connection to the GUI thread: progress and abort through
// the sink interface, everything else through the hand-over queue. Create
// it on the GUI thread.
class WorkerLink : public ProgressSink {
 public:
  HandOverQueue& HandOvers() { return handOvers_; }

 private:
  HandOverQueue handOvers_;
};
