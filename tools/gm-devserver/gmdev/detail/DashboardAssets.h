#pragma once

#include <string_view>

namespace gmdev::detail {

/// The content of the dashboard file `name` ("index.html", "dashboard.js", ...) built
/// into the server; empty for an unknown name. The text lives as long as the program.
std::string_view DashboardAsset(std::string_view name);

} // namespace gmdev::detail
