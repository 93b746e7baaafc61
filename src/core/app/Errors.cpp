/*
 * Composes the standard one-line error report.
 */
#include "app/Errors.h"

namespace kestrova::app {

std::string errorReport(int number, const std::string& description, const std::string& procedure,
                        const std::string& owner, bool isForm) {
    // For example, 75, "Bad file", "Save", "Store" gives "Error 75 (Bad file) in procedure Save of
    // Module Store".
    return "Error " + std::to_string(number) + " (" + description + ") in procedure " + procedure +
           (isForm ? " of Form " : " of Module ") + owner;
}

}  // namespace kestrova::app
