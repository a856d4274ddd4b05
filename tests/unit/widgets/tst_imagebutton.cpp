/*
 * Qt Test cases for TImageButton. Each test gets a new, shown 40x40 button with four solid-colour
 * state pictures. The test drives it with synthetic enter, leave, mouse and key events, then reads
 * the top-left pixel of the shown picture to tell which picture is active. init moves the cursor
 * off the button before the pictures are set, so every test starts unhovered, and cleanup destroys
 * the button. One test builds a bare TImage to check that its animation stops when a picture is
 * set.
 */
#include "ImageButton.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// A single colour means any one pixel identifies the picture, which shownColour relies on.
QPixmap solid(const QColor& colour, const QSize& size = QSize(40, 40))
{
    QPixmap pixmap(size);
    pixmap.fill(colour);
    return pixmap;
}

// Each state picture has its own colour; kShown is only ever passed to setPicture, so it never
// comes from a state change.
const QColor kNormal(10, 20, 30);
const QColor kDown(200, 0, 0);
const QColor kEnter(0, 200, 0);
const QColor kDisable(128, 128, 128);
const QColor kShown(0, 0, 200);

// With no picture this returns an invalid QColor, so the comparison fails without reading a null
// image.
QColor shownColour(const TImageButton& button)
{
    if (button.Picture().isNull())
        return QColor();
    return button.Picture().toImage().pixelColor(0, 0);
}

} // namespace

class TstImageButton : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TImageButton> button;

    // The real cursor is moved as well, so the cursor position matches the synthetic events sent
    // after it.
    void placeCursor(const QPoint& local) { QCursor::setPos(button->mapToGlobal(local)); }

    void enterAt(const QPoint& local)
    {
        placeCursor(local);
        // QEnterEvent takes local, window and screen positions; the window and screen positions
        // both get the global point.
        QEnterEvent enter(local, button->mapToGlobal(QPointF(local)), button->mapToGlobal(QPointF(local)));
        QApplication::sendEvent(button.get(), &enter);
    }

    void leave()
    {
        // Local (-100, -100) lies outside the 40x40 button.
        placeCursor(QPoint(-100, -100));
        QEvent event(QEvent::Leave);
        QApplication::sendEvent(button.get(), &event);
    }

    void mouse(QEvent::Type type, Qt::MouseButton which, const QPoint& local)
    {
        // On release nothing is held any more, so buttons() is NoButton. For a press or move the
        // held set is the event's own button, so a move with NoButton holds nothing.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(which);
        QMouseEvent event(type, QPointF(local), button->mapToGlobal(QPointF(local)), which, held, Qt::NoModifier);
        QApplication::sendEvent(button.get(), &event);
    }

