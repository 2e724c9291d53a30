// Ending an object's own thread from whichever thread ends the object, that thread included.
#pragma once

#include <thread>

namespace libkxsensor {

// Joins the thread; called on that thread itself (its body dropped the last reference to its
// owner, or stopped the owner from a callback) it lets the thread go instead, and the body must
// touch nothing of the owner again.
inline void joinOrLetGo(std::thread& thread) {
    if (!thread.joinable()) {
        return;
    }
    if (thread.get_id() == std::this_thread::get_id()) {
        thread.detach();
    } else {
        thread.join();
    }
}

}  // namespace libkxsensor
