// Every window rendered offscreen at its smallest size in each language: no
// label, button or column cuts its text. A text may wrap (word-wrapped labels),
// be elided with the whole text in its tooltip, or the control may grow.
#include "BTSimulated.h"
#include "Configuration.h"
#include "FormBase.h"
#include "Image.h"
#include "LanguageBar.h"
#include "Log.h"
#include "LoginWindow.h"
#include "Main.h"
#include "MaintenancePage.h"
#include "Settings.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTreeView>

#include <functional>
#include <memory>

namespace {

// Whether `w` and all its parents up to `top` are shown.
bool shownIn(const QWidget* w, const QWidget* top)
{
    // Walks from w up through its parents. A hidden widget on the way gives false, and reaching
    // top gives true. A chain that never meets top ends true at the root. isHidden reads each
    // widget's own hidden flag, so pages a QStackedWidget keeps hidden count as not shown.
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        if (p->isHidden())
            return false;
        if (p == top)
            return true;
    }
    return true;
}

QString plain(const QString& text)
{
    // Rich text goes through a QTextDocument so that tags and entities are not measured as
    // characters. Plain text is returned unchanged.
    if (!Qt::mightBeRichText(text))
        return text;
    QTextDocument doc;
    doc.setHtml(text);
    return doc.toPlainText();
}

// Whether `w` lies whole inside each of its parents up to `top`: a control
// pushed past its parent's edge is cut however wide it is.
bool insideParents(const QWidget* w, const QWidget* top)
{
    // The loop stops before top, so top's own geometry is never compared with top's parent.
    for (const QWidget* p = w; p && p != top; p = p->parentWidget()) {
        const QWidget* parent = p->parentWidget();
        if (!parent)
            break;
        // What a scroll area holds is scrolled to, never cut.
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
            area && area->viewport() == parent)
            continue;
        // One pixel of slack on each side: a child that overruns its parent by a single pixel
        // still counts as inside.
        if (!parent->rect().adjusted(-1, -1, 1, 1).contains(p->geometry()))
            return false;
    }
    return true;
}

// The whole text stands in the tooltip of an elided control.
bool elidedWithTooltip(const QWidget* w, const QString& shown)
{
    // The shown text must contain the ellipsis character U+2026 and the control must have a
    // tooltip. Either one alone is not enough.
    return shown.contains(QChar(0x2026)) && !w->toolTip().isEmpty();
}

