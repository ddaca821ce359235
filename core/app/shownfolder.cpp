/*
 * Shortens the home folder to "~" only where it ends at a slash: with home /home/u, /home/u/x
 * becomes ~/x and /home/user stays whole.
 */
#include "shownfolder.h"

#include <QDir>

QString ShownFolder::of(const QString &folder)
{
    const QString home = QDir::homePath();
    if (folder == home)
        return QStringLiteral("~");
    if (folder.startsWith(home + QLatin1Char('/')))
        return QStringLiteral("~") + QDir::toNativeSeparators(folder.mid(home.size()));
    return QDir::toNativeSeparators(folder);
}
