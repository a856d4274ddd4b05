/*
 * Switches the main window's work area between section pages and keeps each section button's
 * picture and checked state in step. Every click goes through ShowMonitorPage, which brings the
 * work area forward before choosing the page in the stack. SetSectionPicture takes its icon from
 * the button's "Tag" property. A section is not changed while a history downloads or a pump test
 * runs.
 */
#include "HandPage.h"
#include "HistoryPage.h"
#include "ImageButton.h"
#include "Main.h"
#include "MaintenancePage.h"
#include "MonitoringPage.h"
#include "Picture.h"
#include "ReportPage.h"
#include "TestPage.h"
#include "Theme.h"

#include <QIcon>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>

using namespace Theme;

// The section buttons: which page each shows, and when a section may not be left.

void TMainWindow::ShowMonitorPage(QWidget* page)
{
    FAreas->setCurrentWidget(FWorkArea);
    FPages->setCurrentWidget(page);
}

void TMainWindow::SetSectionPicture(QPushButton* button, bool active)
{
    // Two names per Tag, off then on, so Tag must be 0 to 4.
    static const char* const names[] = {"monitoring_off", "monitoring_on", "history_off",     "history_on",
                                        "report_off",     "report_on",     "maintenance_off", "maintenance_on",
                                        "pumps_off",      "pumps_on"};
    // For example, the pumps button has Tag 4, so active gives 4*2+1 = 9, "pumps_on".
    const int index = button->property("Tag").toInt() * 2 + (active ? 1 : 0);
    button->setIcon(
        QIcon(Picture::load(QStringLiteral(":/sections/%1.svg").arg(QLatin1String(names[index])), PixelRatio())));
    button->setProperty("ImageIndex", index);
    button->setChecked(active);
}

void TMainWindow::SectionButtonClick(QPushButton* button)
{
    PumpStopWatchingDisconnect();
    SetSectionPicture(FMonitoringButton, false);
    SetSectionPicture(FHistoryButton, false);
    // While downloading, the history picture is lit again and the page stays.
    if (FHistoryPage->Downloading()) {
        SetSectionPicture(FHistoryButton, true);
        return;
    }
    // During a test, both pictures stay off and the page does not change.
    if (PumpTestRunning())
        return;
    FTestInstructionPage->StartButton()->setEnabled(true);
    FTestInstructionPage->StartButton()->setToolTip(QString());
    if (button == FMonitoringButton) {
        // Once a history is downloaded or monitoring has ended, the wait page and its timer
        // replace the live page.
        const bool waiting = FHistoryPage->Downloaded() || FMonitoringEnded;
        ShowMonitorPage(waiting ? static_cast<QWidget*>(FWaitPage) : FMonitoringPage);
        if (waiting)
            FWaitPage->Timer()->start();
        SetSectionPicture(FMonitoringButton, true);
    } else {
        // Any button but monitoring is taken as the history button.
        SetSectionPicture(FHistoryButton, true);
        if (FHistoryPage->Downloaded()) {
            ShowMonitorPage(FHistoryPage->ResultPage());
        } else {
            ShowMonitorPage(FHistoryPage->InstructionPage());
            FHistoryPage->ShowInstructions();
        }
    }
}

void TMainWindow::ReportButtonClick()
{
    // Like the two other sections: not while a history downloads or a test runs.
    if (FHistoryPage->Downloading() || PumpTestRunning()) {
        // Sets the button's checked state back to whether the report page is still shown.
        FReportButton->setChecked(FPages->currentWidget() == FReportPage);
        return;
    }
    SetSectionPicture(FMonitoringButton, false);
    SetSectionPicture(FHistoryButton, false);
    ShowMonitorPage(FReportPage);
    FReportButton->setChecked(true);
}

void TMainWindow::HistoryRefreshClick()
{
    // Returns to the instructions even when a history is already downloaded.
    ShowMonitorPage(FHistoryPage->InstructionPage());
    FHistoryPage->ShowInstructions();
}
