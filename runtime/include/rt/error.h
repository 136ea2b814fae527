#pragma once
// Run-time errors: what a handler can get wrong, with the number and the
// Russian description that the error report shows.
#include <stdexcept>
#include <string>
#include <utility>

namespace rt {

enum class ErrorCode : int {
    InvalidArgument = 5,
    Overflow = 6,
    OutOfMemory = 7,
    DivisionByZero = 11,
    TypeMismatch = 13,
    InternalError = 51,
    BadFileName = 52,
    DiskFull = 61,
    PermissionDenied = 70,
    FileAccess = 75,
    ControlNotFound = 730,
};

class RuntimeError : public std::runtime_error {
public:
    // `detail` says what was received, e.g. «текст "abc" — не число».
    RuntimeError(ErrorCode code, std::string detail);

    ErrorCode code() const { return code_; }
    int number() const { return int(code_); }
    const std::string& description() const { return description_; }
    const std::string& detail() const { return detail_; }
    // The control whose event handler the error stopped, as the report
    // names it; empty where it stopped no control's handler.
    const std::string& control() const { return control_; }
    void setControl(std::string name) { control_ = std::move(name); }

private:
    ErrorCode code_;
    std::string description_;
    std::string detail_;
    std::string control_;
};

// The Russian description of an error number.
std::string describe(ErrorCode code);

} // namespace rt
