#pragma once

#include <QString>

#include <utility>
#include <vector>

namespace Sale {

// Article id and quantity charged as replacements of the device's own articles.
using ArticleQuantities = std::vector<std::pair<QString, double>>;

} // namespace Sale
