/*
 * Fixed option lists for the report's choice fields, each an inline QStringList, so every file
 * that includes this header shares one definition instead of getting its own copy.
 */
#pragma once

#include <QStringList>

namespace zendrel::report_choices {

// Values are stored exactly as shown.
inline const QStringList locations{QStringLiteral("Acera"), QStringLiteral("Calzada"), QStringLiteral("Otro")};
inline const QStringList surfaces{QStringLiteral("Asfalto"), QStringLiteral("Adoquines"), QStringLiteral("Zona verde"),
                                  QStringLiteral("Hormigón"), QStringLiteral("Otros")};
// Grades of asphalt rather than kinds of surface, so they sit in a list of their own; "Grueso y
// Fino" is a single option, not two.
inline const QStringList asphaltSurfaces{QStringLiteral("Grueso"), QStringLiteral("Fino"),
                                         QStringLiteral("Grueso y Fino")};
inline const QStringList zones{QStringLiteral("Zona pública"), QStringLiteral("Propiedad del cliente")};
// This list and locations both end in "Otro", so that value alone does not tell which list it came
// from.
inline const QStringList services{QStringLiteral("Fibra / telecomunicaciones"), QStringLiteral("Cable eléctrico"),
                                  QStringLiteral("Tubería / canalización"), QStringLiteral("Otro")};

} // namespace zendrel::report_choices
