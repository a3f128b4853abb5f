#include "host/app_context.hpp"

#include "host/app_paths.hpp"
#include "host/services.hpp"

namespace host {

app_context build_app_context() {
    return {"korvan", KORVAN_VERSION, BUNDLE_IDENTIFIER, "Korvan", granted_operations()};
}

}  // namespace host
