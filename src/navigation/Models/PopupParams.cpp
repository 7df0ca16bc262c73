/*
 * Builds popup requests and compares them with parameters of any class.
 */
#include "navigation/Models/PopupParams.h"

#include <typeinfo>

namespace ZelkorNavigation::Models {

PopupParams::PopupParams(std::string_view contentType, Models::NavigationType navigationType, bool forceShow,
                         bool /*showBackgroundImage*/)
    : ContentParams(contentType), NavigationType(navigationType), ForceShow(forceShow) {}

bool PopupParams::Equals(const ContentParams& other) const {
  if (this == &other) return true;
  // Stricter than the PopupParams overload: a PopupParams and an AsyncPopupParams both naming "A"
  // differ here but are equal there.
  if (typeid(*this) != typeid(other)) return false;
  return ContentType == other.ContentType;
}

}  // namespace ZelkorNavigation::Models
