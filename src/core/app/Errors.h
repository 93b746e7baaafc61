#pragma once
// The small exception hierarchy of the core and the program's standard error report.
#include <stdexcept>
#include <string>

namespace kestrova::app {

/// Base of every failure the core throws for a condition a caller cannot handle locally.
class KestrovaError : public std::runtime_error {
  public:
    explicit KestrovaError(const std::string& description, int number = 0)
        : std::runtime_error(description), number_(number) {}
    /// The error number shown in the standard report (0 when there is none).
    int number() const { return number_; }

  private:
    int number_;
};

/// A file could not be read or written; the message names the file.
class FileError : public KestrovaError {
  public:
    explicit FileError(const std::string& description, int number = 75)
        : KestrovaError(description, number) {}
};

/// A write refused for a reason the user can act on (the data folder is in use by another program, or
/// another program changed the records meanwhile): shown as a plain message, not as an error report.
class WriteRefused : public KestrovaError {
  public:
    explicit WriteRefused(const std::string& description) : KestrovaError(description) {}
};

/// "Error " & number & " (" & description & ") in procedure " & name & " of Module " & module
/// (or " of Form " & screen when `isForm`).
std::string errorReport(int number, const std::string& description, const std::string& procedure,
                        const std::string& owner, bool isForm = false);

}  // namespace kestrova::app
