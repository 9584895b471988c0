/*
 * Boils the target's identity, the manifest and the update's status down to the one value the
 * panel draws. The status decides first: a running, finished or failed update fills only its own
 * part of the view and returns. What is left is the idle case, where identity and manifest settle
 * whether an update is offered and which notes stand beside it.
 */
#include "firmware/ota_update_view.h"

namespace korvex {

OtaUpdateView OtaUpdateView::build(const std::optional<DeviceInfo>& identity,
                                   const std::optional<FirmwareManifest>& manifest,
                                   const OtaStatus& status, bool connected) {
    OtaUpdateView view;

    if (status.isInProgress()) {
        view.kind = Kind::progress;
        view.progress.phaseLabel = label(status.phase);
        view.progress.progress = status.progress();
        view.progress.progressText = status.progressText();
        if (status.totalChunks > 0)
            view.progress.chunkLine = "Chunk " + status.chunkProgressText();
        if (status.startTime)
            view.progress.elapsedLine = "Elapsed: " + status.elapsedText();
        return view;
    }
    if (status.phase == OtaPhase::complete) {
        view.kind = Kind::complete;
        view.complete.versionLine =
            "Firmware updated to " + status.firmwareVersion.value_or("latest");
        return view;
    }
    if (status.phase == OtaPhase::error) {
        view.kind = Kind::error;
        view.error.message = status.errorMessage.value_or("Unknown error occurred");
        view.error.retryEnabled = connected;
        return view;
    }

    Idle& idle = view.idle;
    const bool hasModel = identity && identity->model.has_value();
    const bool hasFirmwareNumber = identity && identity->firmwareNumber.has_value();
    const long long firmwareNumber = hasFirmwareNumber ? identity->firmwareNumber.value() : 0;
    // Without a firmware number there is no offer, so the 0 put in for a missing one never reaches
    // the comparison. Against a valid manifest of version 110, a number of 109 counts as outdated
    // and 110 does not.
    const bool updateAvailable =
        manifest && manifest->isValid() && hasFirmwareNumber && firmwareNumber < manifest->version;
    const bool compatible =
        manifest && manifest->isCompatibleWithModel(identity ? identity->model : std::nullopt);

    idle.currentVersionLine =
        "Current Version: " + (identity ? identity->formattedVersion() : std::string("Unknown"));
    idle.legacyNote = !hasModel && connected;
    // Without a link the offer still shows, with the button off and no word on compatibility.
    if (updateAvailable && hasModel) {
        idle.updateAvailable = true;
        idle.updateAvailableLine = "Update available: " + manifest->formattedVersion();
        idle.releaseNotes = manifest->releaseNotes;
        idle.updateButtonEnabled = connected && compatible;
        idle.incompatibleLine = !compatible && connected;
    }
    if (!manifest)
        idle.noManifestLine = true;
    else
        idle.upToDateLine = !updateAvailable && hasModel && connected;
    idle.connectPromptLine = !connected;
    return view;
}

}  // namespace korvex
