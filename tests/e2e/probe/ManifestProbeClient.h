// Asks the manifest probe (ManifestProbe.c) what the running installer's
// dialog sees from inside its process.
#pragma once

#include "Driver.h"
#include "ManifestProbe.h"

#include <string>

// Hooks the probe into the dialog's thread, lets it read the control
// `controlId`, and copies its answer. False with `error` saying why when it
// could not be asked or never answered.
bool AskManifestProbe(const driver::Window& dialog, int controlId, ManifestProbeAnswer& answer, std::string& error);
