#pragma once

#include <QImage>

// The product's name as the login window writes it: "Brevion" in bold brand
// blue, "® Connect" in grey, 17 pixels high, in the application's font.
namespace Brand {

inline constexpr char kText[] = "Brevion® Connect";

// The name drawn at `devicePixelRatio` on a transparent image whose logical
// size is the text's. Needs a GUI application (fonts).
QImage draw(qreal devicePixelRatio);

} // namespace Brand
