// Submitted usbfs URBs of an emulated device: completion, reaping, cancelling and the node's poll state.
#include "kxemu/UrbQueue.hpp"

#include <umockdev.h>

#include <fcntl.h>
#include <linux/usbdevice_fs.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "UsbfsIoctl.hpp"

namespace kxemu {

namespace {
constexpr size_t kFifoSize = 4096;
}  // namespace

usbdevfs_urb& SubmittedUrb::urb() const { return *reinterpret_cast<usbdevfs_urb*>(data->data); }

// Drops the two references a submitted URB carries. Copying a SubmittedUrb between queues does not
// touch the counts, so release must run once for each URB, when it leaves the queues for good.
void SubmittedUrb::release() const {
    umockdev_ioctl_data_unref(data);
    g_object_unref(client);
}

UrbQueue::~UrbQueue() { releaseAll(); }

bool UrbQueue::createPollNode(const std::string& path) {
    // A FIFO kept full is never ready to write: libusb's poll on the node wakes only while
    // URBs wait to be reaped (the node umockdev makes would always be ready).
    g_autofree gchar* directory = g_path_get_dirname(path.c_str());
    g_mkdir_with_parents(directory, 0755);
    // mkfifo fails on a path that exists, so a leftover node is removed first.
    unlink(path.c_str());
    if (mkfifo(path.c_str(), 0666) != 0) {
        return false;
    }
    // Opening for both directions needs no peer and keeps a reader present, so writes do not fail
    // for want of one. O_NONBLOCK lets the fill and drain loops end with an error instead of
    // blocking.
    fifo_ = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fifo_ < 0) {
        return false;
    }
    fcntl(fifo_, F_SETPIPE_SZ, kFifoSize);
    static char page[kFifoSize];
    // Writes until the FIFO refuses more, so it ends up full even if its capacity is larger than
    // the size asked for.
    while (write(fifo_, page, sizeof page) > 0) {
    }
    return true;
}

void UrbQueue::complete(SubmittedUrb urb, int status, int actual) {
    finish(urb, status, actual);
    updatePollState();
}

// Only queues the result; the caller has to run updatePollState afterwards. Loops use this to
// settle many URBs with one update, while complete does both for a single URB.
void UrbQueue::finish(SubmittedUrb urb, int status, int actual) {
    urb.urb().status = status;
    urb.urb().actual_length = actual;
    ready_.push_back(urb);
}

void UrbQueue::awaitReport(SubmittedUrb urb) { awaitingReport_.push_back(urb); }

// Unlike URBs in awaitingReport_, held ones are not answered by deliverReports; they end by
// discard, endUnanswered or the clean-up methods.
void UrbQueue::hold(SubmittedUrb urb) { held_.push_back(urb); }

// Pairs the oldest report with the oldest waiting URB until either side runs out; reports left
// over stay in the caller's queue. With three reports and two URBs, one report remains.
uint64_t UrbQueue::deliverReports(std::deque<std::vector<uint8_t>>& reports) {
    uint64_t delivered = 0;
    while (!reports.empty() && !awaitingReport_.empty()) {
        const SubmittedUrb pending = awaitingReport_.front();
        awaitingReport_.pop_front();
        const std::vector<uint8_t> report = std::move(reports.front());
        reports.pop_front();
        usbdevfs_urb& urb = pending.urb();
        // A report larger than the buffer, say 64 bytes for 32, is used up: its URB ends with
        // -EOVERFLOW, and the report is not counted as delivered.
        if (report.size() > static_cast<size_t>(urb.buffer_length)) {
            finish(pending, -EOVERFLOW, 0);
            continue;
        }
        // An empty vector may have a null data pointer, which memcpy must not get. The URB still
        // completes, with length 0.
        if (!report.empty()) {
            std::memcpy(urb.buffer, report.data(), report.size());
        }
        ++delivered;
        finish(pending, 0, static_cast<int>(report.size()));
    }
    updatePollState();
    return delivered;
}

// Hands the client its own oldest finished URB. False means that it has none ready, and then the
// request is left unanswered here.
bool UrbQueue::reap(UMockdevIoctlClient* client) {
    const auto found = std::find_if(ready_.begin(), ready_.end(),
                                    [client](const SubmittedUrb& pending) { return pending.client == client; });
    if (found == ready_.end()) {
        updatePollState();
        return false;
    }
    // The copy is taken because erase invalidates the iterator. The poll state comes after the
    // erase, so that reaping the last URB fills the FIFO again.
    const SubmittedUrb pending = *found;
    ready_.erase(found);
    updatePollState();
    // The client's pointer to its URB; setting it flushes the URB and its buffer back.
    g_autoptr(UMockdevIoctlData) pointer = resolveArgument<void*>(client);
    umockdev_ioctl_data_set_ptr(pointer, 0, pending.data);
    pending.release();
    return true;
}

bool UrbQueue::discard(UMockdevIoctlClient* client) {
    // The argument is the URB's address in the client's memory; it is compared with client_addr
    // and not dereferenced.
    const auto address = *reinterpret_cast<unsigned long*>(umockdev_ioctl_client_get_arg(client)->data);
    for (auto* queue : {&awaitingReport_, &held_}) {
        const auto found = std::find_if(queue->begin(), queue->end(), [&](const SubmittedUrb& pending) {
            return pending.client == client && pending.data->client_addr == address;
        });
        if (found != queue->end()) {
            const SubmittedUrb pending = *found;
            queue->erase(found);
            // A cancelled URB still has to be reaped, so it moves to ready_ with -ENOENT. URBs
            // already in ready_ are not searched, and discarding one of those returns false.
            complete(pending, -ENOENT, 0);
            return true;
        }
    }
    return false;
}

void UrbQueue::endUnanswered(int status) {
    for (auto* queue : {&awaitingReport_, &held_}) {
        while (!queue->empty()) {
            finish(queue->front(), status, 0);
            queue->pop_front();
        }
    }
    updatePollState();
}

void UrbQueue::purgeClosedClients() {
    // umockdev reports no closed descriptor; a client whose fd went is found here.
    for (auto* queue : {&ready_, &awaitingReport_, &held_}) {
        for (auto it = queue->begin(); it != queue->end();) {
            if (umockdev_ioctl_client_get_connected(it->client)) {
                ++it;
                continue;
            }
            it->release();
            it = queue->erase(it);
        }
    }
}

void UrbQueue::releaseAll() {
    for (auto* queue : {&ready_, &awaitingReport_, &held_}) {
        for (const SubmittedUrb& pending : *queue) {
            pending.release();
        }
        queue->clear();
    }
    if (fifo_ >= 0) {
        close(fifo_);
        // Resetting the descriptor makes a second call harmless and turns updatePollState into a
        // no-op.
        fifo_ = -1;
    }
}

// Keeps the FIFO empty, and so writable, while ready_ has entries, and full otherwise.
// fifoDrained_ remembers which state it is in, so the FIFO is touched only when ready_ changes
// between empty and non-empty.
void UrbQueue::updatePollState() {
    if (fifo_ < 0) {
        return;
    }
    static char page[kFifoSize];
    const bool wantReady = !ready_.empty();
    if (wantReady && !fifoDrained_) {
        while (read(fifo_, page, sizeof page) > 0) {
        }
        fifoDrained_ = true;
    } else if (!wantReady && fifoDrained_) {
        while (write(fifo_, page, sizeof page) > 0) {
        }
        fifoDrained_ = false;
    }
}

}  // namespace kxemu
