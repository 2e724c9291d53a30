#pragma once

// A first-in-first-out ring with storage made once.

#include <cstddef>
#include <utility>
#include <vector>

namespace libkxsensor {

// First-in-first-out ring whose storage is made once, at construction: pushing and popping
// never allocate.
template <class T>
class FixedRing {
public:
    explicit FixedRing(size_t capacity) : slots_(capacity) {}

    size_t capacity() const { return slots_.size(); }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    bool full() const { return size_ == slots_.size(); }

    // Precondition: not full.
    void pushBack(T value) {
        size_t back = head_ + size_;
        if (back >= slots_.size()) {
            back -= slots_.size();
        }
        slots_[back] = std::move(value);
        ++size_;
    }

    // Precondition: not empty.
    T popFront() {
        T value = std::move(slots_[head_]);
        if (++head_ == slots_.size()) {
            head_ = 0;
        }
        --size_;
        return value;
    }

private:
    std::vector<T> slots_;
    size_t head_ = 0;
    size_t size_ = 0;
};

}  // namespace libkxsensor
