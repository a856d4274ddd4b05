/*
 * Checks TExListBox's change callback. OnChange fires with the new row only when a mouse click
 * moves the selection; setItemIndex() changes the selection and LastIndex() without firing it. The
 * box is shown and exposed first, so clicks land on real item rectangles.
 */
#include "ExListBox.h"

#include <QTest>

class tst_ExListBox : public QObject
{
    Q_OBJECT
private slots:
    void changeOnlyWhenAClickChangesTheSelection();
};

void tst_ExListBox::changeOnlyWhenAClickChangesTheSelection()
{
    TExListBox box;
    box.addItems({QStringLiteral("Radio A(Microsoft)"), QStringLiteral("Radio B(Inconnu)"), QStringLiteral("C")});
    box.resize(200, 120);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QList<int> changes;
    box.OnChange = [&](int n) { changes << n; };
    // Both indexes start at -1, before any selection.
    QCOMPARE(box.LastIndex(), -1);
    QCOMPARE(box.ItemIndex(), -1);

    auto click = [&box](int row) {
        QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, box.visualItemRect(box.item(row)).center());
    };
    click(1);
    QCOMPARE(changes, QList<int>{1});
    click(1); // the same entry again: no change
    QCOMPARE(changes, QList<int>{1});

    // Row 2 is now remembered, so clicking it fires nothing. Clicking row 0 then fires with 0 and
    // moves LastIndex() to 0.
    box.setItemIndex(2); // by code: no change event, but remembered
    QCOMPARE(box.ItemIndex(), 2);
    QCOMPARE(box.LastIndex(), 2);
    click(2);
    QCOMPARE(changes, QList<int>{1});
    click(0);
    QCOMPARE(changes, (QList<int>{1, 0}));
    QCOMPARE(box.LastIndex(), 0);

    // -1 clears the selection again.
    box.setItemIndex(-1);
    QCOMPARE(box.ItemIndex(), -1);
}

QTEST_MAIN(tst_ExListBox)
#include "tst_exlistbox.moc"
