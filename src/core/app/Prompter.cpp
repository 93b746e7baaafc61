#include "app/Prompter.h"

#include "app/Errors.h"

namespace kestrova::app {

void Prompter::reportError(const std::exception& e, const std::string& procedure, const std::string& owner,
                           bool isForm) {
    int number = 0;
    if (auto* k = dynamic_cast<const KestrovaError*>(&e)) number = k->number();
    message(errorReport(number, e.what(), procedure, owner, isForm), Icon::Critical);
}

}  // namespace kestrova::app
