// The maintenance page: its controls, the texts code writes on them (again
// after a change of language) and the tables. The operations themselves are
// in MaintenanceOperations.cpp, MaintenanceCounters.cpp and MaintenanceFirmware.cpp.
#include "MaintenancePage.h"

#include "Clock.h"
#include "Confirm.h"
#include "KelmorTest.h"
#include "Theme.h"
#include "UpdateFiles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace Theme;

namespace {

// Creates a push button owned by `parent` through Qt's parent chain. The object name is what
// `findChild` and the style sheet can find it by. The 28-pixel minimum height keeps every button
// of the page the same height.
QPushButton* makeButton(QWidget* parent, const QString& name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(28);
    return button;
}

// Creates a read-only table with no selection and no row header, owned by `parent`. It starts with
// zero rows; the fill functions add every row. Its last column stretches over the space left.
QTableWidget* makeTable(QWidget* parent, const QString& name, int columns)
{
    auto* table = new QTableWidget(0, columns, parent);
    table->setObjectName(name);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

// Each column as wide as its bold title and its cells need.
void fitColumns(QTableWidget* table)
{
    QHeaderView* header = table->horizontalHeader();
    QFont bold = header->font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    const QFontMetrics cells(table->font());
    for (int i = 0; i < table->columnCount(); ++i) {
        // Starts from the bold title plus 20 pixels. Each cell's text plus 16 may widen it.
        // Example: a title 80 pixels wide gives 100, and a cell 120 wide then gives 136.
        int width = fm.horizontalAdvance(table->model()->headerData(i, Qt::Horizontal).toString()) + 20;
        for (int r = 0; r < table->rowCount(); ++r)
            if (const QTableWidgetItem* item = table->item(r, i))
                width = std::max(width, cells.horizontalAdvance(item->text()) + 16);
        // The last section still stretches past this width, as `makeTable` set.
        header->resizeSection(i, width);
    }
}

// With the default invalid colour the item keeps the table's text colour. The item goes to
// `setItem`, after which the table owns it.
QTableWidgetItem* cell(const QString& text, const QColor& colour = QColor())
{
    auto* item = new QTableWidgetItem(text);
    if (colour.isValid())
        item->setForeground(colour);
    return item;
}

// The colour of a failed verdict and of a version that could not be read.
const QColor kFailure(0xC0, 0x39, 0x2B);

} // namespace

// The defaults below run until the window replaces them. They make the page usable alone: a
// question box and a file dialog.
TMaintenancePage::TMaintenancePage(TPumpLink* link, QWidget* parent) : QWidget(parent), FLink(link)
{
    setObjectName(QStringLiteral("tsMaintenance"));
    // Asks with the window's title at the time of asking. The go-ahead button is named by
    // `FConfirmAction`, and the cancel button's text comes in the page's language.
    OnConfirm = [this](const QString& question) {
        return ConfirmAction(this, window()->windowTitle(), question, FConfirmAction,
                             text(QStringLiteral("StrCancel"), QStringLiteral("Annuler")));
    };
    // An empty result (the dialog cancelled) is what the callers treat as no choice.
    OnChooseFile = [this](const QString& title, const QString& folder, const QString& filter) {
        return QFileDialog::getOpenFileName(this, title, folder, filter);
    };
    // This order is needed. `Retranslate` writes into the widgets `build` made, and
    // `updateButtons` then disables what has no file yet. With no engine and no file, only the
    // read and choose buttons start enabled.
    build();
    Retranslate();
    updateButtons();
}

// The window takes its engine back from the session before its pages go.
TMaintenancePage::~TMaintenancePage() = default;

// Without `OnText`, every text is the French one given at the call.
QString TMaintenancePage::text(const QString& key, const QString& french) const
{
    return OnText ? OnText(key, french) : french;
}

QString TMaintenancePage::render(const TText& t) const
{
    // %1 ... %9 replaced in one pass: a value holding "%2" stays as it is.
    const auto fill = [this](const QString& key, const QString& french, const QStringList& args) {
        const QString pattern = text(key, french);
        QString out;
        for (qsizetype i = 0; i < pattern.size(); ++i) {
            const QChar c = pattern.at(i);
            // Only one digit is read after `%`, so `%10` is `%1` followed by a literal "0".
            // Example: "%1 / %2" with values {"3", "10"} gives "3 / 10".
            if (c == u'%' && i + 1 < pattern.size() && pattern.at(i + 1).isDigit()) {
                const int n = pattern.at(i + 1).digitValue();
                // `%0`, or a number beyond the values given, is copied as it is: "%3" with two
                // values stays "%3".
                if (n >= 1 && n <= args.size()) {
                    out += args.at(n - 1);
                    ++i;
                    continue;
                }
            }
            // Any other character, including a `%` that starts no placeholder, is copied
            // unchanged.
            out += c;
        }
        return out;
    };
    // A text with neither a key nor extra lines renders as empty; this is how labels are cleared.
    if (t.key.isEmpty() && t.lines.isEmpty())
        return QString();
    QStringList out;
    // The key's line comes first, then each extra line in order. An extra line needs at least its
    // key and French text, or it is skipped. Its values are whatever follows those two.
    if (!t.key.isEmpty())
        out << fill(t.key, t.french, t.args);
    for (const QStringList& line : t.lines)
        if (line.size() >= 2)
            out << fill(line.at(0), line.at(1), line.mid(2));
    // Lines are joined with a line break, so a multi-line verdict wraps in its word-wrapped label.
    return out.join(u'\n');
}

// ------------------------------------------------------------------ controls

void TMaintenancePage::build()
{
    // Tab order here fixes the indices used elsewhere: 0 versions, 1 parameters, 2 counters, 3
    // firmware. `Retranslate` names the tabs by these indices, and `FResultTab` holds one of them.
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(12, 8, 12, 8);
    root->setSpacing(6);
    FTabs = new QTabWidget(this);
    FTabs->setObjectName(QStringLiteral("tabMaintenance"));
    // Tab titles stay empty here; `Retranslate` writes them.
    FTabs->addTab(buildVersionsTab(), QString());
    FTabs->addTab(buildParametersTab(), QString());
    FTabs->addTab(buildCountersTab(), QString());
    FTabs->addTab(buildFirmwareTab(), QString());
    root->addWidget(FTabs, 1);
    // Switching tab runs `showResult` again, which hides a verdict that belongs to another tab.
    connect(FTabs, &QTabWidget::currentChanged, this, &TMaintenancePage::showResult);
    // The window's look: its blue buttons, its greys, its bold titles.
    setStyleSheet(Theme::PageStyle());

    // The guide label starts hidden and nothing in this file shows it, so `GuideText` is empty
    // until the operations do.
    FGuideLabel = MakeLabel(this, QStringLiteral("lblMaintenanceGuide"), QString(), 14, true, Orange);
    FGuideLabel->setWordWrap(true);
    FGuideLabel->hide();
    root->addWidget(FGuideLabel);
    auto* progressRow = new QHBoxLayout;
    // The range 0 to 100 matches the percentage `progress` computes. The bar is hidden while idle,
    // and `updateButtons` shows it while an engine exists.
    FProgress = new QProgressBar(this);
    FProgress->setObjectName(QStringLiteral("pgbMaintenance"));
    FProgress->setRange(0, 100);
    FProgress->setValue(0);
    FProgress->hide();
    progressRow->addWidget(FProgress, 1);
    FProgressLabel = MakeLabel(this, QStringLiteral("lblMaintenanceProgress"), QString(), 12, false, Grey);
    progressRow->addWidget(FProgressLabel);
    FStopButton = makeButton(this, QStringLiteral("btnMaintenanceStop"), QStringLiteral("Arrêter"));
    FStopButton->hide();
    // Stop is only visible while an operation runs (see `updateButtons`).
    connect(FStopButton, &QPushButton::clicked, this, &TMaintenancePage::Stop);
    progressRow->addWidget(FStopButton);
    root->addLayout(progressRow);
    FResultLabel = MakeLabel(this, QStringLiteral("lblMaintenanceResult"), QString(), 13, true, Grey);
    FResultLabel->setWordWrap(true);
    // The verdict can be selected with the mouse, so its text can be copied.
    FResultLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    root->addWidget(FResultLabel);
}

QWidget* TMaintenancePage::buildVersionsTab()
{
    auto* tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("tabMaintenanceVersions"));
    auto* layout = new QVBoxLayout(tab);
    auto* row = new QHBoxLayout;
    FReadVersionsButton = makeButton(tab, QStringLiteral("btnReadVersions"), QStringLiteral("Lire les versions"));
    // The `bool` result of the operation is dropped; the verdict shows on the page instead.
    connect(FReadVersionsButton, &QPushButton::clicked, this, [this]() { ReadVersions(); });
    row->addWidget(FReadVersionsButton);
    // Empty until versions are read; `fillVersionTable` writes the mattress type there.
    FMattressType = MakeLabel(tab, QStringLiteral("lblMaintenanceMattressType"), QString(), 13, false, Grey);
    row->addWidget(FMattressType, 1);
    layout->addLayout(row);
    // Five columns, titled in `Retranslate` in the same order `fillVersionTable` fills them.
    FVersionTable = makeTable(tab, QStringLiteral("tblMaintenanceVersions"), 5);
    layout->addWidget(FVersionTable, 1);
    return tab;
}

