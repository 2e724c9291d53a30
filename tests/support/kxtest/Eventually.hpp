#pragma once

// Waiting, with a bound, for what another thread does.

#include <chrono>
#include <functional>

namespace kxtest {

// Waits until the condition holds, at most the time given.
bool eventually(const std::function<bool()>& condition,
                std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));

}  // namespace kxtest
