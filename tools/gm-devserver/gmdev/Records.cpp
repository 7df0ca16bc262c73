/*
 * Reads a received request's form fields by scanning them in the order sent, so duplicate names
 * are kept.
 */
#include "gmdev/Records.h"

namespace gmdev {

// A field sent empty returns "", which differs from none.
std::optional<std::string> ReceivedRequest::Field(std::string_view name) const {
    for (const FormField& field : fields) {
        if (field.name == name) {
            return field.value;
        }
    }
    return std::nullopt;
}

std::vector<std::string> ReceivedRequest::FieldNames() const {
    std::vector<std::string> names;
    names.reserve(fields.size());
    for (const FormField& field : fields) {
        names.push_back(field.name);
    }
    return names;
}

} // namespace gmdev
