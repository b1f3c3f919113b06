/*
 * Builds one shared registry on the first call to instance().
 */
#include "flow/all_services.h"

namespace Infrastructure {

AllServices& AllServices::instance() {
    static AllServices shared;
    return shared;
}

}  // namespace Infrastructure