QWidget* TMaintenancePage::buildParametersTab()
{
    auto* tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("tabMaintenanceParameters"));
    auto* layout = new QVBoxLayout(tab);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(MakeLabel(tab, QStringLiteral("lblParamKindCaption"), QStringLiteral("Paramètres :"), 13, true));
    FParamKindBox = new QComboBox(tab);
    FParamKindBox->setObjectName(QStringLiteral("cbParamKind"));
    // Item 0 is the compressor, named in `Retranslate`. Items 1 and up follow `mattressPrefixes()`
    // in order, each with its prefix as data. So a combo index is the same number as `FParamKind`.
    FParamKindBox->addItem(QString());
    for (const QString& prefix : Maintenance::mattressPrefixes())
        FParamKindBox->addItem(MattressKindName(prefix), prefix);
    // `activated` fires only on the technician's choice, not on the `setCurrentIndex` in
    // `showParamFile`, so showing the kind does not propose files again.
    connect(FParamKindBox, &QComboBox::activated, this, [this](int index) { setParameterKind(index); });
    fileRow->addWidget(FParamKindBox);
    FParamFileLabel = MakeLabel(tab, QStringLiteral("lblParamFile"), QString(), 13, false, Grey);
    FParamFileLabel->setWordWrap(true);
    fileRow->addWidget(FParamFileLabel, 1);
    FParamOtherButton = makeButton(tab, QStringLiteral("btnParamOtherFile"), QStringLiteral("Autre fichier..."));
    connect(FParamOtherButton, &QPushButton::clicked, this, [this]() {
        // The dialog opens in the current file's folder, or in the update folder when no file is
        // chosen, and lists only CSV files.
        const QString chosen = OnChooseFile(
            text(QStringLiteral("StrMaintChooseParam"), QStringLiteral("Choisir un fichier de paramètres")),
            FParamFile.isEmpty() ? FUpdateFolder : QFileInfo(FParamFile).absolutePath(), QStringLiteral("*.csv"));
        // A cancelled dialog changes nothing.
        if (!chosen.isEmpty())
            setParameterFile(chosen);
    });
    fileRow->addWidget(FParamOtherButton);
    layout->addLayout(fileRow);

    auto* actions = new QHBoxLayout;
    FCompareButton = makeButton(tab, QStringLiteral("btnParamCompare"), QStringLiteral("Comparer"));
    connect(FCompareButton, &QPushButton::clicked, this, [this]() { CompareParameters(); });
    actions->addWidget(FCompareButton);
    FWriteButton = makeButton(tab, QStringLiteral("btnParamWrite"), QStringLiteral("Écrire dans le compresseur"));
    connect(FWriteButton, &QPushButton::clicked, this, [this]() { WriteParameters(); });
    actions->addWidget(FWriteButton);
    FShowUnchanged = new QCheckBox(tab);
    FShowUnchanged->setObjectName(QStringLiteral("chkParamShowUnchanged"));
    // Toggling only redraws the last diff from `FDiffRows`; the pump is not read again.
    connect(FShowUnchanged, &QCheckBox::toggled, this, &TMaintenancePage::fillDiffTable);
    actions->addWidget(FShowUnchanged);
    actions->addStretch(1);
    layout->addLayout(actions);
    FDiffSummary = MakeLabel(tab, QStringLiteral("lblParamDiffSummary"), QString(), 13, false, Grey);
    FDiffSummary->setWordWrap(true);
    layout->addWidget(FDiffSummary);
    FDiffTable = makeTable(tab, QStringLiteral("tblParamDiff"), 5);
    layout->addWidget(FDiffTable, 1);
    return tab;
}

