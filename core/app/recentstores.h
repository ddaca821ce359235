#ifndef RECENTSTORES_H
#define RECENTSTORES_H

#include <QString>
#include <QStringList>

// The design stores the window opened last, newest first, at most five, remembered between
// runs in the tool's settings (QSettings of organisation "velk", application "velk-extractor",
// shared by the window and velk-export). A store is remembered by its folder.
class RecentStores
{
public:
    static constexpr int Kept = 5;

    // The folders remembered whose index is still there, newest first.
    static QStringList folders();
    // The store opened last, if its index is still there; empty otherwise.
    static QString last();
    // Puts folder first, dropping an older mention of it and the oldest beyond Kept.
    static void remember(const QString &folder);
};

#endif
