#ifndef BENCH_REPORT_H
#define BENCH_REPORT_H

// The benchmark's output: failure and progress lines, and the cells and facts of its table.

#include <QList>
#include <QString>
#include <QStringList>

// The work folder of the run, removed on failure too: it can hold a gigabyte of stores and files.
extern QString benchFolder;

[[noreturn]] void fail(const QString &what);
void progress(const QString &line);
QString number(qint64 value);

QString duration(double seconds);
QString perDesign(double seconds, qint64 designs);
QString markdownRow(const QStringList &cells);
QString loadAverage();
QString cpuName();

#endif
