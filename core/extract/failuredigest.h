#ifndef FAILUREDIGEST_H
#define FAILUREDIGEST_H

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

// Failure lines that stay readable when thousands fail alike (a full disk): each reason's
// first lines are shown as they come, and past those only counted; at the end, for each reason
// counted so, in order of first occurrence, "… and 10,915 more: No space left on device", the
// number grouped as the locale groups it.
class FailureDigest
{
    Q_DECLARE_TR_FUNCTIONS(FailureDigest)

public:
    // linesPerReason: how many lines each reason shows; every line where it is 0 or less.
    explicit FailureDigest(int linesPerReason);

    // Whether the line of a failure for this reason is to be shown; counts it either way.
    bool show(const QString &reason);
    // The lines that count what was not shown.
    QStringList remainder() const;

private:
    struct Reason
    {
        QString text;
        int count = 0;
    };

    const int linesPerReason;
    QList<Reason> reasons; // in order of first occurrence; few
};

#endif
