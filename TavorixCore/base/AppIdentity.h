#pragma once

namespace tavorix {

// Names the program uses for itself: queue labels, the log subsystem, data folders.
struct AppIdentity {
    static constexpr const char* bundleIdentifier = "hu.tavorix.Tavorix";
    static constexpr const char* name = "Tavorix";
};

}  // namespace tavorix
