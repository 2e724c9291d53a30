// A program for the launcher's tests: prints the cameras it finds and every change the SDK
// reports, and ends with status 0 once the cameras are those named on its command line
// (comma-separated names, in list order), or with 1 after ten seconds.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>

#include <kavrix/KavrixSDK.h>

namespace {

std::mutex mutex;
std::condition_variable changed;
unsigned changes = 0;

std::string namesOf(kx_device_list* list) {
    std::string names;
    const uint32_t count = kx_device_list_device_count(list, nullptr);
    for (uint32_t i = 0; i < count; ++i) {
        names += (i == 0 ? "" : ",") + std::string(kx_device_list_get_device_name(list, i, nullptr));
    }
    return names;
}

void onChange(kx_device_list* removed, kx_device_list* added, void*) {
    std::lock_guard lock(mutex);
    std::printf("removed [%s] added [%s]\n", namesOf(removed).c_str(), namesOf(added).c_str());
    std::fflush(stdout);
    ++changes;
    changed.notify_all();
}

std::string currentNames(kx_context* context) {
    kx_device_list* list = kx_query_device_list(context, nullptr);
    const std::string names = list == nullptr ? "?" : namesOf(list);
    kx_delete_device_list(list, nullptr);
    return names;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string expected = argc > 1 ? argv[1] : "";
    kx_context* context = kx_create_context(nullptr);
    if (context == nullptr) {
        return 1;
    }
    kx_set_device_changed_callback(context, onChange, nullptr, nullptr);
    const std::string first = currentNames(context);
    std::printf("cameras [%s]\n", first.c_str());
    std::fflush(stdout);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool reached = first == expected;
    unsigned seen = 0;
    std::unique_lock lock(mutex);
    while (!reached && changed.wait_until(lock, deadline, [&seen] { return changes > seen; })) {
        seen = changes;
        lock.unlock();
        reached = currentNames(context) == expected;
        lock.lock();
    }
    lock.unlock();
    std::printf("cameras [%s]\n", currentNames(context).c_str());
    kx_delete_context(context, nullptr);
    return reached ? 0 : 1;
}
