#pragma once

#include <QString>
#include <QUuid>

namespace zendrel {

// Random UUID version 4, lower case, without braces.
inline QString newUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

} // namespace zendrel
