/*
 * Builds the device selection dialog and relays between its controls and TDeviceSelection. The
 * selection's callbacks drive the message boxes, the wait cursor, the choice list and the dialog's
 * end. The pump list, the hidden radio list and the search action feed choices and searches back
 * to it. Each showing resets the outcome. FormShow starts the search, or ends the program when
 * there is no Bluetooth, and done abandons any search still running.
 */
#include "Configuration.h"

#include "ExListBox.h"
#include "Log.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>

TfrmConfig::TfrmConfig(QWidget* parent, TBTPlatform& platform)
    : TfBase(parent), FPlatform(platform), FSelection(new TDeviceSelection(platform, this))
{
    setObjectName(QStringLiteral("frmConfig"));
    setWindowTitle(QStringLiteral("Configuration"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Narrow enough for a 1280-pixel screen at scale 2 with the window's frame.
    setFixedSize(620, 321);

    tsSearch = new QWidget(this);
    tsSearch->setObjectName(QStringLiteral("tsSearch"));
    tsSearch->setGeometry(0, 0, 620, 321);

    lblWaitHistoric = Theme::MakeWaitLabel(tsSearch, QStringLiteral("lblWaitHistoric"),
                                           QStringLiteral("Veuillez patienter, recherche en cours..."), 21);
    // As wide as the progress bar, two lines high: the wait and choice texts
    // wrap rather than being cut in every language and face.
    lblWaitHistoric->setGeometry(12, 72, 596, 60);
    lblWaitHistoric->setWordWrap(true);

    ProgressBar1 = new QProgressBar(tsSearch);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(12, 136, 596, 33);
    ProgressBar1->setRange(0, 0); // marquee: a moving block, not a measured progress
    ProgressBar1->setTextVisible(false);

    lstDevices = new QListWidget(tsSearch);
    lstDevices->setObjectName(QStringLiteral("lstDevices"));
    lstDevices->setGeometry(181, 175, 257, 94);
    lstDevices->setSelectionMode(QAbstractItemView::SingleSelection);
    lstDevices->setUniformItemSizes(true);
    lstDevices->setFont(Theme::BoldFont(QStringLiteral("Tahoma"), 17));
    lstDevices->setStyleSheet(QStringLiteral("QListWidget::item { height: 30px; }"));
    lstDevices->hide();
    // The double-click and the Enter or Space key in eventFilter both lead to lstDevicesDblClick,
    // so a choice made by mouse or keyboard pairs the same way.
    connect(lstDevices, &QListWidget::itemDoubleClicked, this, [this] { lstDevicesDblClick(); });
    lstDevices->installEventFilter(this);

    // The radio entries decide only whether a search may start; never shown.
    ExListBox1 = new TExListBox(this);
    ExListBox1->setObjectName(QStringLiteral("ExListBox1"));
    ExListBox1->hide();
    ExListBox1->OnChange = [this](int nIndex) { ExListBox1Change(nIndex); };

    acDiscover = new QAction(this);
    acDiscover->setObjectName(QStringLiteral("acDiscover"));
    connect(acDiscover, &QAction::triggered, this, [this] { acDiscoverExecute(); });

    FSelection->OnMessage = [this](TDeviceSelection::TMessageKind kind, const QString& key) { ShowMessage(kind, key); };
    FSelection->OnBusy = [this](bool busy) { SetBusy(busy); };
    FSelection->OnChoose = [this] { ShowChoices(); };
    // New choices are copied into the list before the outcome is recorded: Ok gives Found, Failed
    // gives Failed and any other result gives NoneFound. The dialog closes only while shown,
    // Accepted for Ok.
    FSelection->OnFinished = [this](TDeviceSelection::TResult result) {
        SyncChoices();
        FOutcomeKnown = true;
        FOutcome = result == TDeviceSelection::TResult::Ok       ? TDeviceSearchOutcome::Found
                   : result == TDeviceSelection::TResult::Failed ? TDeviceSearchOutcome::Failed
                                                                 : TDeviceSearchOutcome::NoneFound;
        if (isVisible())
            done(result == TDeviceSelection::TResult::Ok ? QDialog::Accepted : QDialog::Rejected);
    };
    // Quit is posted rather than called, so the current handler and the modal loop unwind before
    // the application's loop ends.
    OnProgramEnd = [] { QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection); };

    // Creation steps of the window, then the radios.
    FormCreate();
    setLanguageFile(QStringLiteral("Configuration.ini"));
    setViewLanguageBar(false);
    setTitleWithVersion(false);
    InitForm();
    ExListBox1->clear();
    // Only when Create answers 0 do the radios fill the hidden list; otherwise it stays empty and
    // acDiscover follows whatever ItemIndex reports.
    if (FSelection->Create() == 0) {
        ExListBox1->addItems(FSelection->RadioEntries());
        ExListBox1->setItemIndex(FSelection->SelectedRadioEntry());
    }
    acDiscover->setEnabled(ExListBox1->ItemIndex() >= 0);
}

TfrmConfig::~TfrmConfig()
{
    // Drops the wait cursor if a search was still running when the dialog is destroyed.
    SetBusy(false);
}

void TfrmConfig::showEvent(QShowEvent* event)
{
    TfBase::showEvent(event);
    // A new showing: until its search ends, closing it is the technician's doing.
    FOutcomeKnown = false;
    FOutcome = TDeviceSearchOutcome::Closed;
    // Centres the window on its screen's available area.
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    if (AutomaticMode())
        // Posted, so that the modal loop runs before the search can end it.
        QTimer::singleShot(0, this, [this] {
            if (isVisible())
                FormShow();
        });
}

void TfrmConfig::FormShow()
{
    WriteLog(QStringLiteral("Mode automatique"));
    // Ferr 0 means Bluetooth is present: the choices are hidden and the progress bar and wait text
    // shown before the search starts.
    if (Ferr() == 0) {
        lstDevices->hide();
        ProgressBar1->show();
        lblWaitHistoric->setText(Translate(QStringLiteral("StrPleaseWait")));
        tsSearch->show();
        // Never wait for ever: with no entry selected the search runs on the first radio.
        FSelection->Discover();
        // Discover may have picked a radio, so the hidden list and the action are brought in line
        // with the selection.
        ExListBox1->setItemIndex(FSelection->SelectedRadioEntry());
        acDiscover->setEnabled(ExListBox1->ItemIndex() >= 0);
        return;
    }
    WriteLog(QStringLiteral("Pas de périphérique bluetooth"));
    if (const QString reason = FPlatform.UnavailableReason(); !reason.isEmpty())
        // Not a missing adapter: the technician's support needs the cause as it stands.
        QMessageBox::critical(this, windowTitle(),
                              Translate(QStringLiteral("StrNoHardwareModule")) + QStringLiteral("\n\n") + reason,
                              QMessageBox::Ok);
    else
        ShowMessage(TDeviceSelection::TMessageKind::Error, QStringLiteral("StrNoBT"));
    // FOutcome is set to Failed and FOutcomeKnown is set before reject. done then keeps Failed
    // instead of turning it into Closed.
    emit programEndRequested();
    if (OnProgramEnd)
        OnProgramEnd();
    FOutcomeKnown = true;
    FOutcome = TDeviceSearchOutcome::Failed;
    reject();
}

void TfrmConfig::acDiscoverExecute()
{
    if (ExListBox1->ItemIndex() < 0)
        return;
    FSelection->Discover();
}

void TfrmConfig::ExListBox1Change(int nIndex)
{
    // Enables searching only for a real entry, that is, an index of 0 or more.
    FSelection->SelectRadioEntry(nIndex, true);
    acDiscover->setEnabled(nIndex >= 0);
}

void TfrmConfig::SyncChoices()
{
    const QStringList& choices = FSelection->Choices();
    // Adds only the entries beyond those already listed, so choices from earlier showings stay and
    // are not added twice. With 2 listed and 3 choices, only choice 2 is added.
    for (int i = lstDevices->count(); i < choices.size(); ++i)
        lstDevices->addItem(choices.at(i));
}

void TfrmConfig::ShowChoices()
{
    SyncChoices();
    lstDevices->show();
    ProgressBar1->hide();
    lblWaitHistoric->setText(Translate(QStringLiteral("StrChooseDevice")));
    // The keyboard starts on the first pump: arrows choose, Enter or Space pairs.
    if (lstDevices->count() > 0 && lstDevices->currentRow() < 0)
        lstDevices->setCurrentRow(0);
    lstDevices->setFocus(Qt::OtherFocusReason);
}

bool TfrmConfig::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lstDevices && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool pair = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space;
        // Only a plain press counts. The keypad flag is masked so keypad Enter works, a press with
        // Shift or Ctrl passes on, and auto-repeat is ignored so that holding the key does not
        // pair twice.
        if (pair && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && !key->isAutoRepeat()) {
            if (!lstDevices->selectedItems().isEmpty())
                lstDevicesDblClick();
            // The key is consumed even with nothing selected, so it goes no further.
            return true;
        }
    }
    return TfBase::eventFilter(watched, event);
}

