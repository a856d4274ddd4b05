/*
 * Builds a question box whose buttons name the action and the way out, with the way out as both
 * default and escape button. ConfirmAction runs it modally and reports the choice.
 */
#include "Confirm.h"

#include <QMessageBox>
#include <QPushButton>

std::unique_ptr<QMessageBox> MakeConfirmation(QWidget* parent, const QString& title, const QString& question,
                                              const QString& action, const QString& cancel)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Question, title, question, QMessageBox::NoButton, parent);
    box->setObjectName(QStringLiteral("boxConfirm"));
    QPushButton* act = box->addButton(action, QMessageBox::AcceptRole);
    act->setObjectName(QStringLiteral("btnConfirmAction"));
    QPushButton* no = box->addButton(cancel, QMessageBox::RejectRole);
    no->setObjectName(QStringLiteral("btnConfirmCancel"));
    box->setDefaultButton(no);
    box->setEscapeButton(no);
    return box;
}

bool ConfirmAction(QWidget* parent, const QString& title, const QString& question, const QString& action,
                   const QString& cancel)
{
    const std::unique_ptr<QMessageBox> box = MakeConfirmation(parent, title, question, action, cancel);
    box->exec();
    // The choice is recognised by the clicked button's object name. Any way out other than the
    // action button, Escape included, gives false.
    return box->clickedButton() != nullptr && box->clickedButton()->objectName() == QLatin1String("btnConfirmAction");
}
