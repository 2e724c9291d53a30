// The stand-in's device sources and source reader: types, reads, flushes and release.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "kxemu/UvcFunctionDevice.hpp"
#include "platform/winapi/base/ErrorCodes.hpp"
#include "platform/winapi/base/StringApi.hpp"
#include "platform/winapi/com/ComObject.hpp"
#include "platform/winapi/devices/DeviceClasses.hpp"
#include "platform/winapi/dshow/CameraControls.hpp"
#include "platform/winapi/host/DeviceHost.hpp"
#include "platform/winapi/mf/MfApi.hpp"
#include "platform/winapi/mf/MfErrors.hpp"
#include "platform/winapi/mf/MfGuids.hpp"
#include "platform/winapi/mf/SourceReader.hpp"

namespace winapi {
namespace {

// Drives device sources and the asynchronous source reader on a simulated camera with two streams.
// A test opens a source by its link, wraps it in a reader and asks for samples; the answers arrive
// on a worker thread in a recording callback, which the test waits on and then inspects under its
// mutex. Pacing and failures are set on the device before the reader is opened. The last tests let
// go of the reader from inside that callback, where the worker cannot wait for itself.
const std::string kLink =
    "\\\\?\\usb#vid_3a7e&pid_0660&mi_00#6&1234abcd&0&0000#{e5323777-f976-4f5b-9b55-b94699c46e44}\\global";

// Records what the reader reports; a test can wait for a count of callbacks.
class RecordingCallback : public ComObject<IMFSourceReaderCallback> {
public:
    // The hook runs first and outside the lock, so it may block or release the reader. As the
    // sample is recorded only afterwards, a finished waitSamples also means that the hook has
    // returned.
    HRESULT OnReadSample(HRESULT status, DWORD stream, DWORD, LONGLONG, IMFSample* sample) override {
        if (onSample_) {
            onSample_();
        }
        {
            std::lock_guard lock(mutex_);
            statuses_.push_back(status);
            withSample_.push_back(sample != nullptr);
            threads_.push_back(std::this_thread::get_id());
            streams_.push_back(stream);
            // A failed read brings no sample, so lengths_ can be shorter than statuses_ and their
            // indexes need not match.
            if (sample != nullptr) {
                ComPtr<IMFMediaBuffer> buffer;
                DWORD length = 0;
                if (SUCCEEDED(sample->GetBufferByIndex(0, buffer.ReleaseAndGetAddressOf()))) {
                    buffer->GetCurrentLength(&length);
                }
                lengths_.push_back(length);
            }
        }
        changed_.notify_all();
        return S_OK;
    }
    HRESULT OnFlush(DWORD stream) override {
        {
            std::lock_guard lock(mutex_);
            flushes_.push_back(stream);
            samplesAtFlush_ = statuses_.size();
        }
        changed_.notify_all();
        return S_OK;
    }
    HRESULT OnEvent(DWORD, IMFMediaEvent*) override { return S_OK; }

    // Returns false after five seconds instead of hanging. Callbacks that came before the wait
    // count too, since the total is tested first. The caller must not hold mutex_, which is locked
    // here.
    bool waitSamples(size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(5), [&] { return statuses_.size() >= count; });
    }
    bool waitFlushes(size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(5), [&] { return flushes_.size() >= count; });
    }

    // Read without the lock, so set it before the first ReadSample.
    std::function<void()> onSample_;
    // Guards the records below; tests lock it as well before reading them, because the worker may
    // still be writing.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<HRESULT> statuses_;
    std::vector<bool> withSample_;
    std::vector<std::thread::id> threads_;
    std::vector<DWORD> streams_;
    std::vector<DWORD> lengths_;
    std::vector<DWORD> flushes_;
    size_t samplesAtFlush_ = 0;
};

