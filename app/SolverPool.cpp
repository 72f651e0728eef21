// The worker threads and their result slots: level `seq` owns slot seq % window until it is
// taken, so the window of levels in flight may never be wider than the slots.
#include "app/SolverPool.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace pelmora {

namespace app {

namespace {

class SolverPool {
 public:
  SolverPool(int workers, const MakeGenerator& makeGenerator, const SolveLevel& solve, int window)
      : makeGenerator_(makeGenerator), solve_(solve), slots_(static_cast<std::size_t>(window)) {
    for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
  }
  ~SolverPool() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }
  SolverPool(const SolverPool&) = delete;
  SolverPool& operator=(const SolverPool&) = delete;

  std::size_t window() const { return slots_.size(); }

  /// Hands over level number `seq` (0 on, in order); at most `window` may be untaken.
  void submit(int seq) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(seq);
    }
    wake_.notify_one();
  }
  /// The outcome of `seq` when it is done (and `wait`: waits for it). Rethrows a worker's error.
  std::optional<LevelOutcome> take(int seq, bool wait) {
    std::unique_lock lock(mutex_);
    Slot& slot = slots_[static_cast<std::size_t>(seq) % slots_.size()];
    if (wait) done_.wait(lock, [&] { return slot.ready; });
    if (!slot.ready) return std::nullopt;
    slot.ready = false;
    if (slot.error) std::rethrow_exception(std::exchange(slot.error, nullptr));
    return std::move(slot.outcome);
  }

 private:
  struct Slot {
    bool ready = false;
    LevelOutcome outcome;
    std::exception_ptr error;
  };

  void work() {
    SolverScratch scratch;   // kept from level to level
    GenerateLevel generate;  // made at the first level: this thread's own world
    std::exception_ptr broken;
    for (;;) {
      int seq = 0;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
        if (stopping_) return;
        seq = jobs_.front();
        jobs_.pop_front();
      }
      LevelOutcome outcome;
      std::exception_ptr error;
      try {
        if (!generate && !broken) {
          try {
            generate = makeGenerator_();
          } catch (...) {
            broken = std::current_exception();  // every level of this worker reports it
          }
        }
        if (broken) std::rethrow_exception(broken);
        outcome = solve_(seq, generate(seq), scratch);
      } catch (...) {
        error = std::current_exception();
      }
      {
        std::lock_guard lock(mutex_);
        Slot& slot = slots_[static_cast<std::size_t>(seq) % slots_.size()];
        slot.outcome = std::move(outcome);
        slot.error = error;
        slot.ready = true;
      }
      done_.notify_all();
    }
  }

  const MakeGenerator& makeGenerator_;
  const SolveLevel& solve_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::deque<int> jobs_;
  std::vector<Slot> slots_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;  // joined by the destructor before the rest goes
};

}  // namespace

void solveInOrder(int total, int jobs, const MakeGenerator& makeGenerator, const SolveLevel& solve,
                  const ReportLevel& report) {
  if (jobs <= 1) {
    GenerateLevel generate = makeGenerator();
    SolverScratch scratch;
    for (int seq = 0; seq < total; ++seq) report(seq, solve(seq, generate(seq), scratch));
    return;
  }
  // Enough levels in flight to keep every worker busy while earlier ones are reported.
  SolverPool pool(jobs, makeGenerator, solve, jobs * 4);
  const int window = static_cast<int>(pool.window());
  int submitted = 0;
  for (int seq = 0; seq < total; ++seq) {
    // Level seq + window would share seq's slot: it is handed over only once seq has been taken.
    while (submitted < total && submitted - seq < window) pool.submit(submitted++);
    report(seq, *pool.take(seq, true));
  }
}

}  // namespace app

}  // namespace pelmora
