// A bare Qt dialog with one label: the reference start of bench_startup.
#include "ExposedExit.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QDialog dialog;
    QLabel label(QStringLiteral("Brevion® Connect"), &dialog);
    dialog.show();
    return BenchSupport::ExitWhenExposed(dialog);
}