QWidget* TMaintenancePage::buildCountersTab()
{
    auto* tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("tabMaintenanceCounters"));
    auto* layout = new QVBoxLayout(tab);
    auto* grid = new QGridLayout;
    // Four counters: field `i` holds counter `i`, which is parameter address `USER_1 + i` (see the
    // tooltips in `Retranslate`).
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(MakeLabel(tab, QStringLiteral("lblCounter%1").arg(i + 1),
                                  QStringLiteral("Compteur %1").arg(i + 1), 13, true),
                        i, 0);
        auto* spin = new QSpinBox(tab);
        spin->setObjectName(QStringLiteral("spnCounter%1").arg(i + 1));
        // Empty until read: a 0 would pass for the pump's value.
        spin->setRange(-1, 65535);
        // Shown instead of the number while the field sits at its minimum, -1.
        spin->setSpecialValueText(QStringLiteral("–"));
        spin->setValue(-1);
        spin->setMinimumWidth(120);
        grid->addWidget(spin, i, 1);
        FCounters << spin;
    }
    // The stretching third column keeps labels and fields packed to the left.
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);
    auto* actions = new QHBoxLayout;
    FCountersReadButton = makeButton(tab, QStringLiteral("btnCountersRead"), QStringLiteral("Lire les compteurs"));
    connect(FCountersReadButton, &QPushButton::clicked, this, [this]() { ReadCounters(); });
    actions->addWidget(FCountersReadButton);
    FCountersWriteButton = makeButton(tab, QStringLiteral("btnCountersWrite"), QStringLiteral("Écrire les compteurs"));
    connect(FCountersWriteButton, &QPushButton::clicked, this, [this]() { WriteCounters(); });
    actions->addWidget(FCountersWriteButton);
    actions->addStretch(1);
    layout->addLayout(actions);
    layout->addStretch(1);
    return tab;
}