private slots:
    void init()
    {
        button = std::make_unique<TImageButton>();
        button->resize(40, 40);
        button->move(200, 200);
        button->show();
        // Geometry and event delivery are only meaningful once the window is really exposed.
        QVERIFY(QTest::qWaitForWindowExposed(button.get()));
        // This runs before the pictures are set, so each test begins with the cursor outside and
        // no hover state.
        leave();
        button->setPicNormal(solid(kNormal));
        button->setPicDown(solid(kDown));
        button->setPicEnter(solid(kEnter));
        button->setPicDisable(solid(kDisable));
    }

    void cleanup() { button.reset(); }

    void startsUncheckedWithHandCursorAndNormalPicture()
    {
        QVERIFY(!button->Checked());
        QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(shownColour(*button), kNormal);
        QCOMPARE(button->ActivePicture(), &button->PicNormal());
    }

    void pictureByState_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("hovered");
        QTest::addColumn<bool>("leftDown");
        QTest::addColumn<QColor>("expected");

        // Per the rows, checked without hover shows kDown, hover beats checked, a press in the hot
        // area shows kDown, and disabled always shows kDisable.
        QTest::newRow("idle") << true << false << false << false << kNormal;
        QTest::newRow("hovered") << true << false << true << false << kEnter;
        QTest::newRow("pressed in hot area") << true << false << true << true << kDown;
        QTest::newRow("checked, outside") << true << true << false << false << kDown;
        QTest::newRow("checked, hovered") << true << true << true << false << kEnter;
        QTest::newRow("checked, pressed") << true << true << true << true << kDown;
        QTest::newRow("disabled") << false << false << false << false << kDisable;
        QTest::newRow("disabled, checked") << false << true << false << false << kDisable;
        QTest::newRow("disabled, hovered") << false << false << true << false << kDisable;
        QTest::newRow("disabled while pressed") << false << true << true << true << kDisable;
    }

    void pictureByState()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, checked);
        QFETCH(bool, hovered);
        QFETCH(bool, leftDown);
        QFETCH(QColor, expected);

        // The state is built in order (checked, then hover, then press), and enabled is changed
        // last, so the disabled rows disable a button already in that state.
        button->setChecked(checked);
        const QPoint inside(20, 20);
        if (hovered)
            enterAt(inside);
        if (leftDown)
            mouse(QEvent::MouseButtonPress, Qt::LeftButton, inside);
        button->setEnabled(enabled);
        QCOMPARE(shownColour(*button), expected);
    }

    void disabledWhileHoveredThenReenabledUnderCursor()
    {
        enterAt(QPoint(20, 20));
        QCOMPARE(shownColour(*button), kEnter);
        button->setEnabled(false);
        QCOMPARE(shownColour(*button), kDisable);
        // While disabled, InHotArea reports false even for a point inside the hot area.
        QVERIFY(!button->InHotArea(QPoint(20, 20)));
        button->setEnabled(true);
        // Re-enabling with the cursor still over the button brings back the hover picture without
        // a new enter event.
        QCOMPARE(shownColour(*button), kEnter);
    }

    void rightButtonShowsHoverNotPressed()
    {
        enterAt(QPoint(20, 20));
        mouse(QEvent::MouseButtonPress, Qt::RightButton, QPoint(20, 20));
        // A right-button press keeps the hover picture; only the left button gives kDown.
        QCOMPARE(shownColour(*button), kEnter);
    }

    void releaseLeavesPressedLookAndClicks()
    {
        QSignalSpy clicks(button.get(), &TImage::clicked);
        enterAt(QPoint(20, 20));
        mouse(QEvent::MouseButtonPress, Qt::LeftButton, QPoint(20, 20));
        QCOMPARE(shownColour(*button), kDown);
        mouse(QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(20, 20));
        // After release the cursor is still inside, so the hover picture returns and clicked fires
        // exactly once.
        QCOMPARE(shownColour(*button), kEnter);
        QCOMPARE(clicks.count(), 1);

        // A right-button press and release pair must not emit clicked.
        mouse(QEvent::MouseButtonPress, Qt::RightButton, QPoint(20, 20));
        mouse(QEvent::MouseButtonRelease, Qt::RightButton, QPoint(20, 20));
        QCOMPARE(clicks.count(), 1);
    }

    void pressedThenDraggedOutShowsNormal()
    {
        enterAt(QPoint(20, 20));
        mouse(QEvent::MouseButtonPress, Qt::LeftButton, QPoint(20, 20));
        // (60, 60) is outside the 40x40 button, so the normal picture shows; moving back to (30,
        // 30) with the left button still held shows kDown again.
        mouse(QEvent::MouseMove, Qt::LeftButton, QPoint(60, 60));
        QCOMPARE(shownColour(*button), kNormal);
        mouse(QEvent::MouseMove, Qt::LeftButton, QPoint(30, 30));
        QCOMPARE(shownColour(*button), kDown);
    }

    void hotRectangle_data()
    {
        QTest::addColumn<QRect>("hot");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("inHot");

        // The corners (10,10) and (19,19) give a 10x10 rectangle, so (20, 20) is just past it
        // while (10, 10) is inside.
        const QRect tenToTwenty(QPoint(10, 10), QPoint(19, 19));
        QTest::newRow("outside the hot rectangle") << tenToTwenty << QPoint(5, 5) << false;
        QTest::newRow("inside the hot rectangle") << tenToTwenty << QPoint(15, 15) << true;
        QTest::newRow("on its top-left corner") << tenToTwenty << QPoint(10, 10) << true;
        QTest::newRow("past its bottom-right edge") << tenToTwenty << QPoint(20, 20) << false;
        // An empty hot rectangle, including one with zero width, means the whole client area
        // 0..39, so (40, 40) falls outside it.
        QTest::newRow("empty means client area") << QRect() << QPoint(5, 5) << true;
        QTest::newRow("zero width means client area") << QRect(10, 10, 0, 30) << QPoint(35, 35) << true;
        QTest::newRow("client area ends at its edge") << QRect() << QPoint(40, 40) << false;
    }

    void hotRectangle()
    {
        QFETCH(QRect, hot);
        QFETCH(QPoint, at);
        QFETCH(bool, inHot);

        button->setHotRect(hot);
        QCOMPARE(button->InHotArea(at), inHot);
        enterAt(at);
        // The move after the enter makes hovering depend on the hot rectangle: a point inside the
        // widget but outside the hot area shows kNormal.
        mouse(QEvent::MouseMove, Qt::NoButton, at);
        QCOMPARE(shownColour(*button), inHot ? kEnter : kNormal);

        mouse(QEvent::MouseButtonPress, Qt::LeftButton, at);
        // A left press outside the hot area leaves the normal picture instead of showing kDown.
        QCOMPARE(shownColour(*button), inHot ? kDown : kNormal);
    }

    void resetHotRectCoversClientArea()
    {
        button->setHotRect(QRect(QPoint(10, 10), QPoint(19, 19)));
        QVERIFY(!button->InHotArea(QPoint(5, 5)));
        button->ResetHotRect();
        // ResetHotRect stores the empty QRect(0, 0, 0, 0), which InHotArea treats as the whole
        // client area.
        QCOMPARE(button->HotRect(), QRect(0, 0, 0, 0));
        QVERIFY(button->InHotArea(QPoint(5, 5)));
    }

    void replacingShownPictureUpdatesAtOnce()
    {
        QCOMPARE(shownColour(*button), kNormal);
        const QColor fresh(1, 2, 3);
        button->setPicNormal(solid(fresh));
        QCOMPARE(shownColour(*button), fresh);
        // ActivePicture points at the stored normal picture itself, so replacing that picture
        // changes the display at once.
        QCOMPARE(button->ActivePicture(), &button->PicNormal());

        // Replacing a picture that is not on display leaves the display alone.
        button->setPicEnter(solid(QColor(9, 9, 9)));
        QCOMPARE(shownColour(*button), fresh);
    }

    void settingSameCheckedValueDoesNothing()
    {
        // A picture set directly stays until a state change chooses another one.
        button->setPicture(solid(kShown));
        // false is already the current value, so no picture is chosen and the directly set one
        // stays. Changing to true while unhovered then picks kDown.
        button->setChecked(false);
        QCOMPARE(shownColour(*button), kShown);
        button->setChecked(true);
        QCOMPARE(shownColour(*button), kDown);
    }

    void enterAndLeaveCallbacks()
    {
        int entered = 0;
        int left = 0;
        button->OnMouseEnter = [&](QEvent* event) {
            QCOMPARE(event->type(), QEvent::Enter);
            ++entered;
        };
        button->OnMouseLeave = [&](QEvent*) { ++left; };
        enterAt(QPoint(20, 20));
        leave();
        QCOMPARE(entered, 1);
        QCOMPARE(left, 1);
        // After the leave the normal picture is shown again.
        QCOMPARE(shownColour(*button), kNormal);

        // Assigning nullptr clears the callback, so the next enter must neither call it nor fail.
        button->OnMouseEnter = nullptr;
        enterAt(QPoint(20, 20)); // unset callbacks are not called
        QCOMPARE(entered, 1);
    }

    void animationLoopsUntilAPictureIsSet()
    {
        TImage image;
        // Two frames: the first shows at once, the timer advances to the second and then wraps
        // back to the first.
        image.setAnimation({solid(kNormal), solid(kDown)}, 10);
        QVERIFY(image.isAnimated());
        QCOMPARE(image.Picture().toImage().pixelColor(0, 0), kNormal);
        QTRY_COMPARE_WITH_TIMEOUT(image.Picture().toImage().pixelColor(0, 0), kDown, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(image.Picture().toImage().pixelColor(0, 0), kNormal, 5000);
        // setPicture ends the animation; the 50 ms wait checks that no later tick replaces the
        // picture.
        image.setPicture(solid(kShown));
        QVERIFY(!image.isAnimated());
        QTest::qWait(50);
        QCOMPARE(image.Picture().toImage().pixelColor(0, 0), kShown);
    }

    // The keyboard: Tab reaches the button, the focus shows as a frame over the
    // picture, Space and Enter click it (not when disabled, not with a modifier).
    void keyboardFocusAndClick_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("clicks");
        QTest::newRow("space") << int(Qt::Key_Space) << int(Qt::NoModifier) << true << 1;
        QTest::newRow("return") << int(Qt::Key_Return) << int(Qt::NoModifier) << true << 1;
        QTest::newRow("enter") << int(Qt::Key_Enter) << int(Qt::NoModifier) << true << 1;
        QTest::newRow("letter") << int(Qt::Key_A) << int(Qt::NoModifier) << true << 0;
        QTest::newRow("ctrl+return") << int(Qt::Key_Return) << int(Qt::ControlModifier) << true << 0;
        QTest::newRow("disabled") << int(Qt::Key_Space) << int(Qt::NoModifier) << false << 0;
    }

    void keyboardFocusAndClick()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, enabled);
        QFETCH(int, clicks);
        // The TabFocus bit of the focus policy is what lets Tab reach the button.
        QVERIFY(button->focusPolicy() & Qt::TabFocus);
        button->setEnabled(enabled);
        QSignalSpy clicked(button.get(), &TImage::clicked);
        // keyClick sends a press and release of the key with the row's modifiers straight to the
        // button.
        QTest::keyClick(button.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(clicked.count(), clicks);
    }

    void focusFrameIsDrawn()
    {
        button->clearFocus();
        QVERIFY(!button->hasFocus());
        // Rendering onto white shows column x=2, near the left edge, as plain picture while the
        // button has no focus.
        QImage without(button->size(), QImage::Format_ARGB32);
        without.fill(Qt::white);
        button->render(&without);
        QCOMPARE(without.pixelColor(2, 20), kNormal);
        // Focus is only given inside an active window, so activation is awaited before setFocus.
        button->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(button.get()));
        button->setFocus();
        QVERIFY(button->hasFocus());
        QImage with(button->size(), QImage::Format_ARGB32);
        with.fill(Qt::white);
        button->render(&with);
        // Some of the frame's dashes along the left edge; the middle keeps the picture.
        int framed = 0;
        for (int y = 0; y < with.height(); ++y)
            framed += with.pixelColor(2, y) != kNormal ? 1 : 0;
        // Over a quarter of that column's rows differing shows the dashed frame, while the centre
        // pixel keeps the picture.
        QVERIFY(framed > with.height() / 4);
        QCOMPARE(with.pixelColor(20, 20), kNormal);
    }

    void paintsItsPictureSharpAtDoubleScale()
    {
        QPixmap hiDpi(QSize(80, 80));
        hiDpi.fill(kNormal);
        hiDpi.setDevicePixelRatio(2.0);
        button->setPicNormal(hiDpi);
        // An 80x80 pixmap at ratio 2.0 is 40x40 device-independent, and sizeHint reports that
        // size.
        QCOMPARE(button->sizeHint(), QSize(40, 40));
        QImage image(QSize(80, 80), QImage::Format_ARGB32);
        // At ratio 2.0 the 80x80 target is 40x40 logical. Both corner pixels being kNormal shows
        // the picture fills every physical pixel instead of half of them.
        image.setDevicePixelRatio(2.0);
        image.fill(Qt::white);
        button->render(&image);
        QCOMPARE(image.pixelColor(0, 0), kNormal);
        QCOMPARE(image.pixelColor(79, 79), kNormal);
    }
};

// QTEST_MAIN creates the QApplication the widgets need and runs each private slot, with init
// before and cleanup after each test.
QTEST_MAIN(TstImageButton)
#include "tst_imagebutton.moc"