kxemu::UvcFunction testFunction() {
    kxemu::UvcFunction function;
    function.mi = 0;
    // The types of stream 0. Both are 8 by 4 at two bytes a pixel, so a frame is 64 bytes
    // whichever is chosen.
    function.mediaTypes = {{kxemu::fourccCode("Y16"), 8, 4, 1000}, {kxemu::fourccCode("YUY2"), 8, 4, 1000}};
    // Becomes stream 1, with a single type.
    function.moreStreams = {{{kxemu::fourccCode("Y8"), 4, 2, 1000}}};
    // The only control, and it sits in the processing unit, so the source offers IAMVideoProcAmp
    // but not IAMCameraControl. The last number, 5, is the value read back as gain.
    function.controls = {kxemu::UvcControl{kxemu::UvcControlUnit::ProcessingUnit, 9, 0, 10, 1, 5}};
    return function;
}

class StandInReader : public testing::Test {
protected:
    StandInReader() {
        MFStartup(MF_VERSION, MFSTARTUP_LITE);
        host_->addVideoSource({kLink, "camera", {KSCATEGORY_VIDEO_CAMERA}, device_});
        // Listed like the other source but without a device behind it, so it can be found and
        // still not be opened.
        host_->addVideoSource({kLink + "-bare", "bare", {KSCATEGORY_VIDEO_CAMERA}});
        setCurrentDeviceHost(host_);
    }
    ~StandInReader() override {
        // The host is withdrawn while the platform is still up, the reverse of the constructor's
        // order.
        setCurrentDeviceHost(nullptr);
        MFShutdown();
    }

    // Hands the result back unchecked, as some tests expect a failure. Any source already in the
    // pointer is released first.
    HRESULT openSource(const std::string& link, ComPtr<IMFMediaSource>& source) {
        ComPtr<IMFAttributes> attributes;
        MFCreateAttributes(attributes.ReleaseAndGetAddressOf(), 2);
        attributes->SetGUID(MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE, MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_GUID);
        attributes->SetString(MF_DEVSOURCE_ATTRIBUTE_SOURCE_TYPE_VIDCAP_SYMBOLIC_LINK, toUtf16(link).c_str());
        return MFCreateDeviceSource(attributes.Get(), source.ReleaseAndGetAddressOf());
    }

    ComPtr<IMFSourceReader> openReader() {
        ComPtr<IMFMediaSource> source;
        EXPECT_EQ(openSource(kLink, source), S_OK);
        ComPtr<IMFAttributes> attributes;
        MFCreateAttributes(attributes.ReleaseAndGetAddressOf(), 1);
        // The callback makes the reader asynchronous: ReadSample then returns at once and the
        // sample comes through OnReadSample.
        attributes->SetUnknown(MF_SOURCE_READER_ASYNC_CALLBACK, static_cast<IUnknown*>(callback_.Get()));
        ComPtr<IMFSourceReader> reader;
        EXPECT_EQ(MFCreateSourceReaderFromMediaSource(source.Get(), attributes.Get(), reader.ReleaseAndGetAddressOf()),
                  S_OK);
        return reader;
    }

    // Shared with the host, so a test can unplug or steer the camera after the source has been
    // listed.
    const std::shared_ptr<kxemu::UvcFunctionDevice> device_ =
        std::make_shared<kxemu::UvcFunctionDevice>(testFunction(), nullptr);
    const std::shared_ptr<DeviceHost> host_ = std::make_shared<DeviceHost>();
    // The fixture's own reference keeps the records readable after a reader has gone.
    const ComPtr<RecordingCallback> callback_ = makeComObject<RecordingCallback>();
};

TEST_F(StandInReader, DeviceSourcesAreFoundByLinkWithoutRegardToCase) {
    ComPtr<IMFMediaSource> source;
    std::string upper = kLink;
    // The cast to unsigned char matters because toupper is undefined for negative values.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(openSource(upper, source), S_OK);
    EXPECT_EQ(openSource(kLink + "x", source), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(openSource(kLink + "-bare", source), HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED));
    // The link is still listed, so the error changes to "not connected" rather than "not found".
    device_->unplug();
    EXPECT_EQ(openSource(kLink, source), HRESULT_FROM_WIN32(ERROR_DEVICE_NOT_CONNECTED));
}