QWidget* TMaintenancePage::buildFirmwareTab()
{
    auto* tab = new QWidget(this);
    tab->setObjectName(QStringLiteral("tabMaintenanceFirmware"));
    auto* layout = new QVBoxLayout(tab);
    auto* row = new QHBoxLayout;
    row->addWidget(MakeLabel(tab, QStringLiteral("lblFirmwareFileCaption"), QStringLiteral("Fichier :"), 13, true));
    FFirmwareFileLabel = MakeLabel(tab, QStringLiteral("lblFirmwareFile"), QString(), 13, false, Grey);
    FFirmwareFileLabel->setWordWrap(true);
    row->addWidget(FFirmwareFileLabel, 1);
    FFirmwareOtherButton = makeButton(tab, QStringLiteral("btnFirmwareOtherFile"), QStringLiteral("Autre fichier..."));
    connect(FFirmwareOtherButton, &QPushButton::clicked, this, [this]() {
        const QString chosen = OnChooseFile(
            text(QStringLiteral("StrMaintChooseFirmware"), QStringLiteral("Choisir un fichier de logiciel")),
            FFirmwareFile.isEmpty() ? FUpdateFolder : QFileInfo(FFirmwareFile).absolutePath(), QString());
        if (!chosen.isEmpty())
            setFirmwareFile(chosen);
    });
    row->addWidget(FFirmwareOtherButton);
    layout->addLayout(row);
    auto* actions = new QHBoxLayout;
    FFirmwareButton = makeButton(tab, QStringLiteral("btnFirmwareSend"), QStringLiteral("Envoyer le logiciel"));
    connect(FFirmwareButton, &QPushButton::clicked, this, [this]() { SendFirmware(); });
    actions->addWidget(FFirmwareButton);
    actions->addStretch(1);
    layout->addLayout(actions);
    layout->addStretch(1);
    return tab;
}

// ------------------------------------------------------------------ texts

