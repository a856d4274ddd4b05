#pragma once

#include <QPoint>

#include <cmath>

namespace DialGeometry {

// Point `p` turned about `c` by `degrees`, rounded to whole pixels. On the
// screen (y growing downward) a positive angle turns clockwise. The angle is
// taken in single precision, as the dials have always drawn it.
inline QPoint Rotate(const QPoint& p, const QPoint& c, int degrees)
{
    const float radians = float(degrees) * 3.14159265358979323846f / 180.0f;
    const float cosine = std::cos(radians);
    const float sine = std::sin(radians);
    const float dx = float(p.x() - c.x());
    const float dy = float(p.y() - c.y());
    return QPoint(int(std::lround(cosine * dx - sine * dy + float(c.x()))),
                  int(std::lround(sine * dx + cosine * dy + float(c.y()))));
}

} // namespace DialGeometry
