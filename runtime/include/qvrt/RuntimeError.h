#pragma once

#include <stdexcept>
#include <string>

namespace qvrt {

// Every failure of the run-time (bad index, bad file id, unreadable file) is raised as this
// type; the program entry turns it into a message on standard error and a failing exit status.
class RuntimeError : public std::runtime_error {
public:
    explicit RuntimeError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace qvrt
