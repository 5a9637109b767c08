#pragma once

// fork() in a test only while no other thread runs. The child gets a copy of every lock as it
// was at that moment: one that another thread held then (the C library's, the sanitizers'
// allocator's) stays taken in the child for ever, and the child waits on it at its first
// allocation. A child that only makes system calls until it execs or ends needs none of this.

#include <sys/types.h>

#include <chrono>
#include <functional>

namespace zenvar::testing {

class FakeHttpsServer;

// Forks once no other thread of the process may run (the launcher's starter of programs, which
// then waits holding no lock, aside), giving threads that are ending up to `patience` to go.
// When others still run, the test fails naming them and no child is made: -1.
pid_t fork_single_threaded(std::chrono::milliseconds patience = std::chrono::seconds(10));

// Runs `child` in a forked child that the test's fake server answers: the server's threads end
// for the fork, the child serves from its own copy (same port, same routes; what it is asked is
// recorded there only), and the parent's server serves again once the child has ended. The
// child ends where `child` ends it, else with exit code 0. `while_running`, when given, runs in
// this process with the child's id before the child is waited for. Gives the child's wait
// status, or -1 when no child was made.
int run_child_served_by(FakeHttpsServer& server, const std::function<void()>& child,
                        const std::function<void(pid_t)>& while_running = {});

}  // namespace zenvar::testing
