#pragma once

// The URBs usbfs clients submitted to one emulated USB device, until they are reaped or cancelled.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

using UMockdevIoctlClient = struct _UMockdevIoctlClient;
using UMockdevIoctlData = struct _UMockdevIoctlData;
struct usbdevfs_urb;

namespace kxemu {

// A URB as submitted: the fd that submitted it and the resolved usbdevfs_urb with its buffer.
struct SubmittedUrb {
    UMockdevIoctlClient* client;  // referenced; the URB is reaped only there
    UMockdevIoctlData* data;      // referenced
    usbdevfs_urb& urb() const;
    void release() const;  // drops both references
};

// The submitted URBs of one device: interrupt requests waiting for a report, requests the
// device never answers, and finished ones waiting to be reaped. The device node is a FIFO
// that polls writable exactly while a URB waits to be reaped. Not thread-safe: the owning
// device's lock guards every call. Each queued URB's references are the queue's.
class UrbQueue {
public:
    UrbQueue() = default;
    ~UrbQueue();
    UrbQueue(const UrbQueue&) = delete;
    UrbQueue& operator=(const UrbQueue&) = delete;

    // Makes the FIFO at `path` that stands in for the device node.
    bool createPollNode(const std::string& path);

    // Finished with the status and the bytes transferred; waits to be reaped.
    void complete(SubmittedUrb urb, int status, int actual);
    // Waits for the next report (deliverReports).
    void awaitReport(SubmittedUrb urb);
    // Never answered: only a cancel or the unplug ends it.
    void hold(SubmittedUrb urb);

    // Completes waiting interrupt requests with the reports, oldest first, as long as both last;
    // a report larger than its request ends that one with an overflow. The number of reports
    // delivered whole.
    uint64_t deliverReports(std::deque<std::vector<uint8_t>>& reports);
    size_t reportRequests() const { return awaitingReport_.size(); }

    // Hands the client's oldest finished URB back through the ioctl's argument; false when the
    // client has none.
    bool reap(UMockdevIoctlClient* client);
    // Cancels the client's unanswered URB at the address in the ioctl's argument; false when
    // there is none.
    bool discard(UMockdevIoctlClient* client);
    // Ends every unanswered URB with the status.
    void endUnanswered(int status);
    // Forgets the URBs of clients whose fd was closed.
    void purgeClosedClients();
    // Forgets every URB and closes the FIFO.
    void releaseAll();

private:
    // Queues the URB for reaping; the poll state is updated by the caller.
    void finish(SubmittedUrb urb, int status, int actual);
    void updatePollState();

    int fifo_ = -1;
    bool fifoDrained_ = false;
    std::deque<SubmittedUrb> ready_;
    std::deque<SubmittedUrb> awaitingReport_;
    std::deque<SubmittedUrb> held_;
};

}  // namespace kxemu
