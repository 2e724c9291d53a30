// The continuation that unlocks a sample's buffer, with its blocks kept for reuse.
#include "platform/win/mf/FrameContinuation.hpp"

#include <mutex>
#include <new>
#include <vector>

namespace libkxsensor::pal {

namespace {

// Blocks of one continuation each, kept for reuse up to a bound.
class BlockList {
public:
    static BlockList& instance() {
        static BlockList* list = new BlockList;  // outlives every static that may free a block
        return *list;
    }

    void* take() {
        std::lock_guard lock(mutex_);
        if (blocks_.empty()) {
            return nullptr;
        }
        void* block = blocks_.back();
        blocks_.pop_back();
        return block;
    }

    bool keep(void* block) {
        std::lock_guard lock(mutex_);
        if (blocks_.size() >= kMaxKept) {
            return false;
        }
        blocks_.push_back(block);
        return true;
    }

private:
    static constexpr size_t kMaxKept = 64;

    BlockList() { blocks_.reserve(kMaxKept); }

    std::mutex mutex_;
    std::vector<void*> blocks_;
};

}  // namespace

void FrameContinuation::operator()() const {
    if (auto buffer = std::exchange(buffer_, nullptr)) {
        buffer->Unlock();
    }
}

void* FrameContinuation::operator new(std::size_t size) {
    if (size == sizeof(FrameContinuation)) {
        if (void* block = BlockList::instance().take()) {
            return block;
        }
    }
    return ::operator new(size);
}

void FrameContinuation::operator delete(void* block, std::size_t size) noexcept {
    if (block == nullptr) {
        return;
    }
    if (size != sizeof(FrameContinuation) || !BlockList::instance().keep(block)) {
        ::operator delete(block);
    }
}

}  // namespace libkxsensor::pal
