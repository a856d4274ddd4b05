#pragma once

#include "Image.h"

#include <QList>
#include <QPixmap>

// The main window's shared collection of state pictures (":/state/..."), by
// index: 0 imgBtnInactif, 1 imgBtnActif, 2 imgAouB, 3 imgAetB, 4-7 imgCellule1
// to imgCellule4, 8 imgSearch, 9 imgEmpty, 10 Conforme, 11 NonConforme, 12
// Testing, 13 SupportConforme, 14 SupportNonConforme, 15 loader, 16 test1,
// 17 test2, 18 ModeTest. Loaded once, on first use. UI thread only.
namespace StateImages {
inline constexpr int Count = 19;
// The picture of entry `index`; a null pixmap outside 0..Count-1.
QPixmap Picture(int index);
// The file name of entry `index` (without folder and extension).
QString Name(int index);
// The animation frames of entry `index` (Testing and loader, eight each); empty
// for a still picture.
QList<QPixmap> Frames(int index);
} // namespace StateImages

// A picture control fed from the state collection. It remembers which entry it
// shows, so the page's state can be read back (ImageIndex, -1 before the first
// SetImage). UI thread only.
class TStateImage : public TImage
{
    Q_OBJECT

public:
    explicit TStateImage(QWidget* parent = nullptr);

    // Shows a copy of collection entry `index`, looping through its frames when it
    // is an animated entry; an index outside the collection changes nothing.
    void SetImage(int index);
    int ImageIndex() const { return FImageIndex; }

private:
    int FImageIndex = -1;
};
