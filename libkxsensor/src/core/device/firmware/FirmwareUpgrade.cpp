/*
 * Runs a firmware upgrade from file to final report. The image is loaded and, for one family,
 * checked by size; then the command channel takes it together with an adapter that turns transfer
 * states into upgrade states. The adapter and the starting function share a failure flag, by which
 * a refused start is told from a transfer that has already reported its own failure.
 */
#include "core/device/firmware/FirmwareUpgrade.hpp"

#include <atomic>
#include <exception>
#include <memory>
#include <utility>

#include "core/command/DeviceCommand.hpp"
#include "core/device/firmware/QuiloFirmware.hpp"

namespace libkxsensor {

namespace {

struct UpgradeReport {
    KXUpgradeState state;
    const char* message;
};

UpgradeReport translate(KXDataTranState state, UpgradeReporting reporting) {
    const bool quilo = reporting == UpgradeReporting::Quilo;
    switch (state) {
    case KX_DATA_TRAN_STAT_TRANSFERRING:
        return {KX_UPGRADE_STAT_TRANSFERRING, quilo ? "Firmware file transfering..." : "Firmware file transfering!"};
    case KX_DATA_TRAN_STAT_VERIFYING: return {KX_UPGRADE_STAT_VERIFYING, quilo ? "File verifying..." : "Verify image!"};
    case KX_DATA_TRAN_STAT_DONE:
        return {KX_UPGRADE_STAT_DONE, "Upgrade successful! Please reboot your device munualy!"};
    case KX_DATA_TRAN_ERR_VERIFY_FAILED:
        if (quilo) {
            return {KX_UPGRADE_ERR_VERIFY, "Verify failed!"};
        }
        return {KX_UPGRADE_ERR_FAILED, "Upgrade failed!"};
    // A transfer state without a case of its own ends up here as a failure, so a new progress
    // state needs its own case.
    default: return {KX_UPGRADE_ERR_FAILED, "Upgrade failed!"};
    }
}

}  // namespace

TransferProgressCallback upgradeProgressAdapter(UpgradeCallback callback, UpgradeReporting reporting,
                                                std::shared_ptr<std::atomic<bool>> failed) {
    return [callback = std::move(callback), reporting, failed = std::move(failed)](KXDataTranState state,
                                                                                   uint8_t percent) {
        const UpgradeReport report = translate(state, reporting);
        // Relies on the failure values of the upgrade states being negative. The flag is set
        // before the callback runs, so the failure is recorded even if the callback throws.
        if (report.state < 0) {
            failed->store(true);
        }
        callback(report.state, report.message, percent);
    };
}

bool upgradeFirmware(DeviceCommand& command, const std::string& path, const UpgradeCallback& callback, bool async,
                     UpgradeReporting reporting) {
    QuiloFirmware image;
    image.load(path.c_str());
    if (reporting == UpgradeReporting::Quilo && !image.isValid()) {
        callback(KX_UPGRADE_ERR_VERIFY, "firmware is not valid!", 0);
        return false;
    }
    callback(KX_UPGRADE_STAT_TRANSFERRING, "Upgrading...", 0);
    // Shared and atomic because an asynchronous transfer can still report through the adapter from
    // another thread after this function has returned.
    auto failed = std::make_shared<std::atomic<bool>>(false);
    bool accepted = false;
    try {
        accepted = command.upgradeFirmware(image.getData(), static_cast<uint32_t>(image.getSize()),
                                           upgradeProgressAdapter(callback, reporting, failed), async);
    } catch (const std::exception&) {
        callback(KX_UPGRADE_ERR_FAILED, "upgrade failed!", 0);
        return false;
    }
    // A refused start reports busy; a transfer that already reported its failure (a synchronous
    // one whose verification failed) is not reported again.
    const bool reportsRefusal = async || reporting == UpgradeReporting::Quilo2;
    // Only the synchronous Quilo case leaves a refusal unreported; its caller learns of it from
    // the false return alone.
    if (!accepted && reportsRefusal && !failed->load()) {
        callback(KX_UPGRADE_ERR_FAILED, "uprgade busy!", 0);
    }
    return accepted;
}

}  // namespace libkxsensor
