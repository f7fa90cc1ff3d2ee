#include "base/RealtimeKit.h"

#include <sys/resource.h>
#include <systemd/sd-bus.h>

#include <algorithm>
#include <cstdint>
#include <optional>

namespace tavorix {

namespace {

constexpr const char* service = "org.freedesktop.RealtimeKit1";
constexpr const char* object = "/org/freedesktop/RealtimeKit1";
constexpr uint64_t callTimeoutUs = 2'000'000;

class SystemBus {
public:
    SystemBus() {
        if (sd_bus_open_system(&bus_) < 0)
            bus_ = nullptr;
        else
            sd_bus_set_method_call_timeout(bus_, callTimeoutUs);
    }
    ~SystemBus() { sd_bus_flush_close_unref(bus_); }
    SystemBus(const SystemBus&) = delete;
    SystemBus& operator=(const SystemBus&) = delete;

    explicit operator bool() const { return bus_ != nullptr; }

    std::optional<int64_t> property(const char* name, char type) {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        int64_t wide = 0;
        int32_t narrow = 0;
        void* value = type == 'x' ? static_cast<void*>(&wide) : static_cast<void*>(&narrow);
        const int r =
            sd_bus_get_property_trivial(bus_, service, object, service, name, &error, type, value);
        sd_bus_error_free(&error);
        if (r < 0)
            return std::nullopt;
        return type == 'x' ? wide : int64_t(narrow);
    }

    bool call(const char* method, const char* signature, uint64_t thread, int64_t value) {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        sd_bus_message* reply = nullptr;
        const int r = signature[1] == 'u'
                          ? sd_bus_call_method(bus_, service, object, service, method, &error,
                                               &reply, signature, thread, uint32_t(value))
                          : sd_bus_call_method(bus_, service, object, service, method, &error,
                                               &reply, signature, thread, int32_t(value));
        sd_bus_message_unref(reply);
        sd_bus_error_free(&error);
        return r >= 0;
    }

private:
    sd_bus* bus_ = nullptr;
};

}  // namespace

bool RealtimeKit::makeRealtime(pid_t tid, int priority) {
    SystemBus bus;
    if (!bus)
        return false;
    const auto maximum = bus.property("MaxRealtimePriority", 'i');
    const auto rttime = bus.property("RTTimeUSecMax", 'x');
    if (!maximum || !rttime || *maximum < 1 || *rttime <= 0)
        return false;
    rlimit limit{};
    if (getrlimit(RLIMIT_RTTIME, &limit) != 0)
        return false;
    const rlim_t cap = rlim_t(*rttime);
    if (limit.rlim_max == RLIM_INFINITY || limit.rlim_max > cap) {
        const rlimit lowered{std::min(limit.rlim_cur, cap), cap};
        if (setrlimit(RLIMIT_RTTIME, &lowered) != 0)
            return false;
    }
    return bus.call("MakeThreadRealtime", "tu", uint64_t(tid),
                    std::clamp<int64_t>(priority, 1, *maximum));
}

bool RealtimeKit::makeHighPriority(pid_t tid, int nice) {
    SystemBus bus;
    if (!bus)
        return false;
    const auto minimum = bus.property("MinNiceLevel", 'i');
    if (!minimum)
        return false;
    return bus.call("MakeThreadHighPriority", "ti", uint64_t(tid),
                    std::max<int64_t>(nice, *minimum));
}

}  // namespace tavorix
