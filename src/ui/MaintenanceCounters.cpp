// The maintenance page's four user counters: read, and set after a
// confirmation, then read back.
#include "KelmorTest.h"
#include "MaintenancePage.h"

// ------------------------------------------------------------------ counters

bool TMaintenancePage::readCounterValues(QList<int>& values, QString& error)
{
    // Cleared first, so a caller never sees values from an earlier read; if the read fails
    // partway, the list holds only the counters read so far, and callers use it only when this
    // returns true.
    values.clear();
    FEngine->Mode = eRead;
    for (int i = 0; i < 4; ++i) {
        TParam p;
        // Index and Address are both USER_1 + i, so the four counters sit at consecutive
        // addresses: for example, i = 2 reads address USER_1 + 2 under the name USER_3.
        p.Index = USER_1 + i;
        p.Address = USER_1 + i;
        p.ParamName = QStringLiteral("USER_%1").arg(i + 1);
        const int value = FEngine->ReadParamComp(0, p);
        // A result of -1 is taken as no answer, and a stop or lost link ends the loop with the
        // same message; failOperation later uses FDropped and FStopped to tell these cases apart.
        if (value == -1 || !keepGoing()) {
            error = QStringLiteral("pas de réponse pour USER_%1 (adresse %2)").arg(i + 1).arg(p.Address);
            return false;
        }
        values << value;
        // Reports 1 of 4 through 4 of 4, one step per counter read.
        progress(i + 1, 4);
    }
    return true;
}

bool TMaintenancePage::ReadCounters()
{
    // Refused without prepare, so a busy page gets no log line and no statistic for this attempt.
    if (Busy())
        return false;
    // prepare runs before begin, so even a missing connection gets a verdict on the counters tab
    // (index 2, chosen from "COUNTERS" in the action).
    prepare(QStringLiteral("lecture des compteurs"), QStringLiteral("MAINTENANCE COUNTERS READ"), QString());
    if (!begin())
        return false;
    QString error;
    QList<int> values;
    const bool testMode = awaitTestMode(error);
    // Short-circuit: the counters are not read when test mode was never reached, and testMode is
    // kept so failOperation can name that cause.
    const bool ok = testMode && readCounterValues(values, error);
    // The engine is released before the verdict, whatever the outcome.
    end();
    if (!ok) {
        failOperation(testMode, error);
        return false;
    }
    QStringList shown;
    // The fields change only on success; a failed read leaves them as they were.
    for (int i = 0; i < 4; ++i) {
        setCounterValue(i, values.at(i));
        shown << QStringLiteral("USER_%1=%2").arg(i + 1).arg(values.at(i));
    }
    // The verdict lists all four counters, for example "OK (USER_1=5 USER_2=0 USER_3=12
    // USER_4=3)".
    succeed({QStringLiteral("StrMaintCountersRead"), QStringLiteral("Compteurs lus."), {}, {}},
            QStringLiteral("OK (%1)").arg(shown.join(u' ')));
    return true;
}