void TMaintenancePage::Retranslate()
{
    // Indices as laid out in `build`.
    FTabs->setTabText(0, text(QStringLiteral("StrMaintTabVersions"), QStringLiteral("Versions")));
    FTabs->setTabText(1, text(QStringLiteral("StrMaintTabParameters"), QStringLiteral("Paramètres")));
    FTabs->setTabText(2, text(QStringLiteral("StrMaintTabCounters"), QStringLiteral("Compteurs")));
    FTabs->setTabText(3, text(QStringLiteral("StrMaintTabFirmware"), QStringLiteral("Logiciel")));
    // Item 0 of the kind box is the compressor; the mattress items keep their prefix-derived
    // names.
    FParamKindBox->setItemText(0, text(QStringLiteral("StrMaintCompressorKind"), QStringLiteral("Compresseur")));
    FShowUnchanged->setText(
        text(QStringLiteral("StrMaintShowUnchanged"), QStringLiteral("Afficher les paramètres inchangés")));
    // When writes are not allowed, the disabled write buttons carry the reason as their tooltip.
    // When they are allowed, the tooltip is emptied.
    const QString notAllowed = FWritesAllowed ? QString()
                                              : text(QStringLiteral("StrMaintNotAllowed"),
                                                     QStringLiteral("Modifier ce compresseur est réservé aux "
                                                                    "techniciens autorisés pour lui."));
    for (QPushButton* button : {FWriteButton, FCountersWriteButton, FFirmwareButton})
        button->setToolTip(notAllowed);
    // Each number says where it comes from: the version the pump reports, and
    // apart from the newest file's name, the version that file carries.
    FVersionTable->setHorizontalHeaderLabels(
        {text(QStringLiteral("StrMaintColItem"), QStringLiteral("Élément")),
         text(QStringLiteral("StrMaintColPumpVersion"), QStringLiteral("Version du compresseur")),
         text(QStringLiteral("StrMaintColNewest"), QStringLiteral("Fichier le plus récent")),
         text(QStringLiteral("StrMaintColFileVersion"), QStringLiteral("Version du fichier")),
         text(QStringLiteral("StrMaintColState"), QStringLiteral("État"))});
    // Each counter's field and label get the parameter address the counter is read from: the first
    // shows `USER_1`, the fourth `USER_1 + 3`.
    for (int i = 0; i < FCounters.size(); ++i) {
        const QString tip = text(QStringLiteral("StrMaintCounterTip"),
                                 QStringLiteral("Le compresseur ne nomme pas ce compteur : c'est l'adresse %1 de "
                                                "ses paramètres."))
                                .arg(USER_1 + i);
        FCounters.at(i)->setToolTip(tip);
        // Found by the object name `buildCountersTab` gave it.
        if (QLabel* label = findChild<QLabel*>(QStringLiteral("lblCounter%1").arg(i + 1)))
            label->setToolTip(tip);
    }
    FDiffTable->setHorizontalHeaderLabels({text(QStringLiteral("StrMaintColPosition"), QStringLiteral("Position")),
                                           text(QStringLiteral("StrMaintColName"), QStringLiteral("Nom")),
                                           text(QStringLiteral("StrMaintColAddress"), QStringLiteral("Adresse")),
                                           text(QStringLiteral("StrMaintColPump"), QStringLiteral("Compresseur")),
                                           text(QStringLiteral("StrMaintColFile"), QStringLiteral("Fichier"))});
    // The tables are rebuilt because their cells hold translated texts. The guide, progress and
    // verdict are kept as `TText`, so they render again in the new language below.
    fillVersionTable();
    fillDiffTable();
    showParamFile();
    FFirmwareFileLabel->setText(FFirmwareFile.isEmpty()
                                    ? text(QStringLiteral("StrNoFile"), QStringLiteral("Aucun fichier"))
                                    : QFileInfo(FFirmwareFile).fileName());
    FGuideLabel->setText(render(FGuide));
    FProgressLabel->setText(render(FProgressText));
    showResult();
}

QString TMaintenancePage::ResultText() const
{
    return FResultLabel->text();
}

QString TMaintenancePage::GuideText() const
{
    // A hidden guide reads as empty even if the label still holds an earlier text.
    return FGuideLabel->isHidden() ? QString() : FGuideLabel->text();
}

bool TMaintenancePage::ResultShown() const
{
    return !FResultLabel->isHidden();
}

// The steps run in this order. Example: "VKLM6_MA_MAX_V" loses "VKLM6_" ("MA_MAX_V"), then "_V"
// ("MA_MAX"), then "MA_" ("MAX"). A prefix with none of these parts only has its underscores
// turned into spaces.
QString TMaintenancePage::MattressKindName(const QString& prefix)
{
    QString name = prefix;
    if (name.startsWith(QLatin1String("VKLM6_")))
        name.remove(0, 6);
    if (name.endsWith(QLatin1String("_V")))
        name.chop(2);
    if (name.startsWith(QLatin1String("MA_")))
        name.remove(0, 3);
    return name.replace(u'_', u' ');
}

void TMaintenancePage::showResult()
{
    FResultLabel->setText(render(FResult));
    // A verdict belongs to the tab of its operation.
    FResultLabel->setVisible(FResultTab < 0 || FTabs->currentIndex() == FResultTab);
    QPalette pal = FResultLabel->palette();
    // None and Running both show in grey; only a finished operation gets the success or failure
    // colour.
    pal.setColor(QPalette::WindowText, FOutcome == TOutcome::Failure   ? kFailure
                                       : FOutcome == TOutcome::Success ? Green
                                                                       : Grey);
    FResultLabel->setPalette(pal);
}

