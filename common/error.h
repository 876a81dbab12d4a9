#pragma once
// The one run-time error of both programs: a command that meets it stops, and its top level
// shows the message (cp1251, Russian) in the error box. What was done before it stays.
#include <stdexcept>
#include <string>

namespace common {

class RunTimeError : public std::runtime_error {
public:
    explicit RunTimeError(const std::string& cp1251Message) : std::runtime_error(cp1251Message) {}
    // The message in cp1251, as every text inside the programs.
    std::string Message() const { return what(); }
};

}  // namespace common