// Each cut text of `top` as "name: text (needed > available)".
QStringList cutTexts(QWidget* top)
{
    QStringList cuts;
    // Labels that are hidden within top, empty, or showing a pixmap are skipped.
    for (QLabel* label : top->findChildren<QLabel*>()) {
        if (!shownIn(label, top) || label->text().isEmpty() || !label->pixmap().isNull())
            continue;
        const QString text = plain(label->text()).trimmed();
        if (text.isEmpty() || elidedWithTooltip(label, text))
            continue;
        if (!insideParents(label, top)) {
            cuts << QStringLiteral("%1: \"%2\" outside its parent").arg(label->objectName(), text);
            continue;
        }
        const QFontMetrics fm(label->font());
        // The label's margin applies on both sides, hence twice. An indent left at -1 is clamped
        // to 0 so it adds no width.
        const int margin = 2 * label->margin() + std::max(0, label->indent());
        const QRect room = label->contentsRect().adjusted(0, 0, -margin, -margin);
        if (label->wordWrap()) {
            // Each word on a line of its own at worst; all lines within the height.
            int longestWord = 0;
            for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
                longestWord = std::max(longestWord, fm.horizontalAdvance(word));
            // The very tall rectangle leaves the height free, so boundingRect reports how tall the
            // text becomes when wrapped at the room's width.
            const QRect needed = fm.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, text);
            if (longestWord > room.width() || needed.height() > room.height())
                cuts << QStringLiteral("%1: \"%2\" (%3x%4 in %5x%6, wrapped)")
                            .arg(label->objectName(), text)
                            .arg(std::max(longestWord, needed.width()))
                            .arg(needed.height())
                            .arg(room.width())
                            .arg(room.height());
        } else {
            int width = 0;
            for (const QString& line : text.split(u'\n'))
                width = std::max(width, fm.horizontalAdvance(line));
            // Each explicit line break adds one font height. Two lines at a font height of 16 need
            // 32 pixels, which a room 30 high still accepts through the 2-pixel slack.
            const int height = fm.height() * int(text.count(u'\n') + 1);
            if (width > room.width() || height > room.height() + 2)
                cuts << QStringLiteral("%1: \"%2\" (%3x%4 in %5x%6)")
                            .arg(label->objectName(), text)
                            .arg(width)
                            .arg(height)
                            .arg(room.width())
                            .arg(room.height());
        }
    }
    for (QAbstractButton* button : top->findChildren<QAbstractButton*>()) {
        if (!shownIn(button, top) || button->text().isEmpty())
            continue;
        QString text = button->text();
        // Removes each '&' not followed by another '&'. "&Open" becomes "Open" and "A && B"
        // becomes "A & B", which is the text as drawn.
        text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
        if (elidedWithTooltip(button, text))
            continue;
        if (!insideParents(button, top)) {
            cuts << QStringLiteral("%1: \"%2\" outside its parent").arg(button->objectName(), text);
            continue;
        }
        const QFontMetrics fm(button->font());
        int needed = fm.horizontalAdvance(text);
        // Check boxes and radio buttons add their indicator and the gap before the label. Other
        // buttons add the style's button margin instead.
        if (qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button))
            needed += button->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, button) +
                      button->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, button);
        else
            needed += button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        // An icon adds its width plus 4 pixels of spacing.
        if (!button->icon().isNull())
            needed += button->iconSize().width() + 4;
        if (needed > button->width())
            cuts << QStringLiteral("%1: \"%2\" (%3 in %4)")
                        .arg(button->objectName(), text)
                        .arg(needed)
                        .arg(button->width());
    }
    for (QHeaderView* header : top->findChildren<QHeaderView*>()) {
        if (!shownIn(header, top) || !header->model())
            continue;
        QFont font = header->font();
        font.setBold(true); // the sections are written bold
        const QFontMetrics fm(font);
        for (int i = 0; i < header->count(); ++i) {
            if (header->isSectionHidden(i))
                continue;
            const QString text = header->model()->headerData(i, header->orientation()).toString();
            const int needed = fm.horizontalAdvance(text) + 12; // the section's padding
            // Vertical headers are read but never reported; only horizontal sections are compared
            // with their size.
            if (header->orientation() == Qt::Horizontal && needed > header->sectionSize(i))
                cuts << QStringLiteral("%1 column %2: \"%3\" (%4 in %5)")
                            .arg(header->parentWidget()->objectName())
                            .arg(i)
                            .arg(text)
                            .arg(needed)
                            .arg(header->sectionSize(i));
        }
    }
    return cuts;
}

// Controls of `top` laid over one another: two shown children of one parent
// whose rectangles cross by more than a pixel each way. The pointing hand of
// the animated pages moves over its picture by design.
QStringList overlaps(QWidget* top)
{
    QStringList found;
    const auto name = [](const QWidget* w) {
        return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
    };
    // top is prepended to the list so that its own direct children are compared with each other
    // too.
    QList<QWidget*> parents = top->findChildren<QWidget*>();
    parents.prepend(top);
    for (QWidget* parent : std::as_const(parents)) {
        // Scroll areas and stacked widgets are skipped as parents, because their direct children
        // (viewport, scroll bars, pages) lie over one another.
        if (!shownIn(parent, top) || qobject_cast<QAbstractScrollArea*>(parent) ||
            qobject_cast<QStackedWidget*>(parent))
            continue;
        QList<QWidget*> children;
        // Only direct, non-window, non-hidden children count. Names starting with qt_ belong to
        // Qt's internal widgets, and imgHand is the pointing hand.
        for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!child->isWindow() && !child->isHidden() && !child->objectName().startsWith(QLatin1String("imgHand")) &&
                !child->objectName().startsWith(QLatin1String("qt_")))
                children << child;
        // Each pair is compared once, with j always after i.
        for (int i = 0; i < children.size(); ++i)
            for (int j = i + 1; j < children.size(); ++j) {
                const QRect a = children[i]->geometry();
                const QRect b = children[j]->geometry();
                const QRect both = a.intersected(b);
                // The overlap must exceed 1 pixel both across and down, so touching edges or a
                // one-pixel overlap pass. A zero-width child is ignored.
                if (both.width() > 1 && both.height() > 1 && a.width() > 0 && b.width() > 0)
                    found << QStringLiteral("%1 over %2 in %3 (%4x%5)")
                                 .arg(name(children[i]), name(children[j]), name(parent))
                                 .arg(both.width())
                                 .arg(both.height());
            }
    }
    return found;
}