void TMaintenancePage::showParamFile()
{
    // Keeps the kind box on `FParamKind` when a file's name changed the kind.
    FParamKindBox->setCurrentIndex(FParamKind);
    FParamFileLabel->setText(FParamFile.isEmpty() ? text(QStringLiteral("StrNoFile"), QStringLiteral("Aucun fichier"))
                                                  : QFileInfo(FParamFile).fileName());
    // The label shows the bare name; the tooltip holds the full path.
    FParamFileLabel->setToolTip(FParamFile);
}

// ------------------------------------------------------------------ tables

void TMaintenancePage::fillVersionTable()
{
    // Cleared and rebuilt from `FVersionRows` each time, so calling it again never duplicates
    // rows.
    FVersionTable->setRowCount(0);
    FMattressType->setText(FVersionsRead
                               ? text(QStringLiteral("StrMaintMattressType"), QStringLiteral("Type de support : %1"))
                                     .arg(FVersions.MattressType)
                               : QString());
    for (const Maintenance::TVersionRow& row : FVersionRows) {
        QString item;
        // A row's kind is "software", "compressor", "mattress" or a mattress prefix. "mattress"
        // fills `%1` with nothing, and `trimmed` drops the space left behind: "Paramètres support
        // " becomes "Paramètres support".
        if (row.Kind == QLatin1String("software"))
            item = text(QStringLiteral("StrMaintSoftware"), QStringLiteral("Logiciel"));
        else if (row.Kind == QLatin1String("compressor"))
            item = text(QStringLiteral("StrMaintCompressor"), QStringLiteral("Paramètres compresseur"));
        else
            item = text(QStringLiteral("StrMaintMattress"), QStringLiteral("Paramètres support %1"))
                       .arg(row.Kind == QLatin1String("mattress") ? QString() : MattressKindName(row.Kind))
                       .trimmed();
        QString state;
        QColor colour = Grey;
        // Up to date is green and newer available orange. No file is grey, and an unreadable
        // version uses the failure colour.
        switch (row.State) {
        case Maintenance::TVersionState::UpToDate:
            state = text(QStringLiteral("StrMaintUpToDate"), QStringLiteral("À jour"));
            colour = Green;
            break;
        case Maintenance::TVersionState::NewerAvailable:
            state = text(QStringLiteral("StrMaintNewer"), QStringLiteral("Plus récent disponible"));
            colour = Orange;
            break;
        case Maintenance::TVersionState::NoFile:
            state = text(QStringLiteral("StrMaintNoFile"), QStringLiteral("Aucun fichier"));
            break;
        case Maintenance::TVersionState::Unknown:
            state = text(QStringLiteral("StrMaintUnknown"), QStringLiteral("Version illisible"));
            colour = kFailure;
            break;
        }
        const int r = FVersionTable->rowCount();
        FVersionTable->insertRow(r);
        FVersionTable->setItem(r, 0, cell(item));
        FVersionTable->setItem(r, 1, cell(row.PumpVersion));
        // "-" marks a row with no file in the folder, and a file whose version was not found.
        FVersionTable->setItem(r, 2, cell(row.File.isEmpty() ? QStringLiteral("-") : row.File));
        FVersionTable->setItem(r, 3, cell(row.FileVersion.isEmpty() ? QStringLiteral("-") : row.FileVersion));
        FVersionTable->setItem(r, 4, cell(state, colour));
        // The state is kept as a number on the state cell, so it can be read back whatever
        // language the text is in.
        FVersionTable->item(r, 4)->setData(Qt::UserRole, int(row.State));
    }
    fitColumns(FVersionTable);
}

