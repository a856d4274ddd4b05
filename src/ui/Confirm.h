#pragma once

#include <QString>

#include <memory>

class QMessageBox;
class QWidget;

// A question before an action that cannot be taken back (a write to the pump,
// stopping a test): its buttons name the action ("Write 12 parameters") and
// the way out ("Cancel"), and the way out is the default, so that Enter or
// Escape never writes by accident.
std::unique_ptr<QMessageBox> MakeConfirmation(QWidget* parent, const QString& title, const QString& question,
                                              const QString& action, const QString& cancel);

// Shows that question modally; true when the technician chose the action.
bool ConfirmAction(QWidget* parent, const QString& title, const QString& question, const QString& action,
                   const QString& cancel);