// Shows `window` at its smallest size, then each page of each stacked widget in
// turn, and gathers the cut texts of each.
QStringList cutTextsOnEveryPage(QWidget& window, const std::function<void()>& variants = {})
{
    // expandedTo gives at least 1 by 1 when the window's minimum size is 0 by 0.
    window.resize(window.minimumSize().expandedTo(QSize(1, 1)));
    window.show();
    QTest::qWait(20);
    QStringList cuts;
    const auto collect = [&](const QString& where) {
        // Pending layout events are processed first, so the geometries read next belong to the
        // page just shown.
        QCoreApplication::processEvents();
        for (const QString& cut : cutTexts(&window))
            cuts << where + QStringLiteral(": ") + cut;
        for (const QString& overlap : overlaps(&window))
            cuts << where + QStringLiteral(": ") + overlap;
    };
    collect(QStringLiteral("shown"));
    const QList<QStackedWidget*> stacks = window.findChildren<QStackedWidget*>();
    for (QStackedWidget* stack : stacks) {
        // The index is saved and restored after the loop, so later stacks and the variants start
        // from the page the window showed.
        const int current = stack->currentIndex();
        for (int i = 0; i < stack->count(); ++i) {
            stack->setCurrentIndex(i);
            // A page inside the working area shows with the working area.
            for (QStackedWidget* outer : stacks)
                if (outer != stack && outer->isAncestorOf(stack))
                    for (int j = 0; j < outer->count(); ++j)
                        if (outer->widget(j)->isAncestorOf(stack))
                            outer->setCurrentIndex(j);
            // Each cut is tagged with its page's object name. removeDuplicates therefore merges
            // repeats within one page but keeps the same cut once per page.
            collect(stack->widget(i)->objectName());
        }
        stack->setCurrentIndex(current);
    }
    // The caller's extra states run after every page has been measured, with each stack back on
    // its saved page.
    if (variants)
        variants();
    cuts.removeDuplicates();
    return cuts;
}

// Every value of the language files of `code` (all sections, all files).
QSet<QString> languageTexts(const QString& code)
{
    QSet<QString> texts;
    const QDir folder(TfBase::LanguageRoot() + code);
    // Reads only the *.ini files in the root joined with code. A file that fails to open is
    // skipped.
    for (const QString& name : folder.entryList({QStringLiteral("*.ini")}, QDir::Files)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QString& line :
             QString::fromUtf8(file.readAll()).split(QRegularExpression(QStringLiteral("\r?\n")))) {
            const qsizetype eq = line.indexOf(u'=');
            // eq > 0 requires a key before the '='. Comment lines (';') and section headers ('[')
            // are left out. "Title = Mode" yields "Mode" once trimmed.
            if (eq > 0 && !line.startsWith(u';') && !line.startsWith(u'['))
                texts.insert(line.mid(eq + 1).trimmed());
        }
    }
    return texts;
}

