#ifndef BENCH_TIMING_H
#define BENCH_TIMING_H

// Timing and memory. Every figure is the median of its runs; ours and the floor take turns, so
// that both see the same state of the machine.

#include <QElapsedTimer>
#include <QList>

template<typename Work>
double seconds(Work &&work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

double median(QList<double> values);

struct Medians
{
    double ours = 0;
    double floor = 0;
};

// Hands the memory that earlier runs freed back, as a fresh process starts. Otherwise the
// allocator merges the freed blocks of the previous run's tree on the next run's first large
// allocation, and that run pays for the previous one's deletion.
void settleHeap();

// Runs ours and the floor once each to check them (untimed), then `runs` times each, taking
// turns. Each side is called with `check` and returns the seconds of its timed part alone.
template<typename Ours, typename Floor>
Medians alternate(int runs, Ours ours, Floor floor)
{
    auto settled = [](auto &side, bool check) {
        settleHeap();
        return side(check);
    };
    settled(ours, true);
    settled(floor, true);
    QList<double> oursTimes, floorTimes;
    for (int run = 0; run < runs; ++run) {
        oursTimes.append(settled(ours, false));
        floorTimes.append(settled(floor, false));
    }
    return {median(oursTimes), median(floorTimes)};
}

struct Footprint
{
    qint64 heap = 0;     // bytes the allocator hands out, mapped blocks included
    qint64 resident = 0; // resident set size
};

Footprint footprint();

#endif