void TMaintenancePage::fillDiffTable()
{
    FDiffTable->setRowCount(0);
    // The summary counts rows from `differences`; the rest count as unchanged. Example: 120 rows
    // with 3 changed gives "3 … sur 120 … (117 …)".
    const QList<Maintenance::TParamRow> changed = Maintenance::differences(FDiffRows);
    const qsizetype unchanged = FDiffRows.size() - changed.size();
    // With no diff made yet, the summary is empty.
    FDiffSummary->setText(FDiffRows.isEmpty()
                              ? QString()
                              : render({QStringLiteral("StrMaintDiff"),
                                        QStringLiteral("%1 paramètre(s) sur %2 diffèrent du fichier %3 (%4 inchangé(s) "
                                                       "repliés)."),
                                        {QString::number(changed.size()), QString::number(FDiffRows.size()),
                                         QFileInfo(FDiffFile).fileName(), QString::number(unchanged)},
                                        {}}));
    const bool all = FShowUnchanged->isChecked();
    int folded = 0;
    // Turns a run of consecutive unchanged rows into one grey row with their count. The count is
    // also stored as a number on its second cell. It does nothing when the run is empty, and
    // resets the run after adding.
    const auto addFolded = [&]() {
        if (folded == 0)
            return;
        const int r = FDiffTable->rowCount();
        FDiffTable->insertRow(r);
        FDiffTable->setItem(r, 0, cell(QStringLiteral("…"), Grey));
        FDiffTable->setItem(r, 1,
                            cell(render({QStringLiteral("StrMaintFolded"),
                                         QStringLiteral("%1 paramètre(s) inchangé(s)"),
                                         {QString::number(folded)},
                                         {}}),
                                 Grey));
        FDiffTable->item(r, 1)->setData(Qt::UserRole, folded);
        folded = 0;
    };
    for (const Maintenance::TParamRow& row : FDiffRows) {
        // With the check box ticked every row is shown and nothing is folded.
        if (!row.differs() && !all) {
            ++folded;
            continue;
        }
        // A pending run is added before the shown row, so folds keep their place. Example:
        // unchanged, unchanged, changed, unchanged gives a fold of 2, the changed row, then a fold
        // of 1.
        addFolded();
        const int r = FDiffTable->rowCount();
        FDiffTable->insertRow(r);
        // Only a differing row colours its pump and file values.
        const QColor colour = row.differs() ? Orange : QColor();
        FDiffTable->setItem(r, 0, cell(QString::number(row.Position)));
        FDiffTable->setItem(r, 1, cell(row.Name));
        FDiffTable->setItem(r, 2, cell(QString::number(row.Address)));
        FDiffTable->setItem(r, 3, cell(QString::number(row.PumpValue), colour));
        FDiffTable->setItem(r, 4, cell(QString::number(row.FileValue), colour));
    }
    // Adds the run of unchanged rows that ends the list.
    addFolded();
    fitColumns(FDiffTable);
}

// ------------------------------------------------------------------ files

void TMaintenancePage::setUpdateFolder(const QString& folder)
{
    // The files the technician chose stay chosen while the folder is the same.
    if (folder == FUpdateFolder && (!FParamFile.isEmpty() || !FFirmwareFile.isEmpty()))
        return;
    // A new folder, or the same one with nothing chosen, drops the choice and proposes the newest
    // files again.
    FUpdateFolder = folder;
    proposeFiles();
}

void TMaintenancePage::proposeFiles()
{
    // Without a folder, the files already chosen are kept.
    if (FUpdateFolder.isEmpty())
        return;
    const QDir dir(FUpdateFolder);
    // Only the downloads of this account, unchanged since, are proposed.
    const auto offered = Maintenance::offeredFiles();
    // Kind 0 looks for the newest compressor file. Kind `k` looks for the newest mattress file of
    // prefix `k - 1`.
    const QString param = FParamKind == 0
                              ? NewestCompressorFile(FUpdateFolder, nullptr, offered)
                              : NewestMattressFile(FUpdateFolder, Maintenance::mattressPrefixes().value(FParamKind - 1),
                                                   nullptr, offered);
    // The name found is joined to the folder. Finding none clears the file, even one chosen
    // before.
    FParamFile = param.isEmpty() ? QString() : dir.filePath(param);
    showParamFile();
    updateButtons();
    const QString firmware = NewestFirmwareFile(FUpdateFolder, nullptr, offered);
    setFirmwareFile(firmware.isEmpty() ? QString() : dir.filePath(firmware));
}

void TMaintenancePage::setParameterKind(int kind)
{
    // Clamped to 0 up to the number of prefixes, the range of the kind box's indices. With five
    // prefixes, 7 gives 5 and -1 gives 0.
    FParamKind = qBound(0, kind, int(Maintenance::mattressPrefixes().size()));
    proposeFiles();
}