TEST_F(StandInReader, OffersOnlyTheControlsTheCameraHas) {
    ComPtr<IMFMediaSource> source;
    ASSERT_EQ(openSource(kLink, source), S_OK);
    ComPtr<IAMCameraControl> camera;
    ComPtr<IAMVideoProcAmp> videoProc;
    EXPECT_EQ(source.As(&camera), E_NOINTERFACE);
    ASSERT_EQ(source.As(&videoProc), S_OK);
    LONG value = 0, flags = 0;
    EXPECT_EQ(videoProc->Get(VideoProcAmp_Gain, &value, &flags), S_OK);
    EXPECT_EQ(value, 5);
    // The interface is there because of gain, yet each control is checked on its own.
    EXPECT_EQ(videoProc->Get(VideoProcAmp_Hue, &value, &flags), HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
    EXPECT_EQ(source->Shutdown(), S_OK);
    EXPECT_EQ(source->Shutdown(), MF_E_SHUTDOWN);
    // An interface obtained earlier still holds a reference, but the source behind it refuses work
    // once shut down.
    EXPECT_EQ(videoProc->Get(VideoProcAmp_Gain, &value, &flags), MF_E_SHUTDOWN);
}

TEST_F(StandInReader, ListsNativeTypesPerStream) {
    const ComPtr<IMFSourceReader> reader = openReader();
    ComPtr<IMFMediaType> type;
    EXPECT_EQ(reader->GetNativeMediaType(0, 1, type.ReleaseAndGetAddressOf()), S_OK);
    // Past the last type of a valid stream; a stream that does not exist, as below, gives another
    // error.
    EXPECT_EQ(reader->GetNativeMediaType(0, 2, type.ReleaseAndGetAddressOf()), MF_E_NO_MORE_TYPES);
    EXPECT_EQ(reader->GetNativeMediaType(1, 0, type.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(reader->GetNativeMediaType(2, 0, type.ReleaseAndGetAddressOf()), MF_E_INVALIDSTREAMNUMBER);

    // Fetched again, since the calls above reused the same pointer and the last of them failed.
    ASSERT_EQ(reader->GetNativeMediaType(0, 1, type.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(reader->SetCurrentMediaType(0, nullptr, type.Get()), S_OK);
    ComPtr<IMFMediaType> current;
    ASSERT_EQ(reader->GetCurrentMediaType(0, current.ReleaseAndGetAddressOf()), S_OK);
    GUID subtype{};
    current->GetGUID(MF_MT_SUBTYPE, &subtype);
    EXPECT_EQ(subtype.Data1, 0x32595559u);  // "YUY2" in memory order
    // A width of 9 matches none of the camera's types, so the reader refuses it rather than
    // adapting.
    MFSetAttributeSize(type.Get(), MF_MT_FRAME_SIZE, 9, 4);
    EXPECT_EQ(reader->SetCurrentMediaType(0, nullptr, type.Get()), MF_E_INVALIDMEDIATYPE);
}

TEST_F(StandInReader, AnswersEachReadOnAWorkerAndFlushesAfterIt) {
    device_->setPacing(kxemu::FramePacing::AsFastAsTaken);
    const ComPtr<IMFSourceReader> reader = openReader();
    EXPECT_EQ(reader->ReadSample(0, 0, nullptr, nullptr, nullptr, nullptr), S_OK);
    DWORD flags = 0;
    // An asynchronous reader takes no output pointers. The refused call starts no read, as the two
    // recorded lengths below confirm.
    EXPECT_EQ(reader->ReadSample(0, 0, nullptr, &flags, nullptr, nullptr), MF_E_INVALIDREQUEST);  // asynchronous only
    ASSERT_TRUE(callback_->waitSamples(1));
    EXPECT_EQ(reader->ReadSample(0, 0, nullptr, nullptr, nullptr, nullptr), S_OK);
    ASSERT_TRUE(callback_->waitSamples(2));
    {
        std::lock_guard lock(callback_->mutex_);
        EXPECT_NE(callback_->threads_[0], std::this_thread::get_id());
        EXPECT_EQ(callback_->lengths_, (std::vector<DWORD>{64, 64}));  // one read, one callback
    }
    EXPECT_EQ(reader->Flush(0), S_OK);
    ASSERT_TRUE(callback_->waitFlushes(1));
    EXPECT_EQ(reader->Flush(MF_SOURCE_READER_ALL_STREAMS), S_OK);
    ASSERT_TRUE(callback_->waitFlushes(2));
    std::lock_guard lock(callback_->mutex_);
    // Flushing all streams gives one callback carrying that constant, not one for each stream.
    EXPECT_EQ(callback_->flushes_, (std::vector<DWORD>{0, MF_SOURCE_READER_ALL_STREAMS}));
}

TEST_F(StandInReader, ADeselectedStreamTakesNoReads) {
    const ComPtr<IMFSourceReader> reader = openReader();
    // Stream 0 is selected from the start, stream 1 only after SetStreamSelection.
    EXPECT_EQ(reader->ReadSample(1, 0, nullptr, nullptr, nullptr, nullptr), MF_E_INVALIDREQUEST);
    EXPECT_EQ(reader->SetStreamSelection(1, TRUE), S_OK);
    EXPECT_EQ(reader->ReadSample(1, 0, nullptr, nullptr, nullptr, nullptr), S_OK);
    ASSERT_TRUE(callback_->waitSamples(1));
    std::lock_guard lock(callback_->mutex_);
    EXPECT_EQ(callback_->streams_[0], 1u);
}

TEST_F(StandInReader, FailedReadsComeWithoutASample) {
    // Only the first sample fails. Both reads are asked for without waiting, and their answers
    // keep the order of the requests.
    device_->failSamples(0, E_FAIL);
    const ComPtr<IMFSourceReader> reader = openReader();
    reader->ReadSample(0, 0, nullptr, nullptr, nullptr, nullptr);
    reader->ReadSample(0, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(callback_->waitSamples(2));
    std::lock_guard lock(callback_->mutex_);
    EXPECT_EQ(callback_->statuses_, (std::vector<HRESULT>{E_FAIL, S_OK}));
    EXPECT_EQ(callback_->withSample_, (std::vector<bool>{false, true}));
}

TEST_F(StandInReader, AReaderReleasedInsideItsOwnCallbackFinishesCleanly) {
    ComPtr<IMFSourceReader> reader = openReader();
    std::mutex handOver;
    ComPtr<IMFSourceReader> held;
    // Waits for handOver, so it cannot run before the test has given up its own reference below.
    callback_->onSample_ = [&] {
        std::lock_guard lock(handOver);
        held.Reset();  // the last reference goes on the reader's own worker
    };
    {
        // Held across the read and the Reset, which leaves held as the test's only reference by
        // the time the hook gets the lock.
        std::lock_guard lock(handOver);
        held = reader;
        reader->ReadSample(0, 0, nullptr, nullptr, nullptr, nullptr);
        reader.Reset();
    }
    ASSERT_TRUE(callback_->waitSamples(1));
    std::lock_guard lock(handOver);
    EXPECT_FALSE(held);
}

TEST_F(StandInReader, ShutdownWaitsForAWorkerThatReleasedItsReader) {
    // A second start-up beside the fixture's, so that the MFShutdown below leaves one for the
    // destructor.
    ASSERT_EQ(MFStartup(MF_VERSION, MFSTARTUP_LITE), S_OK);
    ComPtr<IMFSourceReader> held = openReader();
    std::promise<void> released;
    std::atomic<bool> finished{false};
    // Uses locals of this test by reference, so they must stay alive until the worker has left the
    // hook; the shutdown's wait sees to that.
    callback_->onSample_ = [&] {
        held.Reset();  // the worker is let go: nothing can join it now
        released.set_value();
        // Keeps the worker busy well past the signal: a shutdown that did not wait would return
        // while finished is still false.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        finished = true;
    };
    held->ReadSample(0, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(released.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(MFShutdown(), S_OK);
    EXPECT_TRUE(finished);
}

}  // namespace
}  // namespace winapi
