#pragma once

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QString>

class QFrame;
class QIcon;
class QLabel;
class QVBoxLayout;
class QWidget;
class TImage;
class TImageButton;
class TStateImage;

// The look shared by every window and page: the palette, the label fonts and
// the small factories that build the recurring controls the same way. UI thread.
namespace Theme {

inline const QColor Blue{0x18, 0xA8, 0xC8};       // titles, values, the alarm square
inline const QColor Grey{0x62, 0x62, 0x62};       // captions, title bar
inline const QColor Light{0xDE, 0xDE, 0xDE};      // panels, pressed section buttons
inline const QColor Green{0x00, 0xA0, 0x93};      // set point, dial borders
inline const QColor Orange{0xF2, 0x9A, 0x52};     // measured pressure
inline const QColor Cyan{0x26, 0xDC, 0xF9};       // section button texts, mattress cells
inline const QColor Background{0xF4, 0xF6, 0xF7}; // behind the pages

// The style sheet of a page made of standard controls (buttons, tabs, tables,
// fields), so that it looks like the window's own pages.
QString PageStyle();

// A date and time as every page of the window writes them in the window's
// language (0 fr, 1 gb, 2 de, 3 es): the workstation's short date and long
// time when its locale speaks that language, else the language's own; never
// a time zone or its brackets.
QString DateTimeText(const QDateTime& when, int language);

// The device pixel ratio pictures are drawn for (1 without a GUI application).
qreal PixelRatio();

// The program's icon, a "B" on a blue rounded square: 64 pixels wide for the
// windows, 32 for the notification area and small task-bar icons.
QIcon AppIcon();
QIcon SmallAppIcon();

// A bold font of `family`, `pixelSize` pixels high.
QFont BoldFont(const QString& family, int pixelSize);

// The centred blue line that asks to wait while a search or a download runs.
QLabel* MakeWaitLabel(QWidget* parent, const QString& name, const QString& text, int pixelSize);

// The style sheet of a white card with a light border, for the frame named `objectName`.
QString CardStyle(const QString& objectName);

// A label named `name` in a `pixelSize` font, bold or not, written in `colour`.
QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, int pixelSize, bool bold,
                  const QColor& colour);
// The same without a colour of its own (the palette's text colour).
QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, int pixelSize, bool bold);

// A picture control named `name` showing the compiled-in or file picture
// `resource` (none when empty), scaled with its aspect ratio when `stretch`.
TImage* MakeImage(QWidget* parent, const QString& name, const QString& resource, bool stretch);

// A square `side` pixels wide showing entry `index` of the state collection.
TStateImage* MakeStateImage(QWidget* parent, const QString& name, int index, int side);

// A picture button with the pointing-hand cursor; its pictures come from the
// language file's IMAGE section.
TImageButton* MakeImageButton(QWidget* parent, const QString& name);

// A white card with a blue title label `titleName`; `body` receives the
// card's layout, the title already in it.
QFrame* MakeCard(QWidget* parent, const QString& titleName, const QString& title, QVBoxLayout*& body);

// Washes `widget` grey while it shows values that are no longer live (its own
// colours included), or takes the wash off.
void WashGrey(QWidget* widget, bool grey);

} // namespace Theme

// The wait cursor for as long as the object lives: long work on the UI thread
// (a login, closing the window, a test step) shows it even if an exception
// leaves early.
class TBusyCursor
{
public:
    TBusyCursor();
    ~TBusyCursor();
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};
