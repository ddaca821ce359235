#include "cataloguepath.h"

namespace {

constexpr int MaxDepth = 3; // group, subgroup, design

QString escaped(QString name)
{
    name.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    name.replace(QLatin1Char('/'), QLatin1String("\\/"));
    return name;
}

} // namespace

QString CataloguePath::join(const QStringList &names)
{
    QStringList parts;
    for (const QString &name : names)
        parts.append(escaped(name));
    return parts.join(QLatin1Char('/'));
}

bool CataloguePath::split(const QString &path, QStringList &names)
{
    names = {QString()};
    for (qsizetype i = 0; i < path.size(); ++i) {
        const QChar c = path[i];
        if (c == QLatin1Char('\\')) {
            if (i + 1 == path.size()
                || (path[i + 1] != QLatin1Char('\\') && path[i + 1] != QLatin1Char('/'))) {
                return false;
            }
            names.last() += path[++i];
        } else if (c == QLatin1Char('/')) {
            names.append(QString());
        } else {
            names.last() += c;
        }
    }
    return names.size() <= MaxDepth;
}