// The texts a technician sees in `top`: captions, tooltips, column titles.
QStringList visibleTexts(QWidget* top)
{
    // The window title is taken even when it is empty.
    QStringList texts{top->windowTitle()};
    for (QWidget* w : top->findChildren<QWidget*>()) {
        if (!shownIn(w, top))
            continue;
        if (auto* label = qobject_cast<QLabel*>(w))
            texts << plain(label->text()).trimmed();
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            texts << button->text();
        // The tooltip of each shown widget counts, whatever the widget's type.
        if (!w->toolTip().isEmpty())
            texts << w->toolTip();
        if (auto* header = qobject_cast<QHeaderView*>(w); header && header->model())
            for (int i = 0; i < header->count(); ++i)
                texts << header->model()->headerData(i, header->orientation()).toString();
    }
    return texts;
}

// The maintenance page with each verdict it can give without a pump (the
// longest of its texts), on each of its tabs.
QStringList maintenanceVerdicts(TMainWindow& w)
{
    QStringList cuts;
    TMaintenancePage* page = w.MaintenancePage();
    w.MaintenanceButtonClick();
    // QTemporaryDir removes the directory and its files when the function returns.
    QTemporaryDir dir;
    QFile refused(dir.filePath(QStringLiteral("VKLM6_MA_MAXDV_V1.05.csv")));
    // The parameter file holds a header line and a single row, with CRLF line ends. The firmware
    // path set below is never created.
    if (refused.open(QIODevice::WriteOnly))
        refused.write("Nom;Adresse;Valeur\r\nM0;0;x\r\n");
    refused.close();
    page->setParameterFile(refused.fileName());
    page->setFirmwareFile(dir.filePath(QStringLiteral("KELMOR6_V41388.1.enc")));
    // Each verdict is a name and a call expected to fail. The order matters: "not allowed" turns
    // writes off before "no image" turns them back on.
    const QList<std::pair<QString, std::function<bool()>>> verdicts{
        {QStringLiteral("refused file"), [&] { return page->CompareParameters(); }},
        {QStringLiteral("not connected"), [&] { return page->ReadVersions(); }},
        {QStringLiteral("not allowed"),
         [&] {
             page->setWritesAllowed(false);
             return page->SendFirmware();
         }},
        {QStringLiteral("no image"),
         [&] {
             page->setWritesAllowed(true);
             return page->SendFirmware();
         }},
    };
    // A call that succeeds, or leaves no failure text, is reported as a cut too.
    for (const auto& [name, run] : verdicts) {
        // Each is a failure with its text, or the check would measure nothing.
        if (run() || page->Outcome() != TMaintenancePage::TOutcome::Failure || page->ResultText().isEmpty())
            cuts << QStringLiteral("maintenance, %1: no verdict shown").arg(name);
        // Every tab of the page is shown while the verdict text stands, and the whole window is
        // measured on each.
        for (int tab = 0; tab < page->Tabs()->count(); ++tab) {
            page->Tabs()->setCurrentIndex(tab);
            QCoreApplication::processEvents();
            for (const QString& cut : cutTexts(&w))
                cuts << QStringLiteral("maintenance, %1, tab %2: %3").arg(name).arg(tab).arg(cut);
        }
    }
    return cuts;
}

} // namespace

