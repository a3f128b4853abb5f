/*
 * Fills the context's one field with the list that granted_operations() returns.
 */
#include "host/app_context.hpp"

#include "host/services.hpp"

namespace host {

app_context build_app_context() {
    return {granted_operations()};
}

}  // namespace host
