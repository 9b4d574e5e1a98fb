#pragma once
// The support bundle: one archive a user can send with a question, holding what a helper asks
// for first. The report as the info window shows it, the log with its backups (unpacked),
// the program's version and build settings, the service's local.conf and its answers to
// /status, /network and /peer. Never a secret: the service's token and identity.secret are
// never read for it, and every text in it is masked where it holds the token or the
// built-in fallback token all the same. What could not be gathered is said in notes.txt.
#include <chrono>
#include <filesystem>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "platform/platform.h"

namespace vorna {

struct SupportBundleInputs {
    std::string report;  // as the info window shows it
    // More about the program's setting for version.txt: the GUI toolkit, the system.
    std::vector<std::string> aboutLines;
    std::filesystem::path logFile;  // its rotated backups lie beside it
    std::filesystem::path serviceHome;
    // The service's answers by file name ("status.json", ...), or why there is none.
    std::vector<std::pair<std::string, Result<std::string>>> answers;
    // Texts that must not appear in the bundle.
    std::vector<std::string> secrets;
    std::chrono::system_clock::time_point now = std::chrono::system_clock::now();
    std::stop_token stop;  // a request ends the writing, leaving nothing behind
};

// The service's answers to /status, /network and /peer, asked for now.
std::vector<std::pair<std::string, Result<std::string>>> currentServiceAnswers();

// The texts the bundle masks: the token in use and the built-in fallback token.
std::vector<std::string> bundleSecrets();

// "vorna-diagnostics-20240303-130355", the archive's folder and the file name offered.
std::string supportBundleName(std::chrono::system_clock::time_point now);

// Gathers and writes the bundle to target (replacing it) in the given form.
Outcome writeSupportBundle(const std::filesystem::path& target, platform::ArchiveForm form,
                           const SupportBundleInputs& inputs);

}  // namespace vorna
