#pragma once

#include <fstream>
#include <string>

// Resident set size of a process in KiB, from /proc/<pid>/status; -1 if it is gone.
inline long residentKib(const std::string &pid = "self")
{
    std::ifstream status("/proc/" + pid + "/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kib = -1;
            status >> kib;
            return kib;
        }
        status.ignore(1 << 12, '\n');
    }
    return -1;
}