void TMaintenancePage::setParameterFile(const QString& fileName)
{
    FParamFile = fileName;
    updateButtons();
    // A file named as the update files are says its kind; any other keeps the kind chosen.
    QString prefix;
    // Fills `prefix` from the file's name; it stays empty for a name it does not recognise.
    getMastressFileVersion(fileName, prefix);
    if (!prefix.isEmpty())
        FParamKind = int(Maintenance::mattressPrefixes().indexOf(prefix)) + 1;
    else if (QFileInfo(fileName).fileName().toUpper().startsWith(QLatin1String("VKLM6_POMPE")))
        FParamKind = 0;
    // Unlike `setParameterKind`, this keeps the file even when the kind changes.
    showParamFile();
}

void TMaintenancePage::setFirmwareFile(const QString& fileName)
{
    FFirmwareFile = fileName;
    updateButtons();
    // Same display as `showParamFile`: the bare name, with the full path as tooltip.
    FFirmwareFileLabel->setText(fileName.isEmpty() ? text(QStringLiteral("StrNoFile"), QStringLiteral("Aucun fichier"))
                                                   : QFileInfo(fileName).fileName());
    FFirmwareFileLabel->setToolTip(fileName);
}

void TMaintenancePage::setCounterValue(int counter, int value)
{
    // An index outside 0 to 3 sets no field.
    if (counter >= 0 && counter < FCounters.size())
        FCounters.at(counter)->setValue(value);
    // Any value of 0 or more marks the counters known, which enables their writing. Here the flag
    // is only ever set, never cleared.
    if (value >= 0 && !FCountersKnown) {
        FCountersKnown = true;
        updateButtons();
    }
}

int TMaintenancePage::CounterValue(int counter) const
{
    // An index outside the counters gives 0. An unread field gives -1, its empty state.
    return counter >= 0 && counter < FCounters.size() ? FCounters.at(counter)->value() : 0;
}

// ------------------------------------------------------------------ state

void TMaintenancePage::setWritesAllowed(bool allowed)
{
    // `Retranslate` follows to change the reason shown on the write buttons.
    FWritesAllowed = allowed;
    updateButtons();
    Retranslate();
}

void TMaintenancePage::updateButtons()
{
    // A button is offered only when it can act: idle, with its file, its values.
    const bool idle = !FEngine;
    // While an engine exists, every action is disabled. Each write also needs permission and its
    // input: a parameter file, counters read from the pump, or a firmware file.
    const bool paramFile = !FParamFile.isEmpty();
    const bool firmwareFile = !FFirmwareFile.isEmpty();
    for (QPushButton* button : {FReadVersionsButton, FCountersReadButton, FParamOtherButton, FFirmwareOtherButton})
        button->setEnabled(idle);
    FCompareButton->setEnabled(idle && paramFile);
    FWriteButton->setEnabled(idle && FWritesAllowed && paramFile);
    FCountersWriteButton->setEnabled(idle && FWritesAllowed && FCountersKnown);
    FFirmwareButton->setEnabled(idle && FWritesAllowed && firmwareFile);
    for (QSpinBox* spin : FCounters)
        spin->setReadOnly(!idle || !FWritesAllowed || !FCountersKnown);
    FParamKindBox->setEnabled(idle);
    // Stop and the progress bar show only while an operation runs.
    FStopButton->setVisible(!idle);
    FProgress->setVisible(!idle);
}

void TMaintenancePage::progress(int done, int total, const QString& key, const QString& french,
                                const QStringList& extra)
{
    // A total of zero or less is ignored, which also avoids a division by zero below.
    if (total <= 0)
        return;
    // Computed in 64 bits, so `done * 100` cannot overflow. Example: 3 of 8 gives 37.
    FProgress->setValue(int(qint64(done) * 100 / total));
    const qint64 elapsed = TClock::now() - FProgressStart;
    // The time left extrapolates the pace so far. Example: 3 of 8 done in 6000 ms gives 6000 × 5 /
    // 3 = 10000 ms. With nothing done yet, it is 0.
    const qint64 leftMs = done > 0 ? elapsed * (total - done) / done : 0;
    // Rounded up to whole seconds: 10000 ms gives 10, and 10001 ms gives 11.
    const QString left = QString::number((leftMs + 999) / 1000);
    if (key.isEmpty())
        FProgressText = {QStringLiteral("StrMaintProgress"),
                         QStringLiteral("%1 / %2 - encore %3 s"),
                         {QString::number(done), QString::number(total), left},
                         {}};
    else
        FProgressText = {key, french, QStringList{QString::number(done), QString::number(total)} + extra << left, {}};
    // Kept as `FProgressText` so `Retranslate` can write it again in another language.
    FProgressLabel->setText(render(FProgressText));
}
