#pragma once

// What the large arguments of one page's calls being handled may hold together (the bound is in
// call_bounds.h). Each page has an allowance of its own: a page that was loaded again, or that
// came back after its web process crashed, starts with none of it held by the calls of the page
// before it, whose late answers go nowhere.

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <utility>

namespace zenvar {

// A shared count: copies of an allowance are the same allowance (the window hands one to every
// call of its page). Any thread.
class ArgumentAllowance {
 public:
  // Gives its bytes back when it goes.
  class Lease {
   public:
    Lease() = default;
    Lease(Lease&& other) noexcept;
    Lease& operator=(Lease&& other) noexcept;
    ~Lease();

   private:
    friend class ArgumentAllowance;
    Lease(std::shared_ptr<std::atomic<std::size_t>> held, std::size_t bytes) : held_(std::move(held)), bytes_(bytes) {}
    void give_back();

    std::shared_ptr<std::atomic<std::size_t>> held_;
    std::size_t bytes_ = 0;
  };

  // A lease of the bytes (an empty one for small arguments, which always pass), or none when
  // the large arguments held already leave no room for these.
  std::optional<Lease> take(std::size_t bytes);
  std::size_t held() const { return held_->load(); }

 private:
  // Shared with the copies and the leases: a command may end after its page has gone.
  std::shared_ptr<std::atomic<std::size_t>> held_ = std::make_shared<std::atomic<std::size_t>>(0);
};

}  // namespace zenvar
