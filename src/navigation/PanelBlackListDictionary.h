#pragma once

#include <string>

#include "navigation/ListContainer.h"
#include "runtime/SerializableDictionary.h"

namespace ZelkorNavigation {

/// Panel content type to the popup content types held back while that panel is active.
class PanelBlackListDictionary
    : public ZelkorUtils::SerializableDictionary::SerializableDictionary<std::string, ListContainer> {};

}  // namespace ZelkorNavigation
