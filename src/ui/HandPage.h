#pragma once

#include <QPoint>
#include <QSize>
#include <QWidget>

class QTimer;
class TImage;

// The hand of an animated page: it slides from outside the bottom-right corner
// of the page picture toward a target point of the picture, 2 pixels left and
// up per tick, and starts again. Sizes and points in pixels of the picture.
struct THandGeometry
{
    QSize orgImgSize;   // picture size when the window was created
    QSize imgSize;      // picture size the points below are computed for
    QPoint orgHotPoint; // target at that size
    QPoint hotPoint;    // target at the current size
    QPoint handStartPos;
    QSize handLimit{0, 0}; // 0 x 0 on the welcome page, the hand's size on the wait page

    // Remembers `pictureSize` as the design size and computes the start point.
    void init(const QSize& pictureSize, const QPoint& target, const QSize& limit);
    // Scales the target to `pictureSize` and recomputes the start point.
    void resize(const QSize& pictureSize);
    // The start point for `target` within `pictureSize`: from the target, 2
    // pixels right and down at a time until both coordinates reach the limits.
    static QPoint StartPoint(const QPoint& target, const QSize& pictureSize, const QSize& limit);
    // One tick from `pos`: the next position, back at the start point once the
    // hand reached the target's column or row.
    QPoint Step(const QPoint& pos) const;
};

// A page made of one full-size picture with a hand pointing at a spot of it
// (the welcome page, the monitoring wait page). Its timer moves the hand every
// 15 ms of TClock time while running. UI thread only.
class THandPage : public QWidget
{
    Q_OBJECT

public:
    // `target`: the spot, in pixels of the picture at its design size. With
    // `handInside`, the hand starts inside the picture's bottom-right corner
    // rather than outside it.
    THandPage(const QString& pageName, const QString& pictureName, const QString& resource, const QString& handName,
              const QPoint& target, bool handInside, QWidget* parent = nullptr);

    // Takes the picture's current size (after the language file set it) as its
    // design size, `fallback` when it has none, and puts the hand at its start.
    void InitGeometry(const QSize& fallback);
    // Recomputes the geometry for the picture's current size and restarts the hand.
    void PlaceHand();
    // One step of the hand (the timer's handler).
    void Tick();

    QTimer* Timer() const { return FTimer; }
    const THandGeometry& Geometry() const { return FGeometry; }

private:
    // Where the picture is drawn inside its control (scaled, centred).
    QRect PictureRect() const;

    QPoint FTarget;
    bool FHandInside = false;
    TImage* FPicture = nullptr;
    TImage* FHand = nullptr;
    QTimer* FTimer = nullptr;
    THandGeometry FGeometry;
};
