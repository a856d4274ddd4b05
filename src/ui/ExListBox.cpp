/*
 * After each mouse release, compares the selected row with the remembered one and, only when they
 * differ, calls OnChange and then emits changed.
 */
#include "ExListBox.h"

#include <QMouseEvent>

TExListBox::TExListBox(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
}

int TExListBox::ItemIndex() const
{
    const QList<QListWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? -1 : row(selected.first());
}

void TExListBox::setItemIndex(int index)
{
    if (index >= 0 && index < count())
        setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    else
        clearSelection();
    // Remembers the resulting selection, not `index`: 5 on a three-row list clears the selection
    // and stores -1.
    FLastIndex = ItemIndex();
}

void TExListBox::mouseReleaseEvent(QMouseEvent* event)
{
    QListWidget::mouseReleaseEvent(event);
    const int index = ItemIndex();
    if (index == FLastIndex)
        return;
    FLastIndex = index;
    if (OnChange)
        OnChange(index);
    emit changed(index);
}
