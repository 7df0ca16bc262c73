#pragma once

#include <string>

#include "navigation/ContentDefinitionDictionary.h"
#include "runtime/SerializableDictionary.h"

namespace ZelkorNavigation {

/// Variation name to that variation's table of views.
class UiVariationsDictionary
    : public ZelkorUtils::SerializableDictionary::SerializableDictionary<std::string, ContentDefinitionDictionary> {};

}  // namespace ZelkorNavigation
