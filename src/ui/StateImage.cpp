/*
 * Loads the state pictures from the ":/state/" resources into function-local static lists on first
 * request, scaled by the application's device pixel ratio, and hands out copies by index.
 * TStateImage::SetImage takes a still picture and, for the two animated entries, their frames,
 * played at an interval converted from clock time to real time.
 */
#include "StateImage.h"

#include "Clock.h"
#include "Picture.h"

#include <QGuiApplication>

#include <array>

namespace {

// A name's position is its entry number; Name and both loaders build resource paths from it.
constexpr std::array<const char*, StateImages::Count> kNames = {
    "imgBtnInactif",      "imgBtnActif", "imgAouB",  "imgAetB",  "imgCellule1", "imgCellule2", "imgCellule3",
    "imgCellule4",        "imgSearch",   "imgEmpty", "Conforme", "NonConforme", "Testing",     "SupportConforme",
    "SupportNonConforme", "loader",      "test1",    "test2",    "ModeTest"};

// One frame of the testing and loader animations, in clock milliseconds.
constexpr int kFrameIntervalMs = 125;

} // namespace

QString StateImages::Name(int index)
{
    if (index < 0 || index >= Count)
        return QString();
    return QString::fromLatin1(kNames[std::size_t(index)]);
}

QPixmap StateImages::Picture(int index)
{
    static QList<QPixmap> collection;
    if (index < 0 || index >= Count)
        return QPixmap();
    if (collection.isEmpty()) {
        // Without an application object the ratio is 1; it is read only on the first call, so
        // later ratio changes do not reach the cache.
        const qreal ratio = qApp ? qGuiApp->devicePixelRatio() : 1.0;
        for (int i = 0; i < Count; ++i)
            collection.append(::Picture::load(QStringLiteral(":/state/%1.svg").arg(Name(i)), ratio));
    }
    return collection.at(index);
}

QList<QPixmap> StateImages::Frames(int index)
{
    static constexpr int kFrameCount = 8;
    static QList<QPixmap> testing;
    static QList<QPixmap> loader;
    // Only entries 12 and 15 have frames, each in its own cache; for 12, Name gives "Testing" and
    // the paths run from ":/state/Testing_0.svg" to ":/state/Testing_7.svg".
    QList<QPixmap>* frames = index == 12 ? &testing : index == 15 ? &loader : nullptr;
    if (frames == nullptr)
        return {};
    if (frames->isEmpty()) {
        const qreal ratio = qApp ? qGuiApp->devicePixelRatio() : 1.0;
        for (int i = 0; i < kFrameCount; ++i)
            frames->append(::Picture::load(QStringLiteral(":/state/%1_%2.svg").arg(Name(index)).arg(i), ratio));
    }
    return *frames;
}

TStateImage::TStateImage(QWidget* parent) : TImage(parent) {}

void TStateImage::SetImage(int index)
{
    if (index < 0 || index >= StateImages::Count)
        return;
    FImageIndex = index;
    setPicture(StateImages::Picture(index));
    // For a still entry the list is empty and only the picture is set.
    const QList<QPixmap> frames = StateImages::Frames(index);
    if (!frames.isEmpty())
        setAnimation(frames, TClock::realInterval(kFrameIntervalMs));
}