class tst_TextFit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The language root is set first, then the settings and logs are created before any window
        // is built.
        TfBase::setLanguageRoot(TestSupport::sourcePath(QStringLiteral("lang")) + u'/');
        CreateKelmorSettings();
        CreateLogs();
    }

    void everyWindow_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("window");
        // The codes only name the rows. The index l is the language number handed to setLanguage,
        // so French is 0.
        const char* const codes[] = {"fr", "gb", "de", "es"};
        // Three windows times four languages gives twelve rows, named for example "main de".
        for (const char* window : {"main", "login", "device"})
            for (int l = 0; l < 4; ++l)
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(window), QLatin1String(codes[l]))))
                    << l << QString::fromLatin1(window);
    }

    void everyWindow()
    {
        QFETCH(int, language);
        QFETCH(QString, window);
        KelmorSettings->setLanguage(language);
        QStringList cuts;
        if (window == QLatin1String("main")) {
            // The main window is built with no default name, on a simulated platform given empty
            // arguments.
            KelmorSettings->setDefaultName(QString());
            TSimulatedBTPlatform platform({}, QString());
            TMainWindow w(nullptr, &platform);
            cuts = cutTextsOnEveryPage(w, [&] { cuts += maintenanceVerdicts(w); });
            w.hide();
        } else if (window == QLatin1String("login")) {
            TFormLogin w;
            cuts = cutTextsOnEveryPage(w);
            w.hide();
        } else {
            TSimulatedBTPlatform platform({}, QString());
            TfrmConfig w(nullptr, platform);
            w.setAutomaticMode(false);
            QStringList instructionCuts;
            cuts = cutTextsOnEveryPage(w, [&] {
                // Both instructions: the search and the choice among several pumps.
                w.lstDevices->show();
                // Each instruction key is translated into the label in turn, and the window is
                // measured with that text in place.
                for (const char* key : {"StrPleaseWait", "StrChooseDevice"}) {
                    w.lblWaitHistoric->setText(w.Translate(QString::fromLatin1(key)));
                    QCoreApplication::processEvents();
                    for (const QString& cut : cutTexts(&w))
                        instructionCuts << QString::fromLatin1(key) + QStringLiteral(": ") + cut;
                }
            });
            cuts += instructionCuts;
            w.hide();
        }
        // The language is reset before QVERIFY2, because a failing QVERIFY returns at once and
        // would otherwise leave the language set for the next row.
        KelmorSettings->setLanguage(0);
        QVERIFY2(cuts.isEmpty(), qPrintable(cuts.join(u'\n')));
    }

    // Each window opens on its screen, within its available area, and its
    // smallest size fits there; at scale 1 the smallest size fits 1024 x 600.
    void windowFitsTheScreen_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QByteArray>("geometry"); // a saved position, or none
        const char* const codes[] = {"fr", "gb", "de", "es"};
        // Four main rows, then login, device and the saved position: seven rows in all.
        for (int l = 0; l < 4; ++l)
            QTest::newRow(qPrintable(QStringLiteral("main %1").arg(QLatin1String(codes[l]))))
                << l << QStringLiteral("main") << QByteArray();
        QTest::newRow("login") << 0 << QStringLiteral("login") << QByteArray();
        QTest::newRow("device") << 0 << QStringLiteral("device") << QByteArray();
        // Saved on a larger screen, far to the right and below.
        QWidget big;
        // A widget placed at 2400,1500, 1796 by 1362, yields saved geometry bytes for a position
        // far off the test screen.
        big.setGeometry(2400, 1500, 1796, 1362);
        QTest::newRow("main saved elsewhere") << 0 << QStringLiteral("main") << big.saveGeometry();
    }

    void windowFitsTheScreen()
    {
        QFETCH(int, language);
        QFETCH(QString, window);
        QFETCH(QByteArray, geometry);
        KelmorSettings->setLanguage(language);
        KelmorSettings->setDefaultName(QString());
        // Written as base64 before the window is built. An empty array writes an empty string, so
        // the window has no saved position.
        KelmorSettings->WriteString(QStringLiteral("WINDOW"), QStringLiteral("GEOMETRY"),
                                    QString::fromLatin1(geometry.toBase64()));
        // The primary screen's available geometry, which the window's whole frame must fit inside.
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(!available.isEmpty());
        TSimulatedBTPlatform platform({}, QString());
        std::unique_ptr<QWidget> w;
        if (window == QLatin1String("main")) {
            w = std::make_unique<TMainWindow>(nullptr, &platform);
        } else if (window == QLatin1String("login")) {
            w = std::make_unique<TFormLogin>();
        } else {
            auto dialog = std::make_unique<TfrmConfig>(nullptr, platform);
            dialog->setAutomaticMode(false);
            w = std::move(dialog);
        }
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        const auto rect = [](const QRect& r) {
            return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        };
        // frameGeometry includes the window decorations. The failure message prints the frame, the
        // inner geometry and the available area.
        QVERIFY2(available.contains(w->frameGeometry()),
                 qPrintable(rect(w->frameGeometry()) + QStringLiteral(" (inside its frame ") + rect(w->geometry()) +
                            QStringLiteral(") outside ") + rect(available)));
        QVERIFY2(w->minimumSize().width() <= available.width() && w->minimumSize().height() <= available.height(),
                 qPrintable(QStringLiteral("minimum %1x%2").arg(w->minimumWidth()).arg(w->minimumHeight())));
        // The 1024 by 600 bound is checked only at a device pixel ratio of 1.
        if (qFuzzyCompare(w->devicePixelRatioF(), 1.0))
            QVERIFY(w->minimumWidth() <= 1024 && w->minimumHeight() <= 600);
        // At its usual width (the screen holds it) every page fits across: the
        // section bar and the pages never make the technician scroll sideways.
        if (auto* scroll = w->findChild<QScrollArea*>(QStringLiteral("scrAreas")); scroll && w->width() >= 898) {
            QCoreApplication::processEvents();
            // A horizontal scroll bar maximum of 0 means the pages fit across. On failure the
            // message gives the window width and the pages' minimum size hint.
            QVERIFY2(scroll->horizontalScrollBar()->maximum() == 0,
                     qPrintable(QStringLiteral("%1 wide, the pages need %2")
                                    .arg(w->width())
                                    .arg(scroll->widget()->minimumSizeHint().width())));
        }
        // Its smallest size lays out with nothing cut or laid over another control.
        w->resize(w->minimumSize());
        // Lets the resize lay out before the cuts and overlaps are gathered.
        QCoreApplication::processEvents();
        const QStringList wrong = cutTexts(w.get()) + overlaps(w.get());
        w->hide();
        // The saved geometry and language are reset before QVERIFY2, for the same reason as in
        // everyWindow.
        KelmorSettings->WriteString(QStringLiteral("WINDOW"), QStringLiteral("GEOMETRY"), QString());
        KelmorSettings->setLanguage(0);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
    }

    // After a change of language on the bar, no text of the main window is
    // still French: every page, the status line, the tooltips, the columns.
    void mainWindowFollowsTheLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("code");
        QTest::newRow("gb") << 1 << "gb";
        QTest::newRow("de") << 2 << "de";
        QTest::newRow("es") << 3 << "es";
    }

    void mainWindowFollowsTheLanguage()
    {
        QFETCH(int, language);
        QFETCH(QString, code);
        // Texts written the same in both languages ("Mode", "Test") are no sign of French.
        QSet<QString> french = languageTexts(QStringLiteral("fr"));
        french.subtract(languageTexts(code));
        // The window starts in French (0), so clicking the flag is a real change of language.
        KelmorSettings->setLanguage(0);
        KelmorSettings->setDefaultName(QString());
        TSimulatedBTPlatform platform({}, QString());
        TMainWindow w(nullptr, &platform);
        w.resize(w.minimumSize());
        w.show();
        // The flag of the tested language is clicked, and the window must then report that
        // language.
        QTest::mouseClick(w.LanguageBar()->Flag(language), Qt::LeftButton);
        QCOMPARE(w.Language(), language);
        QStringList left;
        const QList<QStackedWidget*> stacks = w.findChildren<QStackedWidget*>();
        for (QStackedWidget* stack : stacks)
            for (int i = 0; i < stack->count(); ++i) {
                // Unlike cutTextsOnEveryPage, the indices are not restored; each page is shown
                // once, with the page enclosing its stack brought forward.
                stack->setCurrentIndex(i);
                for (QStackedWidget* outer : stacks)
                    for (int j = 0; j < outer->count(); ++j)
                        if (outer != stack && outer->widget(j)->isAncestorOf(stack))
                            outer->setCurrentIndex(j);
                QCoreApplication::processEvents();
                // Any shown text found among the French-only values is listed under its page's
                // name.
                for (const QString& text : visibleTexts(&w))
                    if (french.contains(text))
                        left << stack->widget(i)->objectName() + QStringLiteral(": ") + text;
            }
        KelmorSettings->setLanguage(0);
        left.removeDuplicates();
        QVERIFY2(left.isEmpty(), qPrintable(left.join(u'\n')));
    }
};

QTEST_MAIN(tst_TextFit)
#include "tst_textfit.moc"