bool TMaintenancePage::WriteCounters()
{
    if (Busy())
        return false;
    QList<int> wanted;
    QStringList asked;
    for (int i = 0; i < 4; ++i) {
        // The wanted values are taken from the fields before prepare, so the logged description
        // names each value asked for.
        wanted << CounterValue(i);
        asked << QStringLiteral("USER_%1 := %2").arg(i + 1).arg(wanted.last());
    }
    prepare(QStringLiteral("écriture des compteurs (%1)").arg(asked.join(QStringLiteral(", "))),
            QStringLiteral("MAINTENANCE COUNTERS"), QString());
    // Checked after prepare so the refusal is logged with its description, and before begin so the
    // pump is never reached.
    if (!FWritesAllowed) {
        fail({QStringLiteral("StrMaintNotAllowed"),
              QStringLiteral("Modifier ce compresseur est réservé aux techniciens autorisés pour lui."),
              {},
              {}},
             QStringLiteral("REFUSE (technicien non autorisé pour ce compresseur)"));
        return false;
    }
    if (!begin())
        return false;
    QString error;
    QList<int> before;
    const bool testMode = awaitTestMode(error);
    // The current values are read first: they build the confirmation, pick what to write, and
    // restore the fields if the user declines.
    if (!testMode || !readCounterValues(before, error)) {
        end();
        failOperation(testMode, error);
        return false;
    }
    TText question{QStringLiteral("StrMaintConfirmCounters"),
                   QStringLiteral("Écrire ces compteurs dans le compresseur ?"),
                   {},
                   {}};
    QList<int> changed;
    // Only counters that differ are listed and later written; for example, before {5,0,12,3} and
    // wanted {5,1,12,3} give changed = {1} and one line "Compteur 2 : 0 → 1".
    for (int i = 0; i < 4; ++i)
        if (before.at(i) != wanted.at(i)) {
            changed << i;
            question.lines << QStringList{QStringLiteral("StrMaintCounterChange"),
                                          QStringLiteral("Compteur %1 : %2 → %3"), QString::number(i + 1),
                                          QString::number(before.at(i)), QString::number(wanted.at(i))};
        }
    // Nothing differs, so the engine is ended and success reported without a question, and nothing
    // is sent.
    if (changed.isEmpty()) {
        end();
        succeed({QStringLiteral("StrMaintCountersUnchanged"),
                 QStringLiteral("Aucun compteur modifié : rien n'a été écrit."),
                 {},
                 {}},
                QStringLiteral("OK (rien à écrire)"));
        return true;
    }
    // On a refusal, confirmWrite has already ended the engine and reported the cancel or failure,
    // so only the fields are put back here.
    if (!confirmWrite(question, {QStringLiteral("StrActWriteCounters"),
                                 QStringLiteral("Écrire %1 compteurs"),
                                 {QString::number(changed.size())},
                                 {}})) {
        // Declined: the fields show again what the pump holds.
        for (int i = 0; i < 4; ++i)
            setCounterValue(i, before.at(i));
        return false;
    }
    setRunning(QStringLiteral("StrMaintWriting"), QStringLiteral("Écriture en cours..."));
    // Only the changed indexes are written; the first unacknowledged write, stop or lost link ends
    // the loop, and counters written before it stay written.
    for (const int i : changed) {
        if (!FEngine->UpdateUserCounter(TUserCounter(USER_1 + i), wanted.at(i)) || !keepGoing()) {
            end();
            // testMode is passed as true because test mode was reached; failOperation still
            // reports a lost link or a stop before the "no answer" text built here.
            failOperation(true, QStringLiteral("USER_%1 non acquitté").arg(i + 1));
            return false;
        }
    }
    QList<int> after;
    // All four counters are read back, unchanged ones included.
    const bool read = readCounterValues(after, error);
    end();
    if (!read) {
        failOperation(true, error);
        return false;
    }
    TText t{QStringLiteral("StrMaintMismatch"), QStringLiteral("Valeurs non retenues après l'écriture :"), {}, {}};
    QStringList names;
    for (int i = 0; i < 4; ++i) {
        // Each field shows the value read back, even where it differs from what was asked.
        setCounterValue(i, after.at(i));
        if (after.at(i) == wanted.at(i))
            continue;
        t.lines << QStringList{QStringLiteral("StrMaintMismatchRow"),
                               QStringLiteral("%1 (adresse %2) : écrit %3, le compresseur contient %4"),
                               QStringLiteral("USER_%1").arg(i + 1),
                               QString::number(USER_1 + i),
                               QString::number(wanted.at(i)),
                               QString::number(after.at(i))};
        names << QStringLiteral("USER_%1 (%2)").arg(i + 1).arg(USER_1 + i);
    }
    // Success needs every read-back value to equal the wanted one; any difference fails with one
    // row per counter.
    if (!names.isEmpty()) {
        fail(t, QStringLiteral("ECHEC (valeurs non retenues : %1)").arg(names.join(QStringLiteral(", "))));
        return false;
    }
    succeed({QStringLiteral("StrMaintCountersWritten"), QStringLiteral("Compteurs écrits et relus."), {}, {}},
            QStringLiteral("OK (relu)"));
    return true;
}