void TfrmConfig::lstDevicesDblClick()
{
    const QList<QListWidgetItem*> selected = lstDevices->selectedItems();
    FSelection->Choose(selected.isEmpty() ? QString() : selected.first()->text());
}

void TfrmConfig::done(int result)
{
    // A window closed during a search: the search's late end must not act.
    FSelection->Abandon();
    // When neither the search nor FormShow has recorded an end, Accepted counts as Found and
    // anything else, such as the close button or Escape, as Closed.
    if (!FOutcomeKnown)
        FOutcome = result == QDialog::Accepted ? TDeviceSearchOutcome::Found : TDeviceSearchOutcome::Closed;
    FOutcomeKnown = true;
    TfBase::done(result);
}

void TfrmConfig::ShowMessage(TDeviceSelection::TMessageKind kind, const QString& key)
{
    // The wait cursor is lifted while the modal box shows and restored afterwards to its earlier
    // state, so the technician has a normal cursor for the box.
    const bool busy = FBusy.has_value();
    SetBusy(false);
    if (kind == TDeviceSelection::TMessageKind::Error)
        QMessageBox::critical(this, windowTitle(), Translate(key), QMessageBox::Ok);
    else
        QMessageBox::warning(this, windowTitle(), Translate(key), QMessageBox::Ok);
    SetBusy(busy);
}

void TfrmConfig::SetBusy(bool busy)
{
    // A repeated state does nothing, so a second TBusyCursor is never created.
    if (busy == FBusy.has_value())
        return;
    if (busy)
        FBusy.emplace();
    else
        FBusy.reset();
}
