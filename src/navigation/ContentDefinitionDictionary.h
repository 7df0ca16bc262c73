#pragma once

#include <string>

#include "engine/core/Object.h"
#include "runtime/SerializableDictionary.h"

namespace ZelkorNavigation {

class ContentBase;

/// One variation's table of views: content type to the view that shows it.
class ContentDefinitionDictionary
    : public ZelkorUtils::SerializableDictionary::SerializableDictionary<std::string, engine::Weak<ContentBase>> {};

}  // namespace ZelkorNavigation
