#pragma once

#include <QListWidget>

#include <functional>

// A list box that raises its change event when a click changes the selected
// entry. It remembers the last selected index (-1 at first), so a click on the
// entry already selected raises nothing. Selecting by code raises nothing
// either. UI thread.
class TExListBox : public QListWidget
{
    Q_OBJECT
public:
    explicit TExListBox(QWidget* parent = nullptr);

    // Index of the selected entry, -1 when none.
    int ItemIndex() const;
    // Selects entry `index` (-1: none) and remembers it, without the change event.
    void setItemIndex(int index);
    // The last selected index.
    int LastIndex() const { return FLastIndex; }

    // The change event: the index newly selected by a click.
    std::function<void(int nIndex)> OnChange;

signals:
    void changed(int index);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int FLastIndex = -1;
};
